// The demo data: a few hundred stocks with Turkish names built from word lists, customer accounts
// for the representatives, one user per customer type, and baskets, orders, invoices, collections
// and announcements to go with them. Generated with a fixed seed, so every run has the same data;
// only the dates follow the day the data is made.
#include "database.h"
#include "lineamounts.h"

#include <QDate>
#include <cmath>
#include <cstdint>

namespace standin {

namespace {

// Random source for all demo data. Each Next step multiplies and adds on 64-bit state, wrapping on
// overflow, and returns the top 31 bits, so results lie in 0..2147483647. Between divides by
// 2147483648.0 to get a fraction in [0, 1), and Chance(10) is true when Below(100) gives 0..9. Any
// added, removed or reordered draw shifts every value drawn after it.
struct Rng {
    uint64_t State;
    uint32_t Next()
    {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(State >> 33);
    }
    int Below(int n) { return int(Next() % uint32_t(n)); }
    double Between(double lo, double hi) { return lo + (hi - lo) * (Next() / 2147483648.0); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T, size_t N>
    const T &Pick(const T (&items)[N]) { return items[Below(int(N))]; }
};

// One kind of part. The stock loop draws a price between Low and High with Between, so High must
// not be below Low.
struct PartKind {
    const char *Name;
    const char *Group;
    const char *Unit;
    double Low, High;
};

// There are 44 entries. The stock loop steps through them by 7, and since 7 shares no factor with
// 44, consecutive stocks fall on different kinds and every kind is reached.
const PartKind kParts[] = {
    {"ÖN FREN BALATASI", "FREN", "TAKIM", 450, 1400},
    {"ARKA FREN BALATASI", "FREN", "TAKIM", 380, 1100},
    {"ÖN FREN DİSKİ", "FREN", "ADET", 600, 2200},
    {"ARKA FREN KAMPANASI", "FREN", "ADET", 520, 1600},
    {"FREN HORTUMU", "FREN", "ADET", 90, 320},
    {"FREN ANA MERKEZİ", "FREN", "ADET", 900, 2600},
    {"TRİGER SETİ", "MOTOR", "TAKIM", 1200, 4200},
    {"DEVİRDAİM POMPASI", "MOTOR", "ADET", 700, 2400},
    {"SİLİNDİR KAPAK CONTASI", "MOTOR", "ADET", 250, 900},
    {"MOTOR TAKOZU", "MOTOR", "ADET", 300, 1200},
    {"TERMOSTAT", "MOTOR", "ADET", 180, 650},
    {"YAĞ POMPASI", "MOTOR", "ADET", 900, 2800},
    {"YAĞ FİLTRESİ", "FİLTRE", "ADET", 60, 240},
    {"HAVA FİLTRESİ", "FİLTRE", "ADET", 90, 380},
    {"POLEN FİLTRESİ", "FİLTRE", "ADET", 80, 300},
    {"YAKIT FİLTRESİ", "FİLTRE", "ADET", 120, 520},
    {"ÖN AMORTİSÖR", "SÜSPANSİYON", "ADET", 900, 3200},
    {"ARKA AMORTİSÖR", "SÜSPANSİYON", "ADET", 700, 2600},
    {"ROT BAŞI", "SÜSPANSİYON", "ADET", 150, 550},
    {"ROTİL", "SÜSPANSİYON", "ADET", 160, 600},
    {"SALINCAK", "SÜSPANSİYON", "ADET", 600, 2100},
    {"AKS KÖRÜĞÜ", "SÜSPANSİYON", "TAKIM", 110, 400},
    {"VİRAJ DEMİR LASTİĞİ", "SÜSPANSİYON", "TAKIM", 70, 260},
    {"DEBRİYAJ SETİ", "DEBRİYAJ", "TAKIM", 2200, 7800},
    {"DEBRİYAJ RULMANI", "DEBRİYAJ", "ADET", 350, 1300},
    {"DEBRİYAJ TELİ", "DEBRİYAJ", "ADET", 140, 480},
    {"ATEŞLEME BOBİNİ", "ELEKTRİK", "ADET", 450, 1800},
    {"BUJİ", "ELEKTRİK", "TAKIM", 180, 900},
    {"MARŞ MOTORU", "ELEKTRİK", "ADET", 2400, 7200},
    {"ALTERNATÖR", "ELEKTRİK", "ADET", 3200, 9800},
    {"SİS FARI", "ELEKTRİK", "ADET", 300, 1100},
    {"STOP LAMBASI", "ELEKTRİK", "ADET", 400, 1500},
    {"CAM KRİKO MOTORU", "ELEKTRİK", "ADET", 650, 1900},
    {"RADYATÖR", "SOĞUTMA", "ADET", 1500, 4800},
    {"FAN MOTORU", "SOĞUTMA", "ADET", 1100, 3600},
    {"KLİMA KOMPRESÖRÜ", "SOĞUTMA", "ADET", 5200, 14500},
    {"ANTİFRİZ DEPOSU", "SOĞUTMA", "ADET", 220, 700},
    {"ÖN TAMPON", "KAPORTA", "ADET", 1400, 4200},
    {"DİKİZ AYNASI", "KAPORTA", "ADET", 600, 2300},
    {"KAPI KOLU", "KAPORTA", "ADET", 120, 450},
    {"SİLECEK SÜPÜRGESİ", "KAPORTA", "TAKIM", 150, 520},
    {"EGZOZ SUSTURUCU", "EGZOZ", "ADET", 900, 3100},
    {"KATALİTİK KONVERTÖR", "EGZOZ", "ADET", 4200, 12800},
    {"EGZOZ CONTASI", "EGZOZ", "ADET", 40, 160},
};

const char *const kVehicles[] = {
    "FIAT DOBLO", "FIAT LINEA", "FIAT EGEA", "FIAT FIORINO", "RENAULT CLIO", "RENAULT MEGANE",
    "RENAULT FLUENCE", "RENAULT KANGOO", "FORD FOCUS", "FORD FIESTA", "FORD TRANSIT", "FORD COURIER",
    "VOLKSWAGEN GOLF", "VOLKSWAGEN PASSAT", "VOLKSWAGEN CADDY", "VOLKSWAGEN POLO", "TOYOTA COROLLA",
    "TOYOTA YARIS", "HYUNDAI ACCENT", "HYUNDAI I20", "OPEL ASTRA", "OPEL CORSA", "PEUGEOT 301",
    "PEUGEOT PARTNER", "CITROEN BERLINGO", "CITROEN C-ELYSEE", "DACIA DUSTER", "DACIA SANDERO",
    "HONDA CIVIC", "TOFAŞ ŞAHİN", "TOFAŞ DOĞAN", "SKODA OCTAVIA",
};

// The three empty entries give a name with no engine part about 3 times in 13, because the stock
// loop skips the engine when it is empty.
const char *const kEngines[] = {
    "1.3 MULTIJET", "1.5 DCI", "1.6 TDCI", "1.4 TSI", "1.6 16V", "1.2 BENZİNLİ", "1.6 HDI", "2.0 TDI",
    "1.4 FIRE", "1.6 DİZEL", "", "", "",
};

const char *const kBrands[] = {
    "KARTAL", "TUNÇPARÇA", "ANADOLU", "YILDIZ", "TOROS", "EGEMEN", "MARMARA", "ATLAS", "ÇINAR", "GÜVEN",
    "POYRAZ", "ASLAN",
};

// Stored in the stock's special-code column, one picked at random per stock.
const char *const kSpecialCodes[] = {"HIZLI", "SEZONLUK", "ORİJİNAL", "MUADİL", "YERLİ", "İTHAL"};

// Indexed by customer number modulo 30, both for the firm's name and for the local part of its
// mail address.
const char *const kFirmNames[] = {
    "Yıldırım", "Kaya", "Demir", "Çelik", "Şahin", "Yılmaz", "Aslan", "Koç", "Kurt", "Özdemir", "Arslan",
    "Doğan", "Kılıç", "Aksoy", "Güneş", "Bozkurt", "Erdem", "Polat", "Tekin", "Uçar", "Karaca", "Özgür",
    "Ekinci", "Aydoğan", "Türkmen", "Sönmez", "Işık", "Ünal", "Çakır", "Şimşek",
};

const char *const kFirmKinds[] = {
    "Oto Yedek Parça Ltd. Şti.", "Otomotiv San. ve Tic. A.Ş.", "Oto Elektrik ve Yedek Parça",
    "Motorlu Araçlar Tic. Ltd. Şti.", "Oto Sanayi ve Ticaret", "Yedek Parça ve Aksesuar",
};

// City, district and industrial area for a customer's address; the address line and tax office are
// built from Area and District.
struct Place {
    const char *City;
    const char *District;
    const char *Area;
};

const Place kPlaces[] = {
    {"İSTANBUL", "BAŞAKŞEHİR", "İkitelli OSB"}, {"ANKARA", "YENİMAHALLE", "Ostim Sanayi Sitesi"},
    {"İZMİR", "BORNOVA", "Işıkkent Sanayi"}, {"BURSA", "NİLÜFER", "Beşevler Sanayi"},
    {"KONYA", "SELÇUKLU", "Büsan Sanayi"}, {"ADANA", "SEYHAN", "Yeni Sanayi Sitesi"},
    {"ANTALYA", "KEPEZ", "Oto Sanayi Sitesi"}, {"KAYSERİ", "MELİKGAZİ", "Oto Sanayi"},
    {"GAZİANTEP", "ŞEHİTKAMİL", "Küçük Sanayi Sitesi"}, {"ESKİŞEHİR", "TEPEBAŞI", "Sanayi Bölgesi"},
    {"SAMSUN", "İLKADIM", "Kazım Karabekir Sanayi"}, {"TRABZON", "ORTAHİSAR", "Değirmendere Sanayi"},
    {"DENİZLİ", "MERKEZEFENDİ", "Sanayi Sitesi"}, {"SAKARYA", "ADAPAZARI", "Karaman Sanayi"},
};

const char *const kContacts[] = {
    "Ahmet Yıldırım", "Mehmet Kaya", "Ayşe Demir", "Fatma Çelik", "Hasan Şahin", "Hüseyin Yılmaz",
    "Zeynep Aslan", "İbrahim Koç", "Emine Kurt", "Mustafa Özdemir", "Şükrü Arslan", "Gülşen Doğan",
};

// Dealers and representatives who are users of the demo.
struct SeedUser {
    // Also returned on its own, in this same order, by DemoUsers.
    DemoUser User;
    // Written as the user row's SIRANO, so users are listed in this order.
    int Sirano;
    int Carino;    // 0 for representatives: they choose a customer at login
    // Used only when Carino is 0. Users tied to a customer take the customer's representative
    // instead.
    int Saticino;
};

// Built on first use and shared by Seed and DemoUsers, so both see the same users in the same
// order.
const std::vector<SeedUser> &SeedUsers()
{
    static const std::vector<SeedUser> users = {
        {{"DEMO-PC", "BAYI", "BAYI1", 0, true, "bayi"}, 1, 1001, 0},
        {{"DEMO-PC-1", "TEMSILCI", "TEMSILCI1", 1, true, "satış temsilcisi"}, 2, 0, 1},
        {{"DEMO-PC-2", "YONETICI", "YONETICI2", 2, true, "satış temsilcisi, fiyat değiştirebilir"}, 3, 0, 2},
        {{"DEMO-PC-3", "KISITLI", "KISITLI3", 3, true, "kısıtlı görünüm"}, 4, 1002, 0},
        {{"DEMO-PC-4", "SINIRLI", "SINIRLI4", 4, true, "kampanyasız görünüm"}, 5, 1003, 0},
        {{"DEMO-PC-PASIF", "PASIF", "PASIF6", 0, false, "pasif hesap"}, 6, 1004, 0},
    };
    return users;
}

// Each digit uses one draw. The result is kept as text so leading zeros survive, for example
// "0471".
QString Digits(Rng &rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s.append(QChar(u'0' + rng.Below(10)));
    return s;
}

// Turns a name into the local part of a mail address. It lower-cases the name, folds the Turkish
// letters to plain ones and turns spaces into dots, so "Işık" becomes "isik".
QString MailName(const QString &name)
{
    QString s = name.toLower();
    const std::pair<char16_t, char16_t> fold[] = {{u'ç', u'c'}, {u'ğ', u'g'}, {u'ı', u'i'}, {u'ö', u'o'},
                                                  {u'ş', u's'}, {u'ü', u'u'}, {u' ', u'.'}};
    for (auto [from, to] : fold)
        s.replace(QChar(from), QChar(to));
    s.remove(QChar(u'\u0307'));  // the dot that lower-casing İ leaves
    return s;
}

}  // namespace

// The public list of demo users, copied once from SeedUsers so callers do not see the seed-only
// fields.
const std::vector<DemoUser> &DemoUsers()
{
    static const std::vector<DemoUser> users = [] {
        std::vector<DemoUser> v;
        for (const SeedUser &u : SeedUsers())
            v.push_back(u.User);
        return v;
    }();
    return users;
}

void Database::Seed()
{
    // The seed is fixed, so the draws and all non-date values repeat from run to run.
    Rng rng{20240915};
    // Dates are stored as day numbers counted from the base date in this line. A fraction added to
    // a day number is the time of day.
    const int today = int(QDate(1899, 12, 30).daysTo(QDate::currentDate()));

    // Representatives.
    const char *const reps[][2] = {{"Murat Aydın", "0532 411 20 31"},
                                   {"Elif Karaca", "0533 512 40 52"},
                                   {"Serkan Öztürk", "0535 613 60 73"}};
    // Representatives get numbers 1 to 3, which customers reference through SATICINO.
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromUtf8(reps[i][0]);
        Exec(QStringLiteral("INSERT INTO satici VALUES (?,?,?,?)"),
             {i + 1, name, QString::fromUtf8(reps[i][1]), MailName(name) + QStringLiteral("@tolvar.test")});
    }

    // Customer accounts: the first four belong to the demo users' own accounts.
    const int customerCount = 40;
    // Customer numbers run from 1001 to 1040. Firm names repeat after 30. The firm kind index is
    // (i*7 + i/6) % 6, so i=0 gives 0, i=1 gives 1 and i=6 gives 43 % 6 = 1.
    for (int i = 0; i < customerCount; ++i) {
        const int carino = 1001 + i;
        const QString firm = QString::fromUtf8(kFirmNames[i % std::size(kFirmNames)]) + u' ' +
                             QString::fromUtf8(kFirmKinds[(i * 7 + i / 6) % std::size(kFirmKinds)]);
        const Place &place = rng.Pick(kPlaces);
        const QString contact = QString::fromUtf8(rng.Pick(kContacts));
        // The area code runs from 200 to 499, followed by three groups of random digits.
        const QString phone = QStringLiteral("0%1 %2 %3 %4").arg(200 + rng.Below(300)).arg(Digits(rng, 3), Digits(rng, 2), Digits(rng, 2));
        const QString mail = MailName(QString::fromUtf8(kFirmNames[i % std::size(kFirmNames)])) +
                             QStringLiteral("%1@oto.test").arg(carino);
        // The credit is 60% to 105% of the debit, so most accounts owe a balance and a few are
        // slightly in credit.
        const double debit = Money(rng.Between(5000, 250000));
        const double credit = Money(debit * rng.Between(0.6, 1.05));
        // The overdue warning goes only to customers with i % 9 == 4, that is 1005, 1014, 1023 and
        // 1032.
        const QString warning = (i % 9 == 4) ? QStringLiteral("Vadesi geçmiş bakiyeniz bulunmaktadır. Lütfen ödeme yapınız.")
                                             : QString();
        // Inside this braced list the random draws run in written order: address block and number,
        // floor, GSM and tax number. Moving an entry changes every later value. SATICINO is 1 + i
        // % 3, so 1001 goes to representative 1, 1002 to 2, 1003 to 3 and 1004 to 1 again. The fax
        // is the phone number with its last two digits replaced by 99.
        Exec(QStringLiteral("INSERT INTO cari (CARINO, CARIKOD, CARIADI, SATICINO, ADRES1, ADRES2, ILCE, SEHIR, ULKE,"
                            " TEL1, TEL2, GSM, FAX1, FAX2, EMAIL, MAIL, VERGIDAIRESI, VERGINO, YETKILI, ANAGRUP,"
                            " ALTGRUP, OZELKOD, TLBORC, TLALACAK, VADEUYARI, ODEME)"
                            " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             {carino, QStringLiteral("120.01.%1").arg(carino, 4, 10, QChar(u'0')), firm, 1 + i % 3,
              QString::fromUtf8(place.Area) + QStringLiteral(" %1. Blok No: %2").arg(1 + rng.Below(12)).arg(1 + rng.Below(80)),
              QStringLiteral("Kat: %1").arg(rng.Below(4)), QString::fromUtf8(place.District), QString::fromUtf8(place.City),
              QStringLiteral("TÜRKİYE"), phone, QString(), QStringLiteral("05%1 %2 %3 %4").arg(30 + rng.Below(26)).arg(Digits(rng, 3), Digits(rng, 2), Digits(rng, 2)),
              phone.left(phone.size() - 2) + QStringLiteral("99"), QString(), mail, mail,
              QString::fromUtf8(place.District) + QStringLiteral(" V.D."), Digits(rng, 10), contact,
              i % 2 ? QStringLiteral("BAYİ") : QStringLiteral("SERVİS"), i % 3 ? QStringLiteral("A") : QStringLiteral("B"),
              QStringLiteral("B2B"), debit, credit, warning,
              i % 5 == 0 ? QStringLiteral("Açık hesap") : QStringLiteral("Peşin")});
    }

    // Users.
    for (const SeedUser &u : SeedUsers()) {
        // Customer users must be inserted after the customer rows, because their representative is
        // read from the cari table.
        int saticino = u.Saticino;
        if (u.Carino)
            saticino = Scalar(QStringLiteral("SELECT SATICINO FROM cari WHERE CARINO = ?"), {u.Carino}).toInt();
        Exec(QStringLiteral("INSERT INTO kullanici VALUES (?,?,?,?,?,?,?,?,?)"),
             {u.User.ComputerId, u.Sirano, u.User.Name, u.User.Password, u.User.Active ? 1 : 0, u.User.CustomerType,
              u.Carino, saticino, MailName(u.User.Name) + QStringLiteral("@oto.test")});
    }

    // Stocks.
    const int stockCount = 360;
    // Stock numbers run from 10001 to 10360. The later blocks rely on this exact range.
    for (int i = 0; i < stockCount; ++i) {
        const int stokno = 10001 + i;
        // For example, i=10 gives 70 plus 0 to 2, which is 70 to 72 modulo 44 and lands on kinds
        // 26 to 28.
        const PartKind &part = kParts[(i * 7 + rng.Below(3)) % std::size(kParts)];
        const QString vehicle = QString::fromUtf8(rng.Pick(kVehicles));
        const QString engine = QString::fromUtf8(rng.Pick(kEngines));
        const QString brand = QString::fromUtf8(rng.Pick(kBrands));
        QString name = QString::fromUtf8(part.Name) + u' ' + vehicle;
        if (!engine.isEmpty())
            name += u' ' + engine;
        const double price = Money(rng.Between(part.Low, part.High));
        // The draw 0..99 splits into states 0 to 5 with shares of 55, 15, 8, 8, 8 and 6 percent.
        const int state = [&] {
            const int r = rng.Below(100);
            return r < 55 ? 0 : r < 70 ? 1 : r < 78 ? 2 : r < 86 ? 3 : r < 94 ? 4 : 5;
        }();
        const bool campaign = rng.Chance(10);
        // The first discount is 0, 5, 10, 15, 20 or 25.
        const double ind1 = 5.0 * rng.Below(6);
        const double ind2 = rng.Chance(25) ? 5.0 : 0.0;
        const double ind3 = rng.Chance(8) ? 3.0 : 0.0;
        // Three space-separated digit groups, for example "1234 567 890". The later column
        // oem1.left(4) + oem1.mid(5, 3) keeps the first seven digits without the space, "1234567".
        const QString oem1 = QStringLiteral("%1 %2 %3").arg(Digits(rng, 4), Digits(rng, 3), Digits(rng, 3));
        // The code is TLV20000 + i*3, so stocks are coded TLV20000, TLV20003 and so on. A campaign
        // stock gets a campaign price of 85% of its list price, others get 0. VAT is always 20. A
        // state-5 stock gets 0 in the first of the three trailing quantities.
        Exec(QStringLiteral("INSERT INTO stok VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             {stokno, QStringLiteral("TLV%1").arg(20000 + i * 3), name,
              QString::fromUtf8(part.Name) + QStringLiteral(" (") + brand + u')', brand, vehicle,
              QString::fromUtf8(part.Group), QString::fromUtf8(rng.Pick(kSpecialCodes)),
              QStringLiteral("F%1").arg(Digits(rng, 5)), brand.left(2) + QStringLiteral("-%1").arg(Digits(rng, 6)),
              oem1, rng.Chance(60) ? Digits(rng, 9) : QString(), rng.Chance(30) ? Digits(rng, 9) : QString(),
              rng.Chance(15) ? Digits(rng, 9) : QString(), oem1.left(4) + oem1.mid(5, 3),
              QString::fromUtf8(part.Unit), QStringLiteral("D%1").arg(10 + rng.Below(90)),
              QStringLiteral("P%1").arg(10 + rng.Below(90)), state, rng.Chance(30) ? 1 : 0, rng.Chance(75) ? 1 : 0,
              rng.Chance(8) ? 1 : 0, campaign ? 1 : 0, price, campaign ? Money(price * 0.85) : 0.0, 20.0,
              ind1, ind2, ind3, 0.0, double(state == 5 ? 0 : rng.Below(250)), double(rng.Below(40)),
              double(rng.Below(60))});
    }

    // Order options.
    const char *const deliveries[] = {"Adrese Teslim", "Depodan Teslim", "Kargo ile Gönderim"};
    // Delivery, cargo and carrier options are numbered from 1. Orders below draw TESLIM and KARGO
    // from 1..3 to match.
    for (int i = 0; i < 3; ++i)
        Exec(QStringLiteral("INSERT INTO teslim VALUES (?,?)"), {i + 1, QString::fromUtf8(deliveries[i])});
    const char *const cargoKinds[] = {"Alıcı Ödemeli", "Gönderici Ödemeli", "Ambar"};
    for (int i = 0; i < 3; ++i)
        Exec(QStringLiteral("INSERT INTO kargo VALUES (?,?)"), {i + 1, QString::fromUtf8(cargoKinds[i])});
    // Carriers with the warning shown when one is chosen; a carrier may serve several cargo kinds.
    const struct {
        int Kind;
        const char *Name, *Warning;
    } carriers[] = {{1, "Hızır Kargo", "Cumartesi günü teslimat yapılmamaktadır."},
                    {1, "Kuzey Lojistik", ""},
                    {2, "Hızır Kargo", "Gönderici ödemeli gönderilerde kargo ücreti faturaya eklenir."},
                    {2, "Ege Nakliyat", "Ege Nakliyat yalnızca Ege bölgesine teslimat yapar."},
                    {3, "Toros Ambar", "Ambar teslimleri 2-4 iş günü sürer."},
                    {3, "Marmara Ambar", ""}};
    for (size_t i = 0; i < std::size(carriers); ++i)
        Exec(QStringLiteral("INSERT INTO kargofirma (SIRANO, KARGONO, ADI, UYARI) VALUES (?,?,?,?)"),
             {int(i + 1), carriers[i].Kind, QString::fromUtf8(carriers[i].Name), QString::fromUtf8(carriers[i].Warning)});

    // Fetches one stock row positioned on its first record. Callers read it by index: 0 BARKOD, 1
    // ADI, 2 FIYAT, 3 KDV, 4 to 7 IND1 to IND4, 8 KAMPANYA. The stock number always falls in
    // 10001..10360, so the row exists.
    auto stockRow = [&](int stokno) {
        QSqlQuery q = Exec(QStringLiteral("SELECT BARKOD, ADI, FIYAT, KDV, IND1, IND2, IND3, IND4, KAMPANYA"
                                          " FROM stok WHERE STOKNO = ?"), {stokno});
        q.next();
        return q;
    };

    // Baskets: a few lines for the dealer and for some of the representatives' customers.
    for (int carino : {1001, 1005, 1006, 1008}) {
        // The dealer gets four lines. Customers 1005 and 1008 belong to representative 2 and 1006
        // to representative 3. Each line has a quantity of 1 to 6 and is dated up to four days
        // back.
        const int lines = carino == 1001 ? 4 : 2;
        for (int l = 0; l < lines; ++l) {
            const int stokno = 10001 + rng.Below(stockCount);
            QSqlQuery s = stockRow(stokno);
            Exec(QStringLiteral("INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, KDV, FIYAT, IND1, IND2,"
                                " IND3, IND4, VERENID, K, SEC, TARIH) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {carino, stokno, s.value(0), s.value(1), double(1 + rng.Below(6)), s.value(3), s.value(2), s.value(4),
                  s.value(5), s.value(6), s.value(7), carino == 1001 ? 1 : 2, s.value(8), 1, double(today - rng.Below(5))});
        }
    }

    // Orders with their lines; delivered ones get an invoice.
    const char *const notes[] = {"Acil gönderim rica olunur.", "Faturayı şirket adına kesiniz.", "", "",
                                 "Kargo ile gönderilsin.", "Öğleden sonra teslim alınacak."};
    // One counter is shared by both order blocks, so invoice numbers follow creation order across
    // them.
    int invoiceNo = 1;
    // The invoice of a delivered order: its lines are the order's lines, each with its net amount;
    // returns the invoice's total.
    auto addInvoice = [&](int carino, int orderNo, int date) {
        // The header is inserted with zero totals because its row id is needed for the lines. The
        // totals are filled in after the lines are summed. The invoice is dated two days after the
        // order and due 60 days after that. The number is "TLV2024" plus the counter padded to six
        // digits, for example TLV2024000001.
        Exec(QStringLiteral("INSERT INTO fatura (CARINO, SIPARISNO, BELGENO, TARIH, VADE, ARATOPLAM, KDVTUTAR,"
                            " TOPLAM) VALUES (?,?,?,?,?,0,0,0)"),
             {carino, orderNo, QStringLiteral("TLV2024%1").arg(invoiceNo++, 6, 10, QChar(u'0')), double(date + 2),
              double(date + 62)});
        const int faturaNo = Scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
        LineAmounts sum;
        // Column 4 onward comes from LineColumnsSql, and LineAt reads the amounts from there. The
        // insert takes columns 4, 5 and 6 as MIKTAR, FIYAT and KDV, so it depends on the order of
        // those columns.
        for (QSqlQuery q = Exec(QStringLiteral("SELECT ss.STOKNO, ss.BARKOD, ss.STOKADI, ss.IND1, ") + LineColumnsSql() +
                                QStringLiteral(" FROM siparis_satir ss WHERE ss.SIPARISNO = ? ORDER BY ss.SIRANO"),
                                {orderNo});
             q.next();) {
            const LineAmounts line = LineAt(q, 4);
            sum += line;
            Exec(QStringLiteral("INSERT INTO fatura_satir (FATURANO, STOKNO, BARKOD, STOKADI, MIKTAR, FIYAT, KDV,"
                                " IND1, TUTAR) VALUES (?,?,?,?,?,?,?,?,?)"),
                 {faturaNo, q.value(0), q.value(1), q.value(2), q.value(4), q.value(5), q.value(6), q.value(3),
                  line.Net});
        }
        Exec(QStringLiteral("UPDATE fatura SET ARATOPLAM = ?, KDVTUTAR = ?, TOPLAM = ? WHERE SIRANO = ?"),
             {sum.Net, sum.Vat, Money(sum.Net + sum.Vat), faturaNo});
        // The caller uses the same rounded total as the header, so a payment of this amount
        // exactly settles the invoice.
        return Money(sum.Net + sum.Vat);
    };
    // Only the first 16 customers get recent orders. The dealer gets 8 and the others 2 to 5 each,
    // dated within the last 150 days.
    for (int c = 0; c < 16; ++c) {
        const int carino = 1001 + c;
        const int orders = carino == 1001 ? 8 : 2 + rng.Below(4);
        for (int o = 0; o < orders; ++o) {
            const int date = today - rng.Below(150);
            const int state = rng.Below(6);
            // The order time is 0.35 of a day (08:24) plus up to 599 minutes, so orders fall
            // between 08:24 and 18:23.
            Exec(QStringLiteral("INSERT INTO siparis (CARINO, TARIH, DURUM, TESLIM, KARGO, KARGOYENI, ACIKLAMA,"
                                " BIZIMMESAJ, SATICINOTU, VERENID) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                 {carino, double(date) + rng.Below(600) / 1440.0 + 0.35, state, 1 + rng.Below(3), 1 + rng.Below(3),
                  1 + rng.Below(6), QString::fromUtf8(rng.Pick(notes)),
                  state >= 4 ? QStringLiteral("Siparişiniz hazırlandı.") : QString(),
                  rng.Chance(20) ? QStringLiteral("Müşteri ile görüşüldü.") : QString(), 1});
            // The new order's number is read back so its lines can reference it.
            const int orderNo = Scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
            const int lines = 1 + rng.Below(5);
            for (int l = 0; l < lines; ++l) {
                const int stokno = 10001 + rng.Below(stockCount);
                QSqlQuery s = stockRow(stokno);
                const double qty = double(1 + rng.Below(10));
                // A state-5 line is fully delivered. A state-3 line is half delivered, rounded
                // down, so 7 ordered gives 3. All other states get 0.
                const double delivered = state == 5 ? qty : state == 3 ? std::floor(qty / 2) : 0.0;
                Exec(QStringLiteral("INSERT INTO siparis_satir (SIPARISNO, STOKNO, BARKOD, STOKADI, MIKTAR, GELEN,"
                                    " FIYAT, KDV, IND1, IND2, IND3, IND4) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                     {orderNo, stokno, s.value(0), s.value(1), qty, delivered, s.value(2), s.value(3), s.value(4),
                      s.value(5), s.value(6), s.value(7)});
            }
            if (state == 5)
                addInvoice(carino, orderNo, date);
        }
        // Collections: cash, cheque and card payments (card ones through the virtual POS).
        const char *const kinds[] = {"Nakit", "Çek", "Kredi Kartı", "Havale"};
        // Each of the 16 customers gets 1 to 4 payments. BELGENO is THS followed by carino*10 + k,
        // and k stays below 10, so customer 1003's second payment is THS10031. Card payments carry
        // a virtual POS number of 700000 + carino*10 + k, which is 710031 for that same payment.
        const int collections = 1 + rng.Below(4);
        for (int k = 0; k < collections; ++k) {
            const int kind = rng.Below(4);
            Exec(QStringLiteral("INSERT INTO tahsilat (CARINO, BELGENO, TARIH, TUR, TUTAR, ACIKLAMA, SANALPOS)"
                                " VALUES (?,?,?,?,?,?,?)"),
                 {carino, QStringLiteral("THS%1").arg(carino * 10 + k), double(today - rng.Below(120)),
                  QString::fromUtf8(kinds[kind]), Money(rng.Between(1500, 40000)),
                  kind == 2 ? QStringLiteral("Sanal pos tahsilatı") : QStringLiteral("Cari tahsilat"),
                  kind == 2 ? 700000 + carino * 10 + k : 0});
        }
    }

    // Every customer has bought every stock before: older delivered, invoiced and paid orders of
    // 30 lines each, so the order lines of any stock ("Siparişleri Göster") have a history.
    std::vector<int> customers;
    // These rows cover all 40 customers, not just the 16 that got recent orders.
    for (QSqlQuery q = Exec(QStringLiteral("SELECT CARINO FROM cari ORDER BY CARINO")); q.next();)
        customers.push_back(q.value(0).toInt());
    for (const int carino : customers) {
        // 360 / 30 gives 12 orders. Order o covers stocks 10001 + 30o to 10030 + 30o, so together
        // they cover every stock once per customer.
        for (int o = 0; o < stockCount / 30; ++o) {
            // Order o sits at least 200 + 30o days back, minus up to 19 more days. For customer
            // 1001 at o=0, 7007 % 20 = 7, so the order is dated today − 207.
            const int date = today - 200 - o * 30 - (carino * 7 + o * 3) % 20;
            Exec(QStringLiteral("INSERT INTO siparis (CARINO, TARIH, DURUM, TESLIM, KARGO, KARGOYENI, ACIKLAMA,"
                                " BIZIMMESAJ, SATICINOTU, VERENID) VALUES (?,?,5,1,1,1,'',?,'',1)"),
                 {carino, double(date) + 0.45, QStringLiteral("Siparişiniz hazırlandı.")});
            const int orderNo = Scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
            // The lines are copied straight from stok. The ordered and delivered quantities are
            // both 1 + (STOKNO + carino) % 10, so every line is fully delivered before addInvoice
            // reads it.
            Exec(QStringLiteral("INSERT INTO siparis_satir (SIPARISNO, STOKNO, BARKOD, STOKADI, MIKTAR, GELEN, FIYAT,"
                                " KDV, IND1, IND2, IND3, IND4) SELECT ?, STOKNO, BARKOD, ADI, 1 + (STOKNO + ?) % 10,"
                                " 1 + (STOKNO + ?) % 10, FIYAT, KDV, IND1, IND2, IND3, IND4 FROM stok"
                                " WHERE STOKNO BETWEEN ? AND ?"),
                 {orderNo, carino, carino, 10001 + o * 30, 10030 + o * 30});
            const double total = addInvoice(carino, orderNo, date);
            // Paid a month later, so the account does not pile up.
            Exec(QStringLiteral("INSERT INTO tahsilat (CARINO, BELGENO, TARIH, TUR, TUTAR, ACIKLAMA, SANALPOS)"
                                " VALUES (?,?,?,'Havale',?,'Cari tahsilat',0)"),
                 {carino, QStringLiteral("THG%1").arg(carino * 100 + o), double(date + 32), total});
        }
    }

    // Announcements; the first two are also opening adverts.
    const char *const announcements[][2] = {
        {"Kampanyalı ürünlerde %15'e varan indirim", "#KAMPANYA#"},
        {"Yeni gelen ürünlerimizi inceleyin", "#YENİ#"},
        {"Fren balatalarında yeni sezon stokları geldi", "FREN BALATASI"},
        {"Triger setlerinde stoklar yenilendi", "TRİGER SETİ"},
    };
    // Each announcement's number and ordering value are both i + 1. The last field is 1 only for
    // the first two announcements.
    for (int i = 0; i < 4; ++i)
        Exec(QStringLiteral("INSERT INTO duyuru VALUES (?,?,?,?,?)"),
             {i + 1, i + 1, QString::fromUtf8(announcements[i][0]), QString::fromUtf8(announcements[i][1]), i < 2 ? 1 : 0});

    // The HABER setting holds HTML markup shown as the welcome text.
    Exec(QStringLiteral("INSERT INTO ayar VALUES (?,?)"),
         {QStringLiteral("HABER"),
          QStringLiteral("<b>Tolvar Otomotiv B2B</b> sistemine hoş geldiniz. "
                         "<font color=\"#c00000\">Kampanyalı ürünlerde %15'e varan indirim!</font> "
                         "Saat 16:00'ya kadar verilen siparişler aynı gün kargoda.")});
}

}  // namespace standin
