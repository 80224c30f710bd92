// The server-method proxy against a scripted server on loopback: every operation's command text
// and parameter list, ordinals, out values, records both ways, errors and the stream rule.
#include "../platform/test_wire_server.h"
#include "baglantiu.h"
#include "catalogue.h"
#include "clientdataset.h"
#include "dbxconnection.h"
#include "mobilstokunit.h"
#include "proxim.h"
#include "recordjson.h"
#include "sqlconnection.h"

#include <QJsonDocument>
#include <QtTest>

using testwire::Reply;
using testwire::Server;

namespace {

using P = TServerMethods1Client;

// Out variables and record arguments of the calls below.
struct Outs {
    // One Outs object serves every call of a loop, so each out slot is overwritten by whichever
    // operation wrote it last. Several int outs of one call, such as the six of BalonGetir2, all
    // alias this single i.
    int i = 0;
    int64_t l = 0;
    QString s;
    double d = 0;
    bool b = false;
    // This is the one string passed for every string input, so all string inputs of a call carry
    // the same value. Its non-empty value means a string input never travels as an empty string.
    QString text = QStringLiteral("x");
    TSonucBilgisi record;
    // Points at record, so every record argument in kEveryOperation is a live, non-null const
    // pointer. The null case is covered separately by nilRecordArrivesAsNull.
    const TSonucBilgisi *bilgi = &record;
};

using Caller = void (*)(P &, Outs &);
// Pairs the wire method name with a lambda that captures nothing. Only a capture-free lambda
// converts to the plain function pointer Caller, so a call needing local state must take it
// through Outs.
struct NamedCall {
    // Must match the catalogue name exactly. The first test compares it, at the same index, with
    // the catalogue entry, with the command text and with the method the server received.
    const char *Name;
    Caller Call;
};

// One call of every operation, in the order of the proxy.
const NamedCall kEveryOperation[] = {
        {"DSServerModuleCreate", [](P &p, Outs &) { p.DSServerModuleCreate(nullptr); }},
        {"EnVer", [](P &p, Outs &) { p.EnVer(7); }},
        {"DisIpAdresiGetir", [](P &p, Outs &) { p.DisIpAdresiGetir(); }},
        {"FirmaYoluGetir", [](P &p, Outs &) { p.FirmaYoluGetir(); }},
        {"GetirBak", [](P &p, Outs &o) { p.GetirBak(o.text); }},
        {"VersiyonYaz", [](P &p, Outs &o) { p.VersiyonYaz(o.text); }},
        {"sqlcalistir", [](P &p, Outs &o) { p.sqlcalistir(o.text); }},
        {"EchoString", [](P &p, Outs &o) { p.EchoString(o.text); }},
        {"ReverseString", [](P &p, Outs &o) { p.ReverseString(o.text); }},
        {"StokAra", [](P &p, Outs &o) { p.StokAra(o.text, o.text, 7); }},
        {"SepetVer", [](P &p, Outs &) { p.SepetVer(7); }},
        {"SepetVer2", [](P &p, Outs &) { p.SepetVer2(7); }},
        {"SepetVerPelund", [](P &p, Outs &) { p.SepetVerPelund(7); }},
        {"SepetVerHarvik", [](P &p, Outs &) { p.SepetVerHarvik(7); }},
        {"OncekiSiparisler", [](P &p, Outs &) { p.OncekiSiparisler(7); }},
        {"OncekiSiparisler2", [](P &p, Outs &) { p.OncekiSiparisler2(7); }},
        {"CariEkstreVer", [](P &p, Outs &) { p.CariEkstreVer(7); }},
        {"CariEkstreVerClevrin", [](P &p, Outs &) { p.CariEkstreVerClevrin(7); }},
        {"CariEkstreVer2", [](P &p, Outs &) { p.CariEkstreVer2(7, 1.5, 1.5); }},
        {"CariEkstreVer2Baslik", [](P &p, Outs &) { p.CariEkstreVer2Baslik(7, 1.5); }},
        {"YenilerVer", [](P &p, Outs &) { p.YenilerVer(7); }},
        {"AmbriskYenilerVer", [](P &p, Outs &) { p.AmbriskYenilerVer(7); }},
        {"YenilerVerMobile", [](P &p, Outs &) { p.YenilerVerMobile(7); }},
        {"KampanyaliVer", [](P &p, Outs &) { p.KampanyaliVer(7, 7); }},
        {"KampanyaliVer2", [](P &p, Outs &) { p.KampanyaliVer2(7, 7); }},
        {"KampanyaliVer2Resimli", [](P &p, Outs &) { p.KampanyaliVer2Resimli(7, 7); }},
        {"KampanyaliVer2Harvik", [](P &p, Outs &) { p.KampanyaliVer2Harvik(7, 7); }},
        {"AmbriskKampanyaliVer", [](P &p, Outs &) { p.AmbriskKampanyaliVer(7, 7); }},
        {"KampanyaliVermMobil", [](P &p, Outs &) { p.KampanyaliVermMobil(7, 7); }},
        {"DuyuruVer", [](P &p, Outs &) { p.DuyuruVer(); }},
        {"DuyuruVer2", [](P &p, Outs &) { p.DuyuruVer2(); }},
        {"BakiyelerVer", [](P &p, Outs &) { p.BakiyelerVer(7); }},
        {"BakiyelerVer2", [](P &p, Outs &) { p.BakiyelerVer2(7); }},
        {"BuyukGetir", [](P &p, Outs &o) { p.BuyukGetir(o.text); }},
        {"ResimVer5", [](P &p, Outs &o) { p.ResimVer5(7, o.l); }},
        {"SAnalPosPdfVer", [](P &p, Outs &o) { p.SAnalPosPdfVer(7, o.l); }},
        {"ResimVer6", [](P &p, Outs &o) { p.ResimVer6(7, o.l); }},
        {"StokAraPelund", [](P &p, Outs &o) { p.StokAraPelund(o.text, o.bilgi); }},
        {"StokAraGetir", [](P &p, Outs &o) { p.StokAraGetir(o.text, o.bilgi); }},
        {"StokAraGetirZobrin", [](P &p, Outs &o) { p.StokAraGetirZobrin(o.text, o.bilgi); }},
        {"StokAraGetirQuimbel", [](P &p, Outs &o) { p.StokAraGetirQuimbel(o.text, o.bilgi); }},
        {"StokAraGetirWentra", [](P &p, Outs &o) { p.StokAraGetirWentra(o.text, o.bilgi); }},
        {"StokAraGetirFolmek", [](P &p, Outs &o) { p.StokAraGetirFolmek(o.text, o.bilgi); }},
        {"StokAraGetirGundor", [](P &p, Outs &o) { p.StokAraGetirGundor(o.text, o.bilgi); }},
        {"StokAraGetirPazlo", [](P &p, Outs &o) { p.StokAraGetirPazlo(o.text, o.bilgi); }},
        {"StokAraGetirLisomber", [](P &p, Outs &o) { p.StokAraGetirLisomber(o.text, o.bilgi); }},
        {"StokAraGetirHarvik", [](P &p, Outs &o) { p.StokAraGetirHarvik(o.text, o.bilgi); }},
        {"StokAraGetirDavlin", [](P &p, Outs &o) { p.StokAraGetirDavlin(o.text, o.bilgi); }},
        {"StokAraGetirKolrid", [](P &p, Outs &o) { p.StokAraGetirKolrid(o.text, o.bilgi); }},
        {"StokAraGetirNibrol", [](P &p, Outs &o) { p.StokAraGetirNibrol(o.text, o.bilgi); }},
        {"StokAraGetirTrelkon", [](P &p, Outs &o) { p.StokAraGetirTrelkon(o.text, o.bilgi); }},
        {"StokAraGetirJorvaneDepoAyri", [](P &p, Outs &o) { p.StokAraGetirJorvaneDepoAyri(o.text, o.bilgi); }},
        {"StokAraGetirSkellit", [](P &p, Outs &o) { p.StokAraGetirSkellit(o.text, o.bilgi); }},
        {"StokAraGetirVundra", [](P &p, Outs &o) { p.StokAraGetirVundra(o.text, o.bilgi); }},
        {"StokAraGetirVundraDepartmanli", [](P &p, Outs &o) { p.StokAraGetirVundraDepartmanli(o.text, o.bilgi, o.text); }},
        {"StokAraGetirOstrel", [](P &p, Outs &o) { p.StokAraGetirOstrel(o.text, o.bilgi); }},
        {"StokAraGrelmo2", [](P &p, Outs &o) { p.StokAraGrelmo2(o.text, o.bilgi); }},
        {"StokAraGetirPlinsker", [](P &p, Outs &o) { p.StokAraGetirPlinsker(o.text, o.bilgi); }},
        {"StokAraGetirDastevin", [](P &p, Outs &o) { p.StokAraGetirDastevin(o.text, o.bilgi); }},
        {"StokAraGetirYarrik", [](P &p, Outs &o) { p.StokAraGetirYarrik(o.text, o.bilgi); }},
        {"ClevrinStokAraGetir", [](P &p, Outs &o) { p.ClevrinStokAraGetir(o.text, o.bilgi); }},
        {"Tolvar", [](P &p, Outs &o) { p.Tolvar(o.text, o.bilgi); }},
        {"YenilerVer2", [](P &p, Outs &) { p.YenilerVer2(7); }},
        {"YenilerVer2Resimli", [](P &p, Outs &) { p.YenilerVer2Resimli(7); }},
        {"YenilerVer2Harvik", [](P &p, Outs &) { p.YenilerVer2Harvik(7); }},
        {"Tandrick", [](P &p, Outs &o) { p.Tandrick(o.text, o.bilgi); }},
        {"PelundStokAra", [](P &p, Outs &o) { p.PelundStokAra(o.text, o.bilgi); }},
        {"StokAraAmbrisk", [](P &p, Outs &o) { p.StokAraAmbrisk(o.text, o.bilgi); }},
        {"StokAraGrelmo", [](P &p, Outs &o) { p.StokAraGrelmo(o.text, o.bilgi); }},
        {"StokAraGetirPrandel", [](P &p, Outs &o) { p.StokAraGetirPrandel(o.text, o.bilgi); }},
        {"TeslimVer", [](P &p, Outs &) { p.TeslimVer(); }},
        {"KargoVer", [](P &p, Outs &) { p.KargoVer(); }},
        {"KargolarVer", [](P &p, Outs &) { p.KargolarVer(7); }},
        {"SepetEkle", [](P &p, Outs &o) { p.SepetEkle(o.bilgi, 7, 7, o.text, o.text, 1.5, 1.5, 1.5, 1.5, 7, 7); }},
        {"SepetEkle2", [](P &p, Outs &o) { p.SepetEkle2(o.bilgi, 7, 7, o.text, o.text, 1.5, 1.5, 1.5, 1.5, 7, 7, 1.5, 1.5, 1.5); }},
        {"SepetGuncelle", [](P &p, Outs &o) { p.SepetGuncelle(o.bilgi, 7, 7, o.text, o.text, 1.5, 1.5, 1.5, 1.5, 7, 7); }},
        {"SepetGuncelle2", [](P &p, Outs &o) { p.SepetGuncelle2(o.bilgi, 7, 7, o.text, o.text, 1.5, 1.5, 1.5, 1.5, 7, 7, 1.5, 1.5, 1.5); }},
        {"SepetHepsiniSil", [](P &p, Outs &o) { p.SepetHepsiniSil(o.bilgi); }},
        {"CikisGonder", [](P &p, Outs &o) { p.CikisGonder(o.bilgi); }},
        {"SepetSatirSil", [](P &p, Outs &o) { p.SepetSatirSil(o.bilgi, 7, o.text); }},
        {"SiparisKaydet", [](P &p, Outs &o) { p.SiparisKaydet(o.bilgi, 7, 7, 7, o.text, 7, 7); }},
        {"Oncekiler", [](P &p, Outs &) { p.Oncekiler(7); }},
        {"SiparisAyrintisi", [](P &p, Outs &) { p.SiparisAyrintisi(7, 7); }},
        {"SiparisAyrintisi2", [](P &p, Outs &) { p.SiparisAyrintisi2(7, 7); }},
        {"FaturaGetir", [](P &p, Outs &) { p.FaturaGetir(7, 7); }},
        {"FaturaAltGetir", [](P &p, Outs &) { p.FaturaAltGetir(7); }},
        {"Tahsilat", [](P &p, Outs &) { p.Tahsilat(7); }},
        {"SanalposSiranoVer", [](P &p, Outs &) { p.SanalposSiranoVer(7); }},
        {"BakiyeDuzenle", [](P &p, Outs &o) { p.BakiyeDuzenle(o.bilgi, 7, 7, 7, 1.5, 1.5, o.text); }},
        {"BakiyeDegistir", [](P &p, Outs &o) { p.BakiyeDegistir(o.bilgi, 7, 7, 7, 1.5, 1.5, o.text); }},
        {"BakiyeFiyatDegistir", [](P &p, Outs &o) { p.BakiyeFiyatDegistir(o.bilgi, 7, 7, 7, 1.5, 1.5, o.text, 1.5, 1.5); }},
        {"SiparisAytintisiDip", [](P &p, Outs &) { p.SiparisAytintisiDip(7, 7); }},
        {"CariAra", [](P &p, Outs &o) { p.CariAra(o.bilgi, o.text); }},
        {"SepetSayisi", [](P &p, Outs &o) { p.SepetSayisi(o.bilgi); }},
        {"TusSonuclariVer", [](P &p, Outs &o) { p.TusSonuclariVer(o.bilgi); }},
        {"CariSepetVer", [](P &p, Outs &o) { p.CariSepetVer(o.bilgi, 7); }},
        {"DosyaIndir", [](P &p, Outs &o) { p.DosyaIndir(o.l); }},
        {"BelgeIndir", [](P &p, Outs &o) { p.BelgeIndir(7, o.l, o.s); }},
        {"BelgeIndir2", [](P &p, Outs &o) { p.BelgeIndir2(7, o.l, o.s, o.bilgi); }},
        {"KayanYaziGetir", [](P &p, Outs &) { p.KayanYaziGetir(); }},
        {"BannerResimVer", [](P &p, Outs &o) { p.BannerResimVer(o.l); }},
        {"BannerResimVer2", [](P &p, Outs &o) { p.BannerResimVer2(o.l); }},
        {"BannerResimVer3", [](P &p, Outs &o) { p.BannerResimVer3(o.l); }},
        {"RaporGetir", [](P &p, Outs &o) { p.RaporGetir(7, 7, 7, 7, o.text, 1.5, 1.5, o.l); }},
        {"KurlariAl", [](P &p, Outs &o) { p.KurlariAl(o.d, o.d); }},
        {"BalonGetir", [](P &p, Outs &o) { p.BalonGetir(o.bilgi); }},
        {"TumSiparislerVer", [](P &p, Outs &) { p.TumSiparislerVer(7, 7); }},
        {"SepetSecimGuncelle", [](P &p, Outs &) { p.SepetSecimGuncelle(7, 7); }},
        {"MobilStokara", [](P &p, Outs &o) { p.MobilStokara(o.text, o.bilgi, 7, 7); }},
        {"MobilStokNoAra", [](P &p, Outs &o) { p.MobilStokNoAra(7, o.bilgi); }},
        {"SepetMobilVer", [](P &p, Outs &) { p.SepetMobilVer(7); }},
        {"MailGonserCari", [](P &p, Outs &o) { p.MailGonserCari(o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text); }},
        {"MailGonserCariNormal", [](P &p, Outs &o) { p.MailGonserCariNormal(o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text, o.text); }},
        {"MobilCariBilgisiGetir", [](P &p, Outs &o) { p.MobilCariBilgisiGetir(7, o.text); }},
        {"AcilisReklamAdet", [](P &p, Outs &) { p.AcilisReklamAdet(); }},
        {"AcilisREklamVer", [](P &p, Outs &) { p.AcilisREklamVer(7); }},
        {"AcilisEkranlarVer", [](P &p, Outs &) { p.AcilisEkranlarVer(); }},
        {"AcilisEkranlarVer2", [](P &p, Outs &) { p.AcilisEkranlarVer2(); }},
        {"MobilStokaraGeri", [](P &p, Outs &o) { p.MobilStokaraGeri(o.text, o.bilgi, 7, 7, nullptr); }},
        {"MobilStokaraAdimli", [](P &p, Outs &o) { p.MobilStokaraAdimli(o.text, o.bilgi, 7, 7, 7, 7, o.b, o.i); }},
        {"DepartmanlariGetir", [](P &p, Outs &) { p.DepartmanlariGetir(); }},
        {"AmbriskdeAra", [](P &p, Outs &o) { p.AmbriskdeAra(o.text); }},
        {"DosyaListesi", [](P &p, Outs &) { p.DosyaListesi(); }},
        {"DosyaListesi2", [](P &p, Outs &) { p.DosyaListesi2(); }},
        {"AcilisEkranlariVerData", [](P &p, Outs &) { p.AcilisEkranlariVerData(); }},
        {"BuyukResimVer", [](P &p, Outs &o) { p.BuyukResimVer(7, o.i); }},
        {"HttpResimVer", [](P &p, Outs &) { p.HttpResimVer(7); }},
        {"HttpResimVer2", [](P &p, Outs &) { p.HttpResimVer2(7); }},
        {"HttpResimVer3", [](P &p, Outs &) { p.HttpResimVer3(7); }},
        {"KucukResimVer", [](P &p, Outs &) { p.KucukResimVer(7); }},
        {"SifremiUnuttum", [](P &p, Outs &o) { p.SifremiUnuttum(o.text, o.i); }},
        {"BalonGetir2", [](P &p, Outs &o) { p.BalonGetir2(7, o.i, o.i, o.i, o.i, o.i, o.i); }},
        {"MobilSiparisKaydet", [](P &p, Outs &) { p.MobilSiparisKaydet(7); }},
        {"RaporAlinanSiparisler", [](P &p, Outs &o) { p.RaporAlinanSiparisler(o.bilgi, 1.5, 1.5); }},
        {"RaporEnCokSatilanStoklar", [](P &p, Outs &o) { p.RaporEnCokSatilanStoklar(o.bilgi, 1.5, 1.5); }},
        {"CariDurumVer", [](P &p, Outs &) { p.CariDurumVer(7); }},
        {"CariOdemeVer", [](P &p, Outs &) { p.CariOdemeVer(7); }},
        {"AramaGonderAl", [](P &p, Outs &o) { p.AramaGonderAl(o.bilgi, o.text, 7); }},
        {"CarileriVer", [](P &p, Outs &) { p.CarileriVer(); }},
        {"WelmoraVer", [](P &p, Outs &) { p.WelmoraVer(); }},
        {"SiparisAlinirmi", [](P &p, Outs &) { p.SiparisAlinirmi(7); }},
        {"CariVadeGunGecmismiBul", [](P &p, Outs &) { p.CariVadeGunGecmismiBul(7); }},
        {"CariVadeGunGecmismiSivello", [](P &p, Outs &) { p.CariVadeGunGecmismiSivello(7); }},
        {"DepartmanlariVer", [](P &p, Outs &) { p.DepartmanlariVer(); }},
        {"AnaGrupVer", [](P &p, Outs &) { p.AnaGrupVer(); }},
        {"AltGrupVer", [](P &p, Outs &o) { p.AltGrupVer(o.text); }},
        {"StokAraGetirKelvo", [](P &p, Outs &o) { p.StokAraGetirKelvo(o.text, o.text, o.text, o.text, true, true, true, true, o.bilgi); }},
        {"RubeshStokAraGetir", [](P &p, Outs &o) { p.RubeshStokAraGetir(o.text, o.bilgi); }},
        {"EkfiyatIndirimVer", [](P &p, Outs &) { p.EkfiyatIndirimVer(); }},
        {"SiparisKaydetKolrid", [](P &p, Outs &o) { p.SiparisKaydetKolrid(o.bilgi, 7, 7, 7, o.text, 7, 7, 1.5, o.text); }},
        {"StokHareketVer", [](P &p, Outs &) { p.StokHareketVer(7, 7); }},
};

// Builds the table used for every Reader and DataPacket answer: one Int32 column SIRANO and one
// row holding 1. tablesAndNoData reads back RecordCount 1 and SIRANO 1 from it.
void WriteSmallTable(JsonWriter &w)
{
    TClientDataSet t;
    t.AddColumn(QStringLiteral("SIRANO"), TFieldType::Int32);
    t.Open();
    // AppendRow returns the new row's index, and column 0 is SIRANO, the only column, so the
    // single cell gets 1.
    t.SetInt(t.AppendRow(), 0, 1);
    wire::WriteTable(w, t);
}

// A well-formed answer for any operation: out values 3, 4, "ç", 2.5, true by type, then a result.
QByteArray DefaultAnswer(const TOperationDecl &op)
{
    // The writer fills the answer's result array in declaration order: out values first, inputs
    // skipped, then the result. For example, BelgeIndir2 (sirano, out size Int64, out adi String,
    // bilgi) with an Integer result gives [4,"ç",1]. That is why inputsTravelInDeclarationOrder
    // sees size 4 and adi "ç".
    return testwire::Result([&](JsonWriter &w) {
        for (const TParamDecl &p : op.Params) {
            if (!p.Out)
                continue;
            switch (p.Type) {
            case TParamType::Integer: w.Int(3); break;
            case TParamType::Int64: w.Int(4); break;
            case TParamType::String: w.String(QStringLiteral("ç")); break;
            case TParamType::Double: w.Double(2.5); break;
            case TParamType::Boolean: w.Bool(true); break;
            // Outs of any other type are written as null, so they still hold their place and later
            // values keep their positions.
            default: w.Null(); break;
            }
        }
        // With no result, the array holds only the out values.
        switch (op.Result) {
        case TResultType::None: break;
        case TResultType::Integer: w.Int(1); break;
        case TResultType::String: w.String(QStringLiteral("s")); break;
        case TResultType::Double: w.Double(0.5); break;
        case TResultType::Boolean: w.Bool(true); break;
        // A Reader and a DataPacket both fall through to the same one-row table.
        case TResultType::Reader:
        case TResultType::DataPacket: WriteSmallTable(w); break;
        case TResultType::Stream: wire::WriteStream(w, "abc"); break;
        // Written as raw text. CarileriVer's default is therefore a two-element array, which
        // tablesAndNoData compares with QJsonArray{1,"a"}.
        case TResultType::JsonArray: w.Raw("[1,\"a\"]"); break;
        // Record results default to null. recordResults relies on this: BuyukGetir,
        // TusSonuclariVer and the others return nullptr unless an answer is registered.
        case TResultType::Record: w.Null(); break;
        }
    });
}

// Answers every operation by its declaration, or with the answer registered for its name.
class ScriptedServer {
public:
    // The handler can run while a test calls Answer, so both take FMutex. An answer registered for
    // a name wins over the declaration and stays until it is replaced. Names missing from the
    // catalogue get a server error.
    ScriptedServer()
        : FServer(testwire::Calls([this](const wire::Request &r) {
              std::lock_guard lock(FMutex);
              if (FAnswers.contains(r.method))
                  return FAnswers.value(r.method);
              const TOperationDecl *op = FindOperation(r.method);
              return op ? Reply::Answer(DefaultAnswer(*op)) : Reply::Error(QStringLiteral("Bilinmeyen işlem"));
          }))
    {
    }
    void Answer(const QString &method, const Reply &reply)
    {
        std::lock_guard lock(FMutex);
        FAnswers.insert(method, reply);
    }
    // Wraps a raw JSON body as an ordinary answer, with no error flag. The body must itself carry
    // the "result" array the proxy reads.
    void Answer(const QString &method, const QByteArray &payload) { Answer(method, Reply::Answer(payload)); }
    Server &Wire() { return FServer; }
    // Points a fresh TSQLConnection at loopback on the port FServer already listens on, then opens
    // it. The caller owns the connection, and each proxy is built on its DBXConnection().
    std::unique_ptr<TSQLConnection> Open()
    {
        auto c = std::make_unique<TSQLConnection>();
        c->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        c->SetParam(QStringLiteral("Port"), QString::number(FServer.Port()));
        c->Open();
        return c;
    }
    // Returns the raw JSON text of the inputs of the latest call, compared byte for byte in the
    // tests. It needs at least one call to have been made, because last() on an empty list is not
    // allowed.
    QByteArray LastArguments() const { return FServer.Calls().last().arguments; }

private:
    // Members are initialised in declaration order. FMutex and FAnswers therefore exist before
    // FServer starts, even though FServer's handler already captures this.
    std::mutex FMutex;
    QHash<QString, Reply> FAnswers;
    Server FServer;  // last: stops before the answers go
};

// Dereferences the lookup result without a check, so it only takes names that are in the
// catalogue. Ordinals are 1-based, as the first test checks.
int OperationNo(const char *name)
{
    return FindOperation(QString::fromLatin1(name))->No;
}

}  // namespace

class TestProxy : public QObject {
    Q_OBJECT

private slots:
    // Walks kEveryOperation and the catalogue in lockstep, using one proxy and one connection.
    // Server calls accumulate, so after the i-th call (0-based) exactly i+1 calls have been seen.
    void everyOperationByItsCommandText()
    {
        // Both counts are pinned. An operation added to only one of the table and the catalogue
        // fails here before the lockstep walk can misalign.
        QCOMPARE(std::size(kEveryOperation), size_t(151));
        QCOMPARE(Operations().size(), size_t(151));
        ScriptedServer server;
        auto c = server.Open();
        P proxy(c->DBXConnection());
        Outs o;
        for (size_t i = 0; i < std::size(kEveryOperation); ++i) {
            const NamedCall &call = kEveryOperation[i];
            const QString name = QLatin1String(call.Name);
            const TOperationDecl &op = Operations()[i];
            // Ordinals are consecutive from 1 in catalogue order. This is what lets ordinals()
            // index kEveryOperation with No - 1.
            QCOMPARE(op.No, int(i + 1));
            QCOMPARE(CommandText(op), QStringLiteral("TServerMethods1.") + name);
            // FindOperation must return the catalogue entry itself, not a copy, so the comparison
            // is by address.
            QCOMPARE(FindOperation(name), &op);
            // A failing call becomes a QFAIL naming the operation and the message, instead of an
            // uncaught exception that would end the whole run.
            try {
                call.Call(proxy, o);
            } catch (const Exception &e) {
                QFAIL(qPrintable(name + QStringLiteral(": ") + e.Message()));
            }
            const auto calls = server.Wire().Calls();
            QCOMPARE(calls.size(), qsizetype(i + 1));
            QCOMPARE(calls.last().method, name);
            // Commands are looked up by ordinal, and each one exists once its operation has been
            // called.
            const TDBXCommand *cmd = proxy.CommandOf(int(i + 1));
            QVERIFY(cmd);
            QCOMPARE(cmd->CommandType, QStringLiteral("DataSnap.ServerMethod"));
            QCOMPARE(cmd->Text, QStringLiteral("TServerMethods1.") + name);
            // One parameter per declared parameter, then the result.
            const int results = op.Result == TResultType::None ? 0 : 1;
            // For example, SepetEkle2 declares 14 parameters and has a result, giving 15 command
            // parameters, which matches its row in ordinals_data.
            QCOMPARE(cmd->ParameterCount(), int(op.Params.size()) + results);
            int inputs = 0;
            for (size_t k = 0; k < op.Params.size(); ++k) {
                QCOMPARE(cmd->Parameter(int(k)).Name(), QLatin1String(op.Params[k].Name));
                // Counts the inputs, because only they are expected in the argument array checked
                // below.
                inputs += op.Params[k].Out ? 0 : 1;
            }
            // Only the inputs travel; a record argument in its JSON form.
            const QJsonDocument args = QJsonDocument::fromJson(calls.last().arguments);
            QVERIFY(args.isArray());
            QCOMPARE(args.array().size(), inputs);
            // k walks the declarations while in walks only the inputs, so in indexes the sent
            // array, which never contains outs.
            for (size_t k = 0, in = 0; k < op.Params.size(); ++k) {
                if (op.Params[k].Out)
                    continue;
                // A record input must appear as a JSON object whose "type" names
                // baglantiu.TSonucBilgisi. A null record is handled separately in
                // nilRecordArrivesAsNull.
                if (op.Params[k].Type == TParamType::Record)
                    QCOMPARE(args.array()[qsizetype(in)].toObject()[QLatin1String("type")].toString(),
                             QStringLiteral("baglantiu.TSonucBilgisi"));
                ++in;
            }
        }
        // Unknown names are not in the catalogue.
        QCOMPARE(FindOperation(u"tolvar"), nullptr);
        QCOMPARE(FindOperation(u"HttpResimVer4"), nullptr);
    }

    // Each row lists the command parameters by ordinal. "result" stands for the return value,
    // which always comes last, and "out " marks an out parameter.
    void ordinals_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("parameters");  // by ordinal; "out " marks out parameters
        QTest::newRow("ResimVer5") << QStringLiteral("ResimVer5") << QStringList{"stokno", "out boy", "result"};
        // Here the record input bilgi comes after both outs. Parameter order follows the
        // declaration, not the direction.
        QTest::newRow("BelgeIndir2") << QStringLiteral("BelgeIndir2")
                                     << QStringList{"sirano", "out size", "out adi", "bilgi", "result"};
        QTest::newRow("SepetEkle2") << QStringLiteral("SepetEkle2")
                                    << QStringList{"bilgim", "carino", "stokno", "barkod", "stokadi", "miktar", "kdv",
                                                   "fiyat", "ind1", "verenid", "k", "ind2", "ind3", "ind4", "result"};
        QTest::newRow("RaporGetir") << QStringLiteral("RaporGetir")
                                    << QStringList{"raporno", "bolum", "idno", "carino", "saticiadi", "tarih1",
                                                   "tarih2", "out size", "result"};
    }

    void ordinals()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, parameters);
        ScriptedServer server;
        auto c = server.Open();
        P proxy(c->DBXConnection());
        Outs o;
        // No - 1 indexes kEveryOperation. This is valid only because the first test proves the
        // table follows catalogue order.
        const int no = FindOperation(operation)->No;
        kEveryOperation[no - 1].Call(proxy, o);
        const TDBXCommand *cmd = proxy.CommandOf(no);
        QCOMPARE(cmd->ParameterCount(), parameters.size());
        for (int k = 0; k < parameters.size(); ++k) {
            const TDBXParameter &p = cmd->Parameter(k);
            QString expected = parameters[k];
            // For the return value only the direction is checked; its name is not compared.
            if (expected == QLatin1String("result")) {
                QCOMPARE(p.Direction(), TDBXParameterDirection::ReturnValue);
                continue;
            }
            const bool out = expected.startsWith(QLatin1String("out "));
            // mid(4) strips the four characters of "out ", leaving the bare parameter name.
            QCOMPARE(p.Name(), out ? expected.mid(4) : expected);
            QCOMPARE(p.Direction(), out ? TDBXParameterDirection::Out : TDBXParameterDirection::In);
        }
    }

    // Compares exact argument text, so number formatting, string escaping and the record's
    // marshalled form all matter. Out parameters must be absent from the array.
    void inputsTravelInDeclarationOrder()
    {
        ScriptedServer server;
        auto c = server.Open();
        P proxy(c->DBXConnection());
        TSonucBilgisi bilgi;
        bilgi.SetCARINO(120);
        bilgi.SetADI(QStringLiteral("ŞÜKRÜ"));
        // 1 is the default Integer result, since nothing is registered for SepetEkle2.
        QCOMPARE(proxy.SepetEkle2(&bilgi, 120, 4711, QStringLiteral("8680001"), QStringLiteral("FREN BALATASI"), 2, 20,
                                  150.75, 5, 9, 1, 2.5, 0, 0.25),
                 1);
        QCOMPARE(server.LastArguments(),
                 "[" + MarshalRecord(&bilgi) + ",120,4711,\"8680001\",\"FREN BALATASI\",2,20,150.75,5,9,1,2.5,0,0.25]");
        // The caller's record is neither freed nor changed.
        QCOMPARE(bilgi.CARINO(), 120);
        // Non-ASCII text survives the call unchanged on the caller's side.
        QCOMPARE(bilgi.ADI(), QStringLiteral("ŞÜKRÜ"));

        // Starts at -1 so that reading 4 shows the out value was actually written.
        int64_t size = -1;
        QString adi;
        // The signature is (sirano, out size, out adi, bilgi), and only sirano and the record
        // travel. The record is marshalled again, so an unchanged bilgi gives the same text as
        // before.
        proxy.BelgeIndir2(33, size, adi, &bilgi);
        QCOMPARE(server.LastArguments(), "[33," + MarshalRecord(&bilgi) + "]");
        // 4 and "ç" are DefaultAnswer's Int64 and String out values.
        QCOMPARE(size, 4);
        QCOMPARE(adi, QStringLiteral("ç"));

        // The out size is dropped from the arguments, and the two doubles travel as written: 45000
        // and 45030.5.
        proxy.RaporGetir(2, 1, 0, 120, QStringLiteral("AHMET"), 45000, 45030.5, size);
        QCOMPARE(server.LastArguments(), QByteArray("[2,1,0,120,\"AHMET\",45000,45030.5]"));
    }

    void nilRecordArrivesAsNull()
    {
        ScriptedServer server;
        auto c = server.Open();
        P proxy(c->DBXConnection());
        // A null record pointer travels as JSON null, not as an empty object, and the call still
        // gets the default result 1.
        QCOMPARE(proxy.SepetHepsiniSil(nullptr), 1);
        QCOMPARE(server.LastArguments(), QByteArray("[null]"));
        proxy.CariAra(nullptr, QStringLiteral("OTO"));
        QCOMPARE(server.LastArguments(), QByteArray("[null,\"OTO\"]"));
    }

    // Out values are read before the result, in declaration order, including when the result
    // itself then fails.
    void outValuesBeforeTheResult()
    {
        ScriptedServer server;
        auto c = server.Open();
        P proxy(c->DBXConnection());

        // The registered answer holds the out boy (5) followed by five stream bytes.
        server.Answer(QStringLiteral("ResimVer5"), testwire::Result([](JsonWriter &w) {
                          w.Int(5);
                          wire::WriteStream(w, "\xff\xd8\xff\xe0J");
                      }));
        int64_t boy = 0;
        const QByteArray jpeg = proxy.ResimVer5(12, boy);
        QCOMPARE(boy, 5);
        QCOMPARE(jpeg, QByteArray("\xff\xd8\xff\xe0J"));
        // ReadServerStream accepts the bytes because the announced size 5 equals their length, the
        // "exact" case of streamRule.
        QCOMPARE(ReadServerStream(jpeg, boy), std::optional<QByteArray>(jpeg));

        server.Answer(QStringLiteral("BelgeIndir"), testwire::Result([](JsonWriter &w) {
                          // The size is 0, the name has non-ASCII text, and the stream is null.
                          w.Int(0).String(QStringLiteral("fatura_ğ.pdf")).Null();
                      }));
        int64_t size = -1;
        QString adi;
        // A null stream yields an empty byte array rather than an error.
        QCOMPARE(proxy.BelgeIndir(3, size, adi), QByteArray());  // null stream: no bytes
        QCOMPARE(size, 0);
        QCOMPARE(adi, QStringLiteral("fatura_ğ.pdf"));

        // The out values are in the caller's hands even when the result then cannot be read.
        server.Answer(QStringLiteral("MobilStokaraAdimli"),
                      QByteArray("{\"result\":[true,250,{\"type\":\"baglantiu.TSonucBilgisi\",\"id\":1,\"fields\":{}}]}"));
        // Both start at the opposite of the answered values. Seeing true and 250 after the throw
        // proves the outs were assigned before the result was rejected; the result is a
        // TSonucBilgisi object with an empty fields object.
        bool kalan = false;
        int toplam = 0;
        QVERIFY_THROWS_EXCEPTION(EConnectionError,
                                 proxy.MobilStokaraAdimli(QStringLiteral("FREN"), nullptr, 0, 50, 1, 50, kalan, toplam));
        QVERIFY(kalan);
        QCOMPARE(toplam, 250);

        // Several outs of one kind keep their order.
        c->Open();
        // After an EConnectionError the connection is closed, as recordResults checks, so it is
        // reopened above and a new proxy is built on its DBX connection.
        P again(c->DBXConnection());
        // Six int outs are followed by the result 99. The outs must come back as 1 to 6 in
        // parameter order.
        server.Answer(QStringLiteral("BalonGetir2"), QByteArray("{\"result\":[1,2,3,4,5,6,99]}"));
        int sepet, yeni, kampanya, duyuru, bakiye, dosya;
        QCOMPARE(again.BalonGetir2(120, sepet, yeni, kampanya, duyuru, bakiye, dosya), 99);
        QCOMPARE((QList<int>{sepet, yeni, kampanya, duyuru, bakiye, dosya}), (QList<int>{1, 2, 3, 4, 5, 6}));
    }

    // A record result may be null, meaning no record, or a marshalled TSonucBilgisi. A record of
    // another class counts as a connection error.
    void recordResults()
    {
        ScriptedServer server;
        auto c = server.Open();
        P proxy(c->DBXConnection());

        // null is "no record", not an error.
        QCOMPARE(proxy.BuyukGetir(QStringLiteral("PC-1")), nullptr);
        // Each of these is a Record-result operation answered by DefaultAnswer's null, so each
        // returns nullptr.
        QCOMPARE(proxy.SiparisAytintisiDip(1, 2), nullptr);
        QCOMPARE(proxy.TusSonuclariVer(nullptr), nullptr);
        QCOMPARE(proxy.MobilCariBilgisiGetir(1, QStringLiteral("PC-1")), nullptr);
        QCOMPARE(proxy.AcilisREklamVer(0), nullptr);
        QCOMPARE(proxy.AcilisEkranlarVer2(), nullptr);
        // A null record leaves the connection open, unlike the wrong-shape answer below.
        QVERIFY(c->Connected());

        TSonucBilgisi sent;
        sent.SetADI(QStringLiteral("BAYİ"));
        sent.SetCARINO(77);
        sent.SetVarmi(true);
        // The registered answer is the marshalled record, placed as the only element of the result
        // array.
        server.Answer(QStringLiteral("BuyukGetir"), "{\"result\":[" + MarshalRecord(&sent) + "]}");
        std::unique_ptr<TSonucBilgisi> got = proxy.BuyukGetir(QStringLiteral("DEMO-PC"));
        QVERIFY(got);
        // The whole record is compared, including ADI with non-ASCII text, CARINO and Varmi.
        QVERIFY(*got == sent);
        QCOMPARE(server.LastArguments(), QByteArray("[\"DEMO-PC\"]"));

        // A record of another class is an answer of the wrong shape.
        TTusSonuclari other;
        // TTusSonuclari is marshalled with its own type name, which the proxy does not accept
        // where a TSonucBilgisi is due.
        server.Answer(QStringLiteral("BuyukGetir"), "{\"result\":[" + MarshalRecord(&other) + "]}");
        QVERIFY_THROWS_EXCEPTION(EConnectionError, proxy.BuyukGetir(QStringLiteral("DEMO-PC")));
        // The shape error closes the connection.
        QVERIFY(!c->Connected());
    }

    void tablesAndNoData()
    {
        ScriptedServer server;
        auto c = server.Open();
        // The proxy lives on the heap so it can be destroyed before the returned tables are used.
        auto proxy = std::make_unique<P>(c->DBXConnection());
        std::unique_ptr<TClientDataSet> basket = proxy->SepetVer2(120);
        std::unique_ptr<TClientDataSet> orders = proxy->OncekiSiparisler(120);
        proxy.reset();  // results outlive the proxy
        // The tables hold the single row of WriteSmallTable.
        QCOMPARE(basket->RecordCount(), 1);
        QCOMPARE(orders->FieldByName(u"SIRANO").AsInteger(), 1);

        // A null where a table is due is an error, not an empty table.
        for (const char *op : {"SepetVer2", "OncekiSiparisler"}) {
            // The connection is opened at the start of each round, since each round's expected
            // error closes it.
            c->Open();
            P p(c->DBXConnection());
            server.Answer(QLatin1String(op), QByteArray("{\"result\":[null]}"));
            try {
                // The string_view comparison compares text, not the two const char * addresses.
                if (op == std::string_view("SepetVer2"))
                    p.SepetVer2(120);
                else
                    p.OncekiSiparisler(120);
                QFAIL("no error");
            } catch (const EConnectionError &e) {
                // The error message must name the operation whose table was null. e.what() is
                // shown if that check fails.
                QVERIFY2(e.Message().contains(QLatin1String(op)), e.what());
            }
        }
        c->Open();
        P p(c->DBXConnection());
        // The JSON array default comes back as a QJsonArray. A null in its place is an error as
        // well.
        QCOMPARE(p.CarileriVer(), (QJsonArray{1, QStringLiteral("a")}));
        server.Answer(QStringLiteral("CarileriVer"), QByteArray("{\"result\":[null]}"));
        QVERIFY_THROWS_EXCEPTION(EConnectionError, p.CarileriVer());
    }

    // A server error is raised as EServerError carrying the server's text, and the same proxy
    // keeps working afterwards. Commands are created on first use and then reused.
    void serverErrorAndCommandReuse()
    {
        ScriptedServer server;
        auto c = server.Open();
        P proxy(c->DBXConnection());
        QCOMPARE(proxy.KayanYaziGetir(), QStringLiteral("s"));
        // Commands are created lazily: KayanYaziGetir, once called, has a prepared command, while
        // EnVer, never called, has none.
        const TDBXCommand *first = proxy.CommandOf(OperationNo("KayanYaziGetir"));
        QVERIFY(first && first->Prepared());
        QCOMPARE(proxy.CommandOf(OperationNo("EnVer")), nullptr);

        server.Answer(QStringLiteral("KayanYaziGetir"), Reply::Error(QStringLiteral("Haber metni okunamadı")));
        // The server's message arrives verbatim as an EServerError, a different type from the
        // connection errors in the other tests.
        try {
            proxy.KayanYaziGetir();
            QFAIL("no error");
        } catch (const EServerError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Haber metni okunamadı"));
        }
        // Operations without a result report failures too.
        server.Answer(QStringLiteral("SepetSecimGuncelle"), Reply::Error(QStringLiteral("Satır yok")));
        // SepetSecimGuncelle declares no result, yet its server error still surfaces.
        QVERIFY_THROWS_EXCEPTION(EServerError, proxy.SepetSecimGuncelle(5, 1));

        server.Answer(QStringLiteral("KayanYaziGetir"), QByteArray("{\"result\":[\"<b>Yeni</b>\"]}"));
        // The same proxy still works after the server errors, and the registered answer now
        // replaces the default "s".
        QCOMPARE(proxy.KayanYaziGetir(), QStringLiteral("<b>Yeni</b>"));
        QCOMPARE(proxy.CommandOf(OperationNo("KayanYaziGetir")), first);  // prepared once, reused
        proxy.HttpResimVer3(5);                                          // returns no stream
    }

    // The constructor is expected to throw EInvalidOperation with this exact message in both
    // cases: a null DBX connection, and the DBX connection of a TSQLConnection that was never
    // opened.
    void nilConnection()
    {
        for (TDBXConnection *dbx : {static_cast<TDBXConnection *>(nullptr), TSQLConnection().DBXConnection()}) {
            try {
                P proxy(dbx);
                QFAIL("no error");
            } catch (const EInvalidOperation &e) {
                QCOMPARE(e.Message(), QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
            }
        }
    }

    // The proxy is built while the connection is open. A call made after Close must throw
    // EConnectionError.
    void closedConnection()
    {
        ScriptedServer server;
        auto c = server.Open();
        P proxy(c->DBXConnection());
        c->Close();
        QVERIFY_THROWS_EXCEPTION(EConnectionError, proxy.AcilisReklamAdet());
    }

    // Each row states whether ReadServerStream hands the bytes back. That is expected only when
    // the size is positive and equals the byte count exactly.
    void streamRule_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("used");
        // 5000 bytes span five 1024-byte chunks, the last one partial.
        const QByteArray big(5000, 'x');  // more than one 1024-byte chunk
        QTest::newRow("exact") << QByteArray("GIF89a") << qint64(6) << true;
        QTest::newRow("several chunks") << big << qint64(5000) << true;
        // A size of 0 rejects the stream even when bytes are present.
        QTest::newRow("size 0, bytes present") << QByteArray("GIF89a") << qint64(0) << false;
        QTest::newRow("size 0, no bytes") << QByteArray() << qint64(0) << false;
        // 4096 of the announced 5000 bytes is too short.
        QTest::newRow("shorter than announced") << big.left(4096) << qint64(5000) << false;
        QTest::newRow("longer than announced") << big << qint64(1024) << false;
        QTest::newRow("no bytes, size announced") << QByteArray() << qint64(10) << false;
        // A negative size is refused even with bytes present.
        QTest::newRow("negative size") << QByteArray("a") << qint64(-1) << false;
    }

    // When the bytes are used they must come back unchanged; otherwise the result must be empty.
    void streamRule()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qint64, size);
        QFETCH(bool, used);
        const std::optional<QByteArray> bytes = ReadServerStream(stream, size);
        QCOMPARE(bytes.has_value(), used);
        if (used)
            QCOMPARE(*bytes, stream);
    }
};

// Runs the tests without a GUI application. The moc include is needed because TestProxy declares
// Q_OBJECT in a .cpp file.
QTEST_GUILESS_MAIN(TestProxy)
#include "test_proxy.moc"
