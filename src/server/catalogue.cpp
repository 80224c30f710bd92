/*
 * Declares, as constant tables, every server method the proxy can call: its ordinal, name,
 * parameters with direction and type, and result kind. Operations() hands out the whole table, and
 * FindOperation looks a name up through a hash built on first use. CommandText turns a row into
 * command text, and ResolveServerMethod does the reverse, turning such text into the connection
 * layer's parameter descriptions with the return value last. RegisterServerMethodCatalogue
 * installs that resolver once, so the connection layer can describe a command from its text alone.
 */
#include "catalogue.h"

#include "dbxconnection.h"

#include <QHash>
#include <array>
#include <mutex>

namespace {

using T = TParamType;
using R = TResultType;

// Builds an input parameter; the third field, false here and true in Out, is the direction the
// resolver later reads.
constexpr TParamDecl In(const char *name, TParamType type) { return {name, type, false}; }
constexpr TParamDecl Out(const char *name, TParamType type) { return {name, type, true}; }

// Parameter lists, in ordinal order. Operations with the same parameter names share a list.
constexpr TParamDecl pSender[] = {In("Sender", T::Object)};
// Each list is in the order the server expects its parameters, because ResolveServerMethod emits
// them in array order. Lists are shared by operations with the same names and types, so changing
// one changes every operation that points at it.
constexpr TParamDecl pStokno[] = {In("stokno", T::Integer)};
constexpr TParamDecl pValue[] = {In("value", T::String)};
constexpr TParamDecl pStokAra[] = {In("kod", T::String), In("carino", T::String), In("satici", T::Integer)};
constexpr TParamDecl pCarino[] = {In("carino", T::Integer)};
// Names are copied into the parameter descriptions letter for letter, so TARIH1 here and tarih1 in
// the next list stay distinct.
constexpr TParamDecl pCariEkstreVer2[] = {In("carino", T::Integer), In("TARIH1", T::Double), In("TARIH2", T::Double)};
constexpr TParamDecl pCariEkstreVer2Baslik[] = {In("carino", T::Integer), In("tarih1", T::Double)};
constexpr TParamDecl pCarioSatici[] = {In("cario", T::Integer), In("satici", T::Integer)};
constexpr TParamDecl pIdsi[] = {In("idsi", T::String)};
// Mixes an input with an output: boy is an Out parameter of Int64 and comes back from the call.
// pBuyukResimVer uses the same names with Integer, which is why it is a separate list.
constexpr TParamDecl pStoknoBoy[] = {In("stokno", T::Integer), Out("boy", T::Int64)};
constexpr TParamDecl pSiranoBoy[] = {In("sirano", T::Integer), Out("boy", T::Int64)};
constexpr TParamDecl pKodBilgi[] = {In("kod", T::String), In("bilgi", T::Record)};
// depapartman is used as it stands; the third parameter is sent under this name.
constexpr TParamDecl pKodBilgiDepartman[] = {In("kod", T::String), In("bilgi", T::Record), In("depapartman", T::String)};
constexpr TParamDecl pGn[] = {In("gn", T::Integer)};
// SepetEkle and SepetGuncelle share their first ten parameters; the eleventh is k here and
// _sepetsirano in the update lists.
constexpr TParamDecl pSepetEkle[] = {
    In("bilgim", T::Record), In("carino", T::Integer), In("stokno", T::Integer), In("barkod", T::String),
    In("stokadi", T::String), In("miktar", T::Double), In("kdv", T::Double), In("fiyat", T::Double),
    In("indirim", T::Double), In("verenid", T::Integer), In("k", T::Integer)};
// The 2 variant renames indirim to ind1 and appends ind2 to ind4 after the eleventh parameter,
// giving 14 in all.
constexpr TParamDecl pSepetEkle2[] = {
    In("bilgim", T::Record), In("carino", T::Integer), In("stokno", T::Integer), In("barkod", T::String),
    In("stokadi", T::String), In("miktar", T::Double), In("kdv", T::Double), In("fiyat", T::Double),
    In("ind1", T::Double), In("verenid", T::Integer), In("k", T::Integer), In("ind2", T::Double),
    In("ind3", T::Double), In("ind4", T::Double)};
constexpr TParamDecl pSepetGuncelle[] = {
    In("bilgim", T::Record), In("carino", T::Integer), In("stokno", T::Integer), In("barkod", T::String),
    In("stokadi", T::String), In("miktar", T::Double), In("kdv", T::Double), In("fiyat", T::Double),
    In("indirim", T::Double), In("verenid", T::Integer), In("_sepetsirano", T::Integer)};
constexpr TParamDecl pSepetGuncelle2[] = {
    In("bilgim", T::Record), In("carino", T::Integer), In("stokno", T::Integer), In("barkod", T::String),
    In("stokadi", T::String), In("miktar", T::Double), In("kdv", T::Double), In("fiyat", T::Double),
    In("ind1", T::Double), In("verenid", T::Integer), In("_sepetsirano", T::Integer), In("ind2", T::Double),
    In("ind3", T::Double), In("ind4", T::Double)};
constexpr TParamDecl pBilgi[] = {In("bilgi", T::Record)};
constexpr TParamDecl pSepetSatirSil[] = {In("bilgi", T::Record), In("satirno", T::Integer), In("aciklamam", T::String)};
// pSiparisKaydetKolrid repeats these seven and appends ekindirim and ebilgi, so the two lists must
// stay in step.
constexpr TParamDecl pSiparisKaydet[] = {
    In("BB", T::Record), In("_carino", T::Integer), In("_teslim", T::Integer), In("_kargo", T::Integer),
    In("_aciklama", T::String), In("_verenid", T::Integer), In("_kargoyeni", T::Integer)};
constexpr TParamDecl pCarinoIdnosu[] = {In("carino", T::Integer), In("idnosu", T::Integer)};
constexpr TParamDecl pIdnosu[] = {In("idnosu", T::Integer)};
// pBakiyeFiyat repeats these seven and appends fiyat and ind, so the two lists must stay in step.
constexpr TParamDecl pBakiye[] = {
    In("k", T::Record), In("stokno", T::Integer), In("sepetsirano", T::Integer), In("siparissirano", T::Integer),
    In("Adet", T::Double), In("Bakiye", T::Double), In("barkod", T::String)};
constexpr TParamDecl pBakiyeFiyat[] = {
    In("k", T::Record), In("stokno", T::Integer), In("sepetsirano", T::Integer), In("siparissirano", T::Integer),
    In("Adet", T::Double), In("Bakiye", T::Double), In("barkod", T::String), In("fiyat", T::Double),
    In("ind", T::Double)};
constexpr TParamDecl pCarinoSiranosu[] = {In("carino", T::Integer), In("siranosu", T::Integer)};
constexpr TParamDecl pBilAranan[] = {In("bil", T::Record), In("aranan", T::String)};
constexpr TParamDecl pBil[] = {In("bil", T::Record)};
constexpr TParamDecl pBilN[] = {In("bil", T::Record), In("n", T::Integer)};
// Only an output: the call sends no input, receives size and has a stream as its result.
constexpr TParamDecl pSize[] = {Out("size", T::Int64)};
constexpr TParamDecl pBelgeIndir[] = {In("sirano", T::Integer), Out("size", T::Int64), Out("adi", T::String)};
constexpr TParamDecl pBelgeIndir2[] = {
    In("sirano", T::Integer), Out("size", T::Int64), Out("adi", T::String), In("bilgi", T::Record)};
constexpr TParamDecl pRaporGetir[] = {
    In("raporno", T::Integer), In("bolum", T::Integer), In("idno", T::Integer), In("carino", T::Integer),
    In("saticiadi", T::String), In("tarih1", T::Double), In("tarih2", T::Double), Out("size", T::Int64)};
// Two Double outputs beside an Integer result (see KurlariAl).
constexpr TParamDecl pKurlariAl[] = {Out("usd", T::Double), Out("eur", T::Double)};
constexpr TParamDecl pCarinoStokno[] = {In("carino", T::Integer), In("stokno", T::Integer)};
constexpr TParamDecl pSiranoSecim[] = {In("sirano", T::Integer), In("secim", T::Integer)};
constexpr TParamDecl pMobilStokara[] = {
    In("kod", T::String), In("bilgi", T::Record), In("neresi", T::Integer), In("nekadar", T::Integer)};
constexpr TParamDecl pMobilStokNoAra[] = {In("stokno", T::Integer), In("bilgi", T::Record)};
// The sixteen parameters shared by both mail operations; the macro is removed right after use so
// it cannot reach later code.
#define MAIL_CARI_PARAMS                                                                                       \
    In("idsi", T::String), In("baslik", T::String), In("firmaadi", T::String), In("adres1", T::String),         \
        In("adres2", T::String), In("ilce", T::String), In("sehir", T::String), In("telefon", T::String),        \
        In("fax", T::String), In("vd", T::String), In("vn", T::String), In("yetkili", T::String),               \
        In("kullaniciadi", T::String), In("sifre", T::String), In("mail", T::String), In("kargoambar", T::String)
constexpr TParamDecl pMailGonserCari[] = {MAIL_CARI_PARAMS};
// The Normal variant adds konu as the seventeenth and last parameter.
constexpr TParamDecl pMailGonserCariNormal[] = {MAIL_CARI_PARAMS, In("konu", T::String)};
#undef MAIL_CARI_PARAMS
constexpr TParamDecl pMobilCariBilgisiGetir[] = {In("sirano", T::Integer), In("_idsi", T::String)};
constexpr TParamDecl pSira[] = {In("sira", T::Integer)};
// geri maps to the connection layer's Callback type.
constexpr TParamDecl pMobilStokaraGeri[] = {
    In("kod", T::String), In("bilgi", T::Record), In("neresi", T::Integer), In("nekadar", T::Integer),
    In("geri", T::Callback)};
// Six inputs, then two outputs: kalan as Boolean and toplam as Integer. The operation has a record
// result.
constexpr TParamDecl pMobilStokaraAdimli[] = {
    In("kod", T::String), In("bilgi", T::Record), In("neresi", T::Integer), In("nekadar", T::Integer),
    In("ilk", T::Integer), In("Adet", T::Integer), Out("kalan", T::Boolean), Out("toplam", T::Integer)};
constexpr TParamDecl pS[] = {In("s", T::String)};
// Same names as pStoknoBoy, but here boy is Integer, not Int64.
constexpr TParamDecl pBuyukResimVer[] = {In("stokno", T::Integer), Out("boy", T::Integer)};
constexpr TParamDecl pSifremiUnuttum[] = {In("idsi", T::String), Out("mailvarmi", T::Integer)};
// One input and six Integer outputs; the result of BalonGetir2 is Integer too.
constexpr TParamDecl pBalonGetir2[] = {
    In("carino", T::Integer), Out("sepet", T::Integer), Out("yenistok", T::Integer), Out("kampnayali", T::Integer),
    Out("duyuru", T::Integer), Out("Bakiye", T::Integer), Out("dosya", T::Integer)};
constexpr TParamDecl pBilgiTarihler[] = {In("bilgi", T::Record), In("tarih1", T::Double), In("tarih2", T::Double)};
constexpr TParamDecl pAramaGonderAl[] = {In("b", T::Record), In("kod", T::String), In("Adet", T::Integer)};
constexpr TParamDecl pAnagrup[] = {In("anagrup", T::String)};
constexpr TParamDecl pStokAraGetirKelvo[] = {
    In("kod", T::String), In("_deparman", T::String), In("_anagrup", T::String), In("_altgrup", T::String),
    In("_kampanya", T::Boolean), In("_yeni", T::Boolean), In("_var", T::Boolean), In("_resim", T::Boolean),
    In("bilgi", T::Record)};
// Same first seven as pSiparisKaydet, then ekindirim as Double and ebilgi as String.
constexpr TParamDecl pSiparisKaydetKolrid[] = {
    In("BB", T::Record), In("_carino", T::Integer), In("_teslim", T::Integer), In("_kargo", T::Integer),
    In("_aciklama", T::String), In("_verenid", T::Integer), In("_kargoyeni", T::Integer),
    In("ekindirim", T::Double), In("ebilgi", T::String)};

// Empty span for operations without parameters. ResolveServerMethod then yields only the return
// value, or an empty list when the result is None too.
constexpr std::span<const TParamDecl> None_{};

// Every operation in the proxy's order.
const TOperationDecl kOperations[] = {
    {1, "DSServerModuleCreate", pSender, R::None, ""},
    {2, "EnVer", pStokno, R::Integer, ""},
    {3, "DisIpAdresiGetir", None_, R::String, ""},
    {4, "FirmaYoluGetir", None_, R::String, ""},
    {5, "GetirBak", pValue, R::None, ""},
    {6, "VersiyonYaz", pValue, R::String, ""},
    {7, "sqlcalistir", pValue, R::String, ""},
    {8, "EchoString", pValue, R::String, ""},
    {9, "ReverseString", pValue, R::String, ""},
    {10, "StokAra", pStokAra, R::Reader, ""},
    {11, "SepetVer", pCarino, R::Reader, ""},
    {12, "SepetVer2", pCarino, R::DataPacket, ""},
    {13, "SepetVerPelund", pCarino, R::DataPacket, ""},
    {14, "SepetVerHarvik", pCarino, R::DataPacket, ""},
    {15, "OncekiSiparisler", pCarino, R::Reader, ""},
    {16, "OncekiSiparisler2", pCarino, R::Reader, ""},
    {17, "CariEkstreVer", pCarino, R::Reader, ""},
    {18, "CariEkstreVerClevrin", pCarino, R::Reader, ""},
    {19, "CariEkstreVer2", pCariEkstreVer2, R::Reader, ""},
    {20, "CariEkstreVer2Baslik", pCariEkstreVer2Baslik, R::Reader, ""},
    {21, "YenilerVer", pCarino, R::Reader, ""},
    {22, "AmbriskYenilerVer", pCarino, R::Reader, ""},
    {23, "YenilerVerMobile", pCarino, R::Reader, ""},
    {24, "KampanyaliVer", pCarioSatici, R::Reader, ""},
    {25, "KampanyaliVer2", pCarioSatici, R::DataPacket, ""},
    {26, "KampanyaliVer2Resimli", pCarioSatici, R::DataPacket, ""},
    {27, "KampanyaliVer2Harvik", pCarioSatici, R::DataPacket, ""},
    {28, "AmbriskKampanyaliVer", pCarioSatici, R::Reader, ""},
    {29, "KampanyaliVermMobil", pCarioSatici, R::Reader, ""},
    {30, "DuyuruVer", None_, R::Reader, ""},
    {31, "DuyuruVer2", None_, R::Reader, ""},
    {32, "BakiyelerVer", pCarino, R::Reader, ""},
    {33, "BakiyelerVer2", pCarino, R::Reader, ""},
    {34, "BuyukGetir", pIdsi, R::Record, "TSonucBilgisi"},
    {35, "ResimVer5", pStoknoBoy, R::Stream, ""},
    {36, "SAnalPosPdfVer", pSiranoBoy, R::Stream, ""},
    {37, "ResimVer6", pStoknoBoy, R::JsonArray, ""},
    {38, "StokAraPelund", pKodBilgi, R::Reader, ""},
    {39, "StokAraGetir", pKodBilgi, R::DataPacket, ""},
    {40, "StokAraGetirZobrin", pKodBilgi, R::DataPacket, ""},
    {41, "StokAraGetirQuimbel", pKodBilgi, R::DataPacket, ""},
    {42, "StokAraGetirWentra", pKodBilgi, R::DataPacket, ""},
    {43, "StokAraGetirFolmek", pKodBilgi, R::DataPacket, ""},
    {44, "StokAraGetirGundor", pKodBilgi, R::DataPacket, ""},
    {45, "StokAraGetirPazlo", pKodBilgi, R::DataPacket, ""},
    {46, "StokAraGetirLisomber", pKodBilgi, R::DataPacket, ""},
    {47, "StokAraGetirHarvik", pKodBilgi, R::DataPacket, ""},
    {48, "StokAraGetirDavlin", pKodBilgi, R::DataPacket, ""},
    {49, "StokAraGetirKolrid", pKodBilgi, R::DataPacket, ""},
    {50, "StokAraGetirNibrol", pKodBilgi, R::DataPacket, ""},
    {51, "StokAraGetirTrelkon", pKodBilgi, R::DataPacket, ""},
    {52, "StokAraGetirJorvaneDepoAyri", pKodBilgi, R::DataPacket, ""},
    {53, "StokAraGetirSkellit", pKodBilgi, R::DataPacket, ""},
    {54, "StokAraGetirVundra", pKodBilgi, R::DataPacket, ""},
    {55, "StokAraGetirVundraDepartmanli", pKodBilgiDepartman, R::DataPacket, ""},
    {56, "StokAraGetirOstrel", pKodBilgi, R::DataPacket, ""},
    {57, "StokAraGrelmo2", pKodBilgi, R::DataPacket, ""},
    {58, "StokAraGetirPlinsker", pKodBilgi, R::DataPacket, ""},
    {59, "StokAraGetirDastevin", pKodBilgi, R::DataPacket, ""},
    {60, "StokAraGetirYarrik", pKodBilgi, R::DataPacket, ""},
    {61, "ClevrinStokAraGetir", pKodBilgi, R::DataPacket, ""},
    {62, "Tolvar", pKodBilgi, R::DataPacket, ""},
    {63, "YenilerVer2", pCarino, R::DataPacket, ""},
    {64, "YenilerVer2Resimli", pCarino, R::DataPacket, ""},
    {65, "YenilerVer2Harvik", pCarino, R::DataPacket, ""},
    {66, "Tandrick", pKodBilgi, R::Reader, ""},
    {67, "PelundStokAra", pKodBilgi, R::Reader, ""},
    {68, "StokAraAmbrisk", pKodBilgi, R::Reader, ""},
    {69, "StokAraGrelmo", pKodBilgi, R::Reader, ""},
    {70, "StokAraGetirPrandel", pKodBilgi, R::DataPacket, ""},
    {71, "TeslimVer", None_, R::Reader, ""},
    {72, "KargoVer", None_, R::Reader, ""},
    {73, "KargolarVer", pGn, R::Reader, ""},
    {74, "SepetEkle", pSepetEkle, R::Integer, ""},
    {75, "SepetEkle2", pSepetEkle2, R::Integer, ""},
    {76, "SepetGuncelle", pSepetGuncelle, R::Integer, ""},
    {77, "SepetGuncelle2", pSepetGuncelle2, R::Integer, ""},
    {78, "SepetHepsiniSil", pBilgi, R::Integer, ""},
    {79, "CikisGonder", pBilgi, R::None, ""},
    {80, "SepetSatirSil", pSepetSatirSil, R::Integer, ""},
    {81, "SiparisKaydet", pSiparisKaydet, R::Boolean, ""},
    {82, "Oncekiler", pCarino, R::Reader, ""},
    {83, "SiparisAyrintisi", pCarinoIdnosu, R::Reader, ""},
    {84, "SiparisAyrintisi2", pCarinoIdnosu, R::Reader, ""},
    {85, "FaturaGetir", pCarinoIdnosu, R::Reader, ""},
    {86, "FaturaAltGetir", pIdnosu, R::Reader, ""},
    {87, "Tahsilat", pIdnosu, R::Reader, ""},
    {88, "SanalposSiranoVer", pIdnosu, R::Integer, ""},
    {89, "BakiyeDuzenle", pBakiye, R::Integer, ""},
    {90, "BakiyeDegistir", pBakiye, R::Integer, ""},
    {91, "BakiyeFiyatDegistir", pBakiyeFiyat, R::Integer, ""},
    {92, "SiparisAytintisiDip", pCarinoSiranosu, R::Record, "TSiparisDipAyrinti"},
    {93, "CariAra", pBilAranan, R::Reader, ""},
    {94, "SepetSayisi", pBil, R::Integer, ""},
    {95, "TusSonuclariVer", pBil, R::Record, "TTusSonuclari"},
    {96, "CariSepetVer", pBilN, R::Reader, ""},
    {97, "DosyaIndir", pSize, R::Stream, ""},
    {98, "BelgeIndir", pBelgeIndir, R::Stream, ""},
    {99, "BelgeIndir2", pBelgeIndir2, R::Stream, ""},
    {100, "KayanYaziGetir", None_, R::String, ""},
    {101, "BannerResimVer", pSize, R::Stream, ""},
    {102, "BannerResimVer2", pSize, R::Stream, ""},
    {103, "BannerResimVer3", pSize, R::Stream, ""},
    {104, "RaporGetir", pRaporGetir, R::Stream, ""},
    {105, "KurlariAl", pKurlariAl, R::Integer, ""},
    {106, "BalonGetir", pBil, R::Reader, ""},
    {107, "TumSiparislerVer", pCarinoStokno, R::Reader, ""},
    {108, "SepetSecimGuncelle", pSiranoSecim, R::None, ""},
    {109, "MobilStokara", pMobilStokara, R::Record, "TMobilStoklar"},
    {110, "MobilStokNoAra", pMobilStokNoAra, R::Record, "TMobilStok"},
    {111, "SepetMobilVer", pCarino, R::Record, "TMobilSepetler"},
    {112, "MailGonserCari", pMailGonserCari, R::Integer, ""},
    {113, "MailGonserCariNormal", pMailGonserCariNormal, R::Integer, ""},
    {114, "MobilCariBilgisiGetir", pMobilCariBilgisiGetir, R::Record, "TMobilCariBilgisi"},
    {115, "AcilisReklamAdet", None_, R::Integer, ""},
    {116, "AcilisREklamVer", pSira, R::Record, "TAcilisEkran"},
    {117, "AcilisEkranlarVer", None_, R::Record, "TAcilisEkranlar"},
    {118, "AcilisEkranlarVer2", None_, R::Record, "TAcilisEkranlariki"},
    {119, "MobilStokaraGeri", pMobilStokaraGeri, R::Integer, ""},
    {120, "MobilStokaraAdimli", pMobilStokaraAdimli, R::Record, "TMobilStoklar"},
    {121, "DepartmanlariGetir", None_, R::Reader, ""},
    {122, "AmbriskdeAra", pS, R::Reader, ""},
    {123, "DosyaListesi", None_, R::Reader, ""},
    {124, "DosyaListesi2", None_, R::Reader, ""},
    {125, "AcilisEkranlariVerData", None_, R::Reader, ""},
    {126, "BuyukResimVer", pBuyukResimVer, R::String, ""},
    {127, "HttpResimVer", pStokno, R::None, ""},
    {128, "HttpResimVer2", pStokno, R::None, ""},
    // Declared with a stream result (so the result keeps its ordinal), but the proxy reads none.
    {129, "HttpResimVer3", pStokno, R::Stream, ""},
    {130, "KucukResimVer", pStokno, R::String, ""},
    {131, "SifremiUnuttum", pSifremiUnuttum, R::Boolean, ""},
    {132, "BalonGetir2", pBalonGetir2, R::Integer, ""},
    {133, "MobilSiparisKaydet", pIdnosu, R::Integer, ""},
    {134, "RaporAlinanSiparisler", pBilgiTarihler, R::Reader, ""},
    {135, "RaporEnCokSatilanStoklar", pBilgiTarihler, R::Reader, ""},
    {136, "CariDurumVer", pCarino, R::String, ""},
    {137, "CariOdemeVer", pCarino, R::String, ""},
    {138, "AramaGonderAl", pAramaGonderAl, R::None, ""},
    {139, "CarileriVer", None_, R::JsonArray, ""},
    {140, "WelmoraVer", None_, R::Stream, ""},
    {141, "SiparisAlinirmi", pCarino, R::String, ""},
    {142, "CariVadeGunGecmismiBul", pCarino, R::String, ""},
    {143, "CariVadeGunGecmismiSivello", pCarino, R::String, ""},
    {144, "DepartmanlariVer", None_, R::String, ""},
    {145, "AnaGrupVer", None_, R::String, ""},
    {146, "AltGrupVer", pAnagrup, R::String, ""},
    {147, "StokAraGetirKelvo", pStokAraGetirKelvo, R::DataPacket, ""},
    {148, "RubeshStokAraGetir", pKodBilgi, R::DataPacket, ""},
    {149, "EkfiyatIndirimVer", None_, R::String, ""},
    {150, "SiparisKaydetKolrid", pSiparisKaydetKolrid, R::Boolean, ""},
    {151, "StokHareketVer", pCarinoStokno, R::DataPacket, ""},
};

// Each row holds the ordinal, the name, the parameter list, the result kind and, for Record
// results only, the record type name, which is empty otherwise. The ordinals run 1 to 151 in row
// order. The assertion pins the row count, so adding or removing a row without updating it stops
// the build.
static_assert(std::size(kOperations) == 151);

}  // namespace

// The span covers the static table, so it stays valid for the whole run and keeps the table's
// order.
std::span<const TOperationDecl> Operations()
{
    return kOperations;
}

const TOperationDecl *FindOperation(QStringView name)
{
    // Built on the first call only; a function-local static is initialised once even when threads
    // race for it.
    static const QHash<QString, const TOperationDecl *> index = [] {
        QHash<QString, const TOperationDecl *> h;
        // Names are keyed as Latin-1 text; if two rows ever shared a name, insert would keep the
        // later one.
        for (const TOperationDecl &op : kOperations)
            h.insert(QString::fromLatin1(op.Name), &op);
        return h;
    }();
    // The lookup is case sensitive and copies the view into a QString; an unknown name gives
    // nullptr.
    return index.value(name.toString(), nullptr);
}

QString CommandText(const TOperationDecl &op)
{
    // For example, EnVer gives TServerMethods1.EnVer, the form ResolveServerMethod accepts.
    return QStringLiteral("TServerMethods1.") + QLatin1String(op.Name);
}

namespace {

// Record and Object both travel as Object; the return after the switch only catches values outside
// the enumeration.
TDBXDataType ParamDataType(TParamType t)
{
    switch (t) {
    case TParamType::Integer: return TDBXDataType::Int32;
    case TParamType::String: return TDBXDataType::WideString;
    case TParamType::Double: return TDBXDataType::Double;
    case TParamType::Boolean: return TDBXDataType::Boolean;
    case TParamType::Int64: return TDBXDataType::Int64;
    case TParamType::Callback: return TDBXDataType::Callback;
    case TParamType::Record:
    case TParamType::Object: return TDBXDataType::Object;
    }
    return TDBXDataType::Int32;
}

// None breaks out to Int32 but is never asked for here, since ResolveServerMethod adds no return
// value for None.
TDBXDataType ResultDataType(TResultType t)
{
    switch (t) {
    case TResultType::Integer: return TDBXDataType::Int32;
    case TResultType::String: return TDBXDataType::WideString;
    case TResultType::Double: return TDBXDataType::Double;
    case TResultType::Boolean: return TDBXDataType::Boolean;
    case TResultType::Reader: return TDBXDataType::Reader;
    case TResultType::DataPacket: return TDBXDataType::DataPacket;
    case TResultType::Stream: return TDBXDataType::Stream;
    case TResultType::JsonArray: return TDBXDataType::JsonArray;
    case TResultType::Record: return TDBXDataType::Object;
    case TResultType::None: break;
    }
    return TDBXDataType::Int32;
}

std::optional<std::vector<TDBXParameterInfo>> ResolveServerMethod(const QString &text)
{
    static const QString prefix = QStringLiteral("TServerMethods1.");
    // Text without the prefix, or with a name not in the table, yields nullopt rather than an
    // empty list, so an unknown command differs from one without parameters.
    if (!text.startsWith(prefix))
        return std::nullopt;
    // mid(prefix.size()) drops the 16 prefix characters and leaves the bare operation name.
    const TOperationDecl *op = FindOperation(QStringView(text).mid(prefix.size()));
    if (!op)
        return std::nullopt;
    std::vector<TDBXParameterInfo> infos;
    // One slot more than the parameters, for a possible return value.
    infos.reserve(op->Params.size() + 1);
    // Out declarations become Out direction and all others In; each name is copied from Latin-1.
    for (const TParamDecl &p : op->Params)
        infos.push_back({QString::fromLatin1(p.Name), ParamDataType(p.Type),
                         p.Out ? TDBXParameterDirection::Out : TDBXParameterDirection::In});
    // The return value always comes after every parameter.
    if (op->Result != TResultType::None)
        infos.push_back({QStringLiteral("ReturnValue"), ResultDataType(op->Result), TDBXParameterDirection::ReturnValue});
    return infos;
}

}  // namespace

void RegisterServerMethodCatalogue()
{
    static std::once_flag once;
    // call_once installs the resolver on the first call only, even when several threads call at
    // once; later calls return at once.
    std::call_once(once, [] { SetServerMethodResolver(&ResolveServerMethod); });
}
