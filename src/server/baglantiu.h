#pragma once
// The login record, the order footer and the order-state counters. Their fields, in declaration
// order, are the members of their JSON form (recordjson.h); the server resolves the type names
// "baglantiu.TSonucBilgisi", "baglantiu.TSiparisDipAyrinti" and "baglantiu.TTusSonuclari".
//
// Properties: Name() reads, SetName(value) writes (e.g. CARINO() / SetCARINO(7)).
#include "recordobject.h"

// The login record: who works, on which computer, for which customer account. A call to the
// server always gets a fresh copy (Kopyala), never the login record itself; every copy carries
// all 20 fields, the password included.
#define TSONUCBILGISI_FIELDS(X)        \
    X(QString, BILGISAYARID, )         \
    X(QString, SaticiMail, )           \
    X(qint32, Sirano, )                \
    X(QString, CariAdi, )              \
    X(QString, SIFRE, )                \
    X(qint32, SaticiNo, )              \
    X(qint32, CARINO, )                \
    X(qint32, AKTIF, )                 \
    X(QString, Kullanicimail, )        \
    X(QString, ADI, )                  \
    X(QString, SaticiTelefon, )        \
    X(QString, carikod, )              \
    X(bool, Varmi, )                   \
    X(QString, SaticiAdi, )            \
    X(QString, BilgiSayarAdi, )        \
    X(QString, Disip, )                \
    X(QString, Icip, )                 \
    X(QString, BilgisayarKullanici, )  \
    X(qint32, MusteriTipi, 1)          \
    X(qint32, Version, 1)

class TSonucBilgisi final : public TRecordObject {
    TOLVAR_RECORD(TSonucBilgisi, "baglantiu", TSONUCBILGISI_FIELDS)
    TOLVAR_RECORD_KOPYALA(TSonucBilgisi, TSONUCBILGISI_FIELDS)
};

// Customer types 1 and 2 are the distributor's representatives: they choose the customer they
// work for and see stock levels and order counts.
inline bool IsRepresentative(int musteriTipi)
{
    return musteriTipi == 1 || musteriTipi == 2;
}

// The footer of one order: eight texts, empty at creation.
#define TSIPARISDIPAYRINTI_FIELDS(X) \
    X(QString, SizinMesaj, )         \
    X(QString, Durumu, )             \
    X(QString, Veren, )              \
    X(QString, Kargo, )              \
    X(QString, BizimMesaj, )         \
    X(QString, TeslimCinsi, )        \
    X(QString, KargoCinsi, )         \
    X(QString, SaticiNotu, )

class TSiparisDipAyrinti final : public TRecordObject {
    TOLVAR_RECORD(TSiparisDipAyrinti, "baglantiu", TSIPARISDIPAYRINTI_FIELDS)
    TOLVAR_RECORD_KOPYALA(TSiparisDipAyrinti, TSIPARISDIPAYRINTI_FIELDS)
};

// The six order-state counters of the customer chooser, all 0 at creation.
#define TTUSSONUCLARI_FIELDS(X)  \
    X(qint32, Alindi, )          \
    X(qint32, Onaylandi, )       \
    X(qint32, ParcaliHazirlandi, ) \
    X(qint32, SevkEdildi, )      \
    X(qint32, Hazirlandi, )      \
    X(qint32, Goruldu, )

class TTusSonuclari final : public TRecordObject {
    TOLVAR_RECORD(TTusSonuclari, "baglantiu", TTUSSONUCLARI_FIELDS)
    TOLVAR_RECORD_KOPYALA(TTusSonuclari, TTUSSONUCLARI_FIELDS)
};
