#pragma once
// Stock, basket line, customer account and opening-screen records and their containers. Their
// JSON type names are "mobilstokunit." followed by the class name (recordjson.h).
//
// Properties: Name() reads, SetName(value) writes (e.g. Birim() / SetBirim("KOLİ")).
#include "recordobject.h"

// A stock item.
#define TMOBILSTOK_FIELDS(X)           \
    X(qint32, StokNo, )                \
    X(qint32, ResimVar, )              \
    X(QString, Resim, )                \
    X(qint32, Yeni, )                  \
    X(QString, Departman, )            \
    X(double, VerilenSiparis, )        \
    X(QString, AltGrup, )              \
    X(qint32, Durum, )                 \
    X(QString, Renk, )                 \
    X(QString, Birim, QStringLiteral("ADET")) \
    X(double, KDV, 20.0)               \
    X(double, AlinanSiparis, )         \
    X(double, Isk2, )                  \
    X(QString, AnaGrup, )              \
    X(QString, Kod, )                  \
    X(double, Isk3, )                  \
    X(double, ListeFiyati, )           \
    X(QString, Beden, )                \
    X(double, NetFiyat, )              \
    X(double, Isk1, )                  \
    X(double, KDVliFiyat, )            \
    X(double, Isk4, )                  \
    X(QString, OzelKod, )              \
    X(qint32, Kampnayali, )            \
    X(QString, Barkod, )               \
    X(double, IndirimOran, )           \
    X(double, Kalan, )                 \
    X(QString, UreticiKod, )           \
    X(double, KampanyaliFiyat, )       \
    X(QString, OemNo, )                \
    X(qint32, BarkodNo, )              \
    X(QString, PKod, )                 \
    X(QString, DpKod, )                \
    X(QString, Adi, )                  \
    X(double, Fiyat, )

class TMobilStok final : public TRecordObject {
    TOLVAR_RECORD(TMobilStok, "mobilstokunit", TMOBILSTOK_FIELDS)
    TOLVAR_RECORD_KOPYALA(TMobilStok, TMOBILSTOK_FIELDS)
};

// A basket line. TARIH and VERILISTARIHI are dates (TDate).
#define TMOBILSEPET_FIELDS(X)      \
    X(qint32, KARGOID, )           \
    X(qint32, StokNo, )            \
    X(TDate, TARIH, )              \
    X(qint32, SIRANO, )            \
    X(QString, CARIADI, )          \
    X(TDate, VERILISTARIHI, )      \
    X(qint32, Durum, )             \
    X(double, MIKTAR, )            \
    X(qint32, VERENIDNO, )         \
    X(double, NETTUTAR, )          \
    X(double, KDVLITUTAR, )        \
    X(double, KDV, )               \
    X(qint32, AKTAR, )             \
    X(QString, SAAT, )             \
    X(double, VERGITUTARI, )       \
    X(QString, PKod, )             \
    X(QString, MODEL, )            \
    X(double, INDIRIMTUTAR, )      \
    X(qint32, STOK_STOKNO, )       \
    X(double, BIRIMFIYAT, )        \
    X(qint32, SEC, )               \
    X(QString, OEM2, )             \
    X(QString, OEM3, )             \
    X(QString, AnaGrup, )          \
    X(QString, MARKA, )            \
    X(QString, VEREN, )            \
    X(QString, STOKADI, )          \
    X(QString, OEM1, )             \
    X(qint32, CARINO, )            \
    X(qint32, VERENSIRANO, )       \
    X(qint32, ACIKLAMA, )          \
    X(double, INDIRIMORANI2, )     \
    X(QString, OEM4, )             \
    X(QString, KUR, )              \
    X(double, INDIRIMORANI3, )     \
    X(qint32, SIPARISNO, )         \
    X(double, IDNO, )              \
    X(QString, OzelKod, )          \
    X(QString, DpKod, )            \
    X(double, KURTL, )             \
    X(double, INDIRIMORANI1, )     \
    X(QString, DIGERADI, )         \
    X(QString, Barkod, )           \
    X(double, TUTAR, )             \
    X(QString, URETICIKODU, )      \
    X(double, Kalan, )             \
    X(QString, FINISHKOD, )        \
    X(QString, CARIKOD, )          \
    X(double, NETBIRIMFIYAT, )     \
    X(QString, OemNo, )            \
    X(qint32, TESLIMID, )          \
    X(qint32, ResimVar, )          \
    X(QString, Resim, )

class TMobilSepet final : public TRecordObject {
    TOLVAR_RECORD(TMobilSepet, "mobilstokunit", TMOBILSEPET_FIELDS)
    TOLVAR_RECORD_KOPYALA(TMobilSepet, TMOBILSEPET_FIELDS)
};

// A registered customer account (request and mail forms).
#define TMOBILCARIBILGISI_FIELDS(X) \
    X(QString, BILGISAYARID, )      \
    X(QString, SEHIR, )             \
    X(QString, FAX1, )              \
    X(QString, SATICIMAIL, )        \
    X(QString, SATICIADI, )         \
    X(QString, CARIADI, )           \
    X(QString, EMAIL, )             \
    X(QString, VERGIDAIRESI, )      \
    X(QString, YETKILI, )           \
    X(QString, AltGrup, )           \
    X(QString, TEL2, )              \
    X(QString, SIFRE, )             \
    X(QString, GSM, )               \
    X(QString, TEL1, )              \
    X(QString, ADRES2, )            \
    X(double, TLBORC, )             \
    X(double, TLALACAK, )           \
    X(QString, ADRES1, )            \
    X(QString, ULKE, )              \
    X(QString, AnaGrup, )           \
    X(qint32, CARINO, )             \
    X(double, TLBAKIYE, )           \
    X(QString, VERGINO, )           \
    X(QString, MAIL, )              \
    X(QString, OzelKod, )           \
    X(QString, KULLANICIADI, )      \
    X(QString, SATICITELEFON, )     \
    X(QString, CARIKOD, )           \
    X(QString, FAX2, )              \
    X(QString, ILCE, )

class TMobilCariBilgisi final : public TRecordObject {
    TOLVAR_RECORD(TMobilCariBilgisi, "mobilstokunit", TMOBILCARIBILGISI_FIELDS)
    TOLVAR_RECORD_KOPYALA(TMobilCariBilgisi, TMOBILCARIBILGISI_FIELDS)
};

// An opening-screen item: an opening advert or an announcement. Resim is a JPEG file as two
// hexadecimal digits per byte; Arama is a search text or "#KAMPANYA#" / "#YENİ#". No Kopyala.
#define TACILISEKRAN_FIELDS(X) \
    X(qint32, SiraNo, )        \
    X(QString, Resim, )        \
    X(QString, Baslik, )       \
    X(QString, Arama, )

class TAcilisEkran final : public TRecordObject {
    TOLVAR_RECORD(TAcilisEkran, "mobilstokunit", TACILISEKRAN_FIELDS)
};

// Owning lists: freeing the list frees its items. JSON: "FOwnsObjects" and "FListHelper".
class TMobilStoklar final : public TObjectList<TMobilStok> {
    TOLVAR_RECORD_NAMES(TMobilStoklar, "mobilstokunit")
};

class TMobilSepetler final : public TObjectList<TMobilSepet> {
    TOLVAR_RECORD_NAMES(TMobilSepetler, "mobilstokunit")
};

class TAcilisEkranlar final : public TObjectList<TAcilisEkran> {
    TOLVAR_RECORD_NAMES(TAcilisEkranlar, "mobilstokunit")
};

// The items of TAcilisEkranlariki: shared, so that one item can stand in several places (and in
// several arrays) and lives as long as anyone holds it. An entry is null where the server sent null.
using TAcilisEkranArray = std::vector<std::shared_ptr<TAcilisEkran>>;

// All announcements. It does not own its items: freeing it leaves every item alive for whoever
// else holds it, and SetEkranlar stores the given items themselves, not copies of them.
// JSON: one member "FEkranlar" holding the array of items.
class TAcilisEkranlariki final : public TRecordObject {
    TOLVAR_RECORD_NAMES(TAcilisEkranlariki, "mobilstokunit")

public:
    const TAcilisEkranArray &Ekranlar() const { return FEkranlar; }
    void SetEkranlar(TAcilisEkranArray value) { FEkranlar = std::move(value); }

private:
    TAcilisEkranArray FEkranlar;
};
