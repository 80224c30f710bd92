#pragma once
// TServerMethods1Client: the proxy of the application server, one method per server operation in
// the catalogue's order (catalogue.h). Each method writes its inputs, runs the server method and
// returns its out values and result; no method adds logic of its own.
//
// Ownership (docs/protocol.md has the whole mapping):
// - Record arguments are taken as pointers to const: the proxy never frees or changes them, and
//   nullptr travels as null. Background work still passes a copy of the login record made on the
//   user-interface thread, so that the worker never reads the record the windows change.
// - Results are owning values that outlive the proxy: tables (row readers and data packets) as
//   std::unique_ptr<TClientDataSet>, opened with the cursor on the first row; streams as
//   QByteArray (empty when the server sent none; check them with ReadServerStream); records as
//   std::unique_ptr of their class (nullptr when the server answered null); JSON arrays as
//   QJsonArray.
// - A null where a row reader, a data packet or a JSON array is due raises EConnectionError
//   ("no data"), never an empty table.
// - Out parameters are reference arguments; they are filled before the result is read.
//
// Errors: EInvalidOperation for a nil connection; EServerError with the server's text when the
// operation fails on the server; EConnectionError for a closed, failed or timed-out connection or
// an answer of the wrong shape (the connection is then closed).
//
// A proxy and its connection are used by one thread at a time. Each operation's command is
// created and prepared at its first call and reused for later calls on the same proxy.
#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class TClientDataSet;
class TDBXCallback;
class TDBXCommand;
class TDBXConnection;
class TRecordObject;
class TSonucBilgisi;
class TSiparisDipAyrinti;
class TTusSonuclari;
class TMobilStok;
class TMobilStoklar;
class TMobilSepetler;
class TMobilCariBilgisi;
class TAcilisEkran;
class TAcilisEkranlar;
class TAcilisEkranlariki;

// The rule for a stream that comes with an announced byte count: a size of 0 (or less) gives no
// bytes, and a stream whose length differs from the size is not used. Returns the bytes to use.
std::optional<QByteArray> ReadServerStream(const QByteArray &stream, int64_t size);

class TServerMethods1Client {
public:
    // Throws EInvalidOperation "Connection cannot be nil.  Make sure the connection has been
    // opened." for nullptr (TSQLConnection::DBXConnection() is nullptr while closed).
    explicit TServerMethods1Client(TDBXConnection *ADBXConnection);
    ~TServerMethods1Client();
    TServerMethods1Client(const TServerMethods1Client &) = delete;
    TServerMethods1Client &operator=(const TServerMethods1Client &) = delete;

    // The command of operation no (1-based, catalogue order); nullptr until its first call.
    const TDBXCommand *CommandOf(int no) const;

    void DSServerModuleCreate(const TRecordObject *Sender);
    int EnVer(int stokno);
    QString DisIpAdresiGetir();
    QString FirmaYoluGetir();
    void GetirBak(const QString &value);
    QString VersiyonYaz(const QString &value);
    QString sqlcalistir(const QString &value);
    QString EchoString(const QString &value);
    QString ReverseString(const QString &value);
    std::unique_ptr<TClientDataSet> StokAra(const QString &kod, const QString &carino, int satici);
    std::unique_ptr<TClientDataSet> SepetVer(int carino);
    std::unique_ptr<TClientDataSet> SepetVer2(int carino);
    std::unique_ptr<TClientDataSet> SepetVerPelund(int carino);
    std::unique_ptr<TClientDataSet> SepetVerHarvik(int carino);
    std::unique_ptr<TClientDataSet> OncekiSiparisler(int carino);
    std::unique_ptr<TClientDataSet> OncekiSiparisler2(int carino);
    std::unique_ptr<TClientDataSet> CariEkstreVer(int carino);
    std::unique_ptr<TClientDataSet> CariEkstreVerClevrin(int carino);
    std::unique_ptr<TClientDataSet> CariEkstreVer2(int carino, double TARIH1, double TARIH2);
    std::unique_ptr<TClientDataSet> CariEkstreVer2Baslik(int carino, double tarih1);
    std::unique_ptr<TClientDataSet> YenilerVer(int carino);
    std::unique_ptr<TClientDataSet> AmbriskYenilerVer(int carino);
    std::unique_ptr<TClientDataSet> YenilerVerMobile(int carino);
    std::unique_ptr<TClientDataSet> KampanyaliVer(int cario, int satici);
    std::unique_ptr<TClientDataSet> KampanyaliVer2(int cario, int satici);
    std::unique_ptr<TClientDataSet> KampanyaliVer2Resimli(int cario, int satici);
    std::unique_ptr<TClientDataSet> KampanyaliVer2Harvik(int cario, int satici);
    std::unique_ptr<TClientDataSet> AmbriskKampanyaliVer(int cario, int satici);
    std::unique_ptr<TClientDataSet> KampanyaliVermMobil(int cario, int satici);
    std::unique_ptr<TClientDataSet> DuyuruVer();
    std::unique_ptr<TClientDataSet> DuyuruVer2();
    std::unique_ptr<TClientDataSet> BakiyelerVer(int carino);
    std::unique_ptr<TClientDataSet> BakiyelerVer2(int carino);
    std::unique_ptr<TSonucBilgisi> BuyukGetir(const QString &idsi);
    QByteArray ResimVer5(int stokno, int64_t &boy);
    QByteArray SAnalPosPdfVer(int sirano, int64_t &boy);
    QJsonArray ResimVer6(int stokno, int64_t &boy);
    std::unique_ptr<TClientDataSet> StokAraPelund(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetir(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirZobrin(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirQuimbel(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirWentra(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirFolmek(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirGundor(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirPazlo(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirLisomber(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirHarvik(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirDavlin(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirKolrid(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirNibrol(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirTrelkon(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirJorvaneDepoAyri(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirSkellit(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirVundra(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirVundraDepartmanli(const QString &kod, const TSonucBilgisi *bilgi, const QString &depapartman);
    std::unique_ptr<TClientDataSet> StokAraGetirOstrel(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGrelmo2(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirPlinsker(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirDastevin(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirYarrik(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> ClevrinStokAraGetir(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> Tolvar(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> YenilerVer2(int carino);
    std::unique_ptr<TClientDataSet> YenilerVer2Resimli(int carino);
    std::unique_ptr<TClientDataSet> YenilerVer2Harvik(int carino);
    std::unique_ptr<TClientDataSet> Tandrick(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> PelundStokAra(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraAmbrisk(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGrelmo(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> StokAraGetirPrandel(const QString &kod, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> TeslimVer();
    std::unique_ptr<TClientDataSet> KargoVer();
    std::unique_ptr<TClientDataSet> KargolarVer(int gn);
    int SepetEkle(const TSonucBilgisi *bilgim, int carino, int stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double indirim, int verenid, int k);
    int SepetEkle2(const TSonucBilgisi *bilgim, int carino, int stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double ind1, int verenid, int k, double ind2, double ind3, double ind4);
    int SepetGuncelle(const TSonucBilgisi *bilgim, int carino, int stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double indirim, int verenid, int _sepetsirano);
    int SepetGuncelle2(const TSonucBilgisi *bilgim, int carino, int stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double ind1, int verenid, int _sepetsirano, double ind2, double ind3, double ind4);
    int SepetHepsiniSil(const TSonucBilgisi *bilgi);
    void CikisGonder(const TSonucBilgisi *bilgi);
    int SepetSatirSil(const TSonucBilgisi *bilgi, int satirno, const QString &aciklamam);
    bool SiparisKaydet(const TSonucBilgisi *BB, int _carino, int _teslim, int _kargo, const QString &_aciklama, int _verenid, int _kargoyeni);
    std::unique_ptr<TClientDataSet> Oncekiler(int carino);
    std::unique_ptr<TClientDataSet> SiparisAyrintisi(int carino, int idnosu);
    std::unique_ptr<TClientDataSet> SiparisAyrintisi2(int carino, int idnosu);
    std::unique_ptr<TClientDataSet> FaturaGetir(int carino, int idnosu);
    std::unique_ptr<TClientDataSet> FaturaAltGetir(int idnosu);
    std::unique_ptr<TClientDataSet> Tahsilat(int idnosu);
    int SanalposSiranoVer(int idnosu);
    int BakiyeDuzenle(const TSonucBilgisi *k, int stokno, int sepetsirano, int siparissirano, double Adet, double Bakiye, const QString &barkod);
    int BakiyeDegistir(const TSonucBilgisi *k, int stokno, int sepetsirano, int siparissirano, double Adet, double Bakiye, const QString &barkod);
    int BakiyeFiyatDegistir(const TSonucBilgisi *k, int stokno, int sepetsirano, int siparissirano, double Adet, double Bakiye, const QString &barkod, double fiyat, double ind);
    std::unique_ptr<TSiparisDipAyrinti> SiparisAytintisiDip(int carino, int siranosu);
    std::unique_ptr<TClientDataSet> CariAra(const TSonucBilgisi *bil, const QString &aranan);
    int SepetSayisi(const TSonucBilgisi *bil);
    std::unique_ptr<TTusSonuclari> TusSonuclariVer(const TSonucBilgisi *bil);
    std::unique_ptr<TClientDataSet> CariSepetVer(const TSonucBilgisi *bil, int n);
    QByteArray DosyaIndir(int64_t &size);
    QByteArray BelgeIndir(int sirano, int64_t &size, QString &adi);
    QByteArray BelgeIndir2(int sirano, int64_t &size, QString &adi, const TSonucBilgisi *bilgi);
    QString KayanYaziGetir();
    QByteArray BannerResimVer(int64_t &size);
    QByteArray BannerResimVer2(int64_t &size);
    QByteArray BannerResimVer3(int64_t &size);
    QByteArray RaporGetir(int raporno, int bolum, int idno, int carino, const QString &saticiadi, double tarih1, double tarih2, int64_t &size);
    int KurlariAl(double &usd, double &eur);
    std::unique_ptr<TClientDataSet> BalonGetir(const TSonucBilgisi *bil);
    std::unique_ptr<TClientDataSet> TumSiparislerVer(int carino, int stokno);
    void SepetSecimGuncelle(int sirano, int secim);
    std::unique_ptr<TMobilStoklar> MobilStokara(const QString &kod, const TSonucBilgisi *bilgi, int neresi, int nekadar);
    std::unique_ptr<TMobilStok> MobilStokNoAra(int stokno, const TSonucBilgisi *bilgi);
    std::unique_ptr<TMobilSepetler> SepetMobilVer(int carino);
    int MailGonserCari(const QString &idsi, const QString &baslik, const QString &firmaadi, const QString &adres1, const QString &adres2, const QString &ilce, const QString &sehir, const QString &telefon, const QString &fax, const QString &vd, const QString &vn, const QString &yetkili, const QString &kullaniciadi, const QString &sifre, const QString &mail, const QString &kargoambar);
    int MailGonserCariNormal(const QString &idsi, const QString &baslik, const QString &firmaadi, const QString &adres1, const QString &adres2, const QString &ilce, const QString &sehir, const QString &telefon, const QString &fax, const QString &vd, const QString &vn, const QString &yetkili, const QString &kullaniciadi, const QString &sifre, const QString &mail, const QString &kargoambar, const QString &konu);
    std::unique_ptr<TMobilCariBilgisi> MobilCariBilgisiGetir(int sirano, const QString &_idsi);
    int AcilisReklamAdet();
    std::unique_ptr<TAcilisEkran> AcilisREklamVer(int sira);
    std::unique_ptr<TAcilisEkranlar> AcilisEkranlarVer();
    std::unique_ptr<TAcilisEkranlariki> AcilisEkranlarVer2();
    int MobilStokaraGeri(const QString &kod, const TSonucBilgisi *bilgi, int neresi, int nekadar, TDBXCallback *geri);
    std::unique_ptr<TMobilStoklar> MobilStokaraAdimli(const QString &kod, const TSonucBilgisi *bilgi, int neresi, int nekadar, int ilk, int Adet, bool &kalan, int &toplam);
    std::unique_ptr<TClientDataSet> DepartmanlariGetir();
    std::unique_ptr<TClientDataSet> AmbriskdeAra(const QString &s);
    std::unique_ptr<TClientDataSet> DosyaListesi();
    std::unique_ptr<TClientDataSet> DosyaListesi2();
    std::unique_ptr<TClientDataSet> AcilisEkranlariVerData();
    QString BuyukResimVer(int stokno, int &boy);
    void HttpResimVer(int stokno);
    void HttpResimVer2(int stokno);
    void HttpResimVer3(int stokno);
    QString KucukResimVer(int stokno);
    bool SifremiUnuttum(const QString &idsi, int &mailvarmi);
    int BalonGetir2(int carino, int &sepet, int &yenistok, int &kampnayali, int &duyuru, int &Bakiye, int &dosya);
    int MobilSiparisKaydet(int idnosu);
    std::unique_ptr<TClientDataSet> RaporAlinanSiparisler(const TSonucBilgisi *bilgi, double tarih1, double tarih2);
    std::unique_ptr<TClientDataSet> RaporEnCokSatilanStoklar(const TSonucBilgisi *bilgi, double tarih1, double tarih2);
    QString CariDurumVer(int carino);
    QString CariOdemeVer(int carino);
    void AramaGonderAl(const TSonucBilgisi *b, const QString &kod, int Adet);
    QJsonArray CarileriVer();
    QByteArray WelmoraVer();
    QString SiparisAlinirmi(int carino);
    QString CariVadeGunGecmismiBul(int carino);
    QString CariVadeGunGecmismiSivello(int carino);
    QString DepartmanlariVer();
    QString AnaGrupVer();
    QString AltGrupVer(const QString &anagrup);
    std::unique_ptr<TClientDataSet> StokAraGetirKelvo(const QString &kod, const QString &_deparman, const QString &_anagrup, const QString &_altgrup, bool _kampanya, bool _yeni, bool _var, bool _resim, const TSonucBilgisi *bilgi);
    std::unique_ptr<TClientDataSet> RubeshStokAraGetir(const QString &kod, const TSonucBilgisi *bilgi);
    QString EkfiyatIndirimVer();
    bool SiparisKaydetKolrid(const TSonucBilgisi *BB, int _carino, int _teslim, int _kargo, const QString &_aciklama, int _verenid, int _kargoyeni, double ekindirim, const QString &ebilgi);
    std::unique_ptr<TClientDataSet> StokHareketVer(int carino, int stokno);

private:
    TDBXCommand &Command(int no);
    template <class R, class... A>
    R Call(int no, A &&...args);

    TDBXConnection *FDBXConnection;
    std::array<std::unique_ptr<TDBXCommand>, 151> FCommands;
};
