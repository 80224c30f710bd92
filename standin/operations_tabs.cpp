// The main window's promotion tabs and opening adverts: new stocks, campaign stocks, the
// announcements and the adverts among them. Announcement pictures are drawn here from their
// titles and travel as JPEG written in hexadecimal text, two digits per byte.
#include "database.h"
#include "operations.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSqlRecord>

namespace standin {

namespace {

// A banner with the announcement's title; nothing for an announcement without a title.
QByteArray DrawAnnouncement(int sirano, const QString &title)
{
    if (title.isEmpty())
        return {};
    QImage image(600, 400, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor tones[] = {QColor(192, 32, 40), QColor(24, 96, 168), QColor(32, 128, 72), QColor(208, 120, 16)};
    const QColor tone = tones[qAbs(sirano) % 4];
    QLinearGradient g(0, 0, 600, 400);
    g.setColorAt(0, tone.lighter(130));
    g.setColorAt(1, tone.darker(160));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(480, 80), 160, 160);
    p.drawEllipse(QPointF(90, 360), 120, 120);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(40, 60, 520, 280), Qt::AlignCenter | Qt::TextWordWrap, title);
    font.setPixelSize(16);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(40, 340, 520, 40), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Tolvar Otomotiv"));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

RecordOut Announcement(const QSqlQuery &q)
{
    const int sirano = q.value(0).toInt();
    const QString title = q.value(1).toString();
    return RecordOut("mobilstokunit", "TAcilisEkran")
        .Int("FSiraNo", sirano)
        .Str("FResim", QString::fromLatin1(DrawAnnouncement(sirano, title).toHex().toUpper()))
        .Str("FBaslik", title)
        .Str("FArama", q.value(2).toString());
}

const QString kAnnouncementSelect = QStringLiteral("SELECT SIRANO, BASLIK, ARAMA FROM duyuru");
const QString kAnnouncementOrder = QStringLiteral(" ORDER BY SIRA, SIRANO");

}  // namespace

void RegisterTabOperations(Registry &r, Database &db)
{
    // The stocks marked new, and those on campaign with their list price as ESKIFIYAT.
    r.Add("YenilerVer2", [&db](int) {
        Table t = StockColumns();
        QSqlQuery q = db.Exec(StockPacketSelect() + QStringLiteral(" WHERE YENI = 1 ORDER BY BARKOD"));
        t.Rows(q);
        return t;
    });
    r.Add("KampanyaliVer2", [&db](int, int) {
        Table t = StockColumns();
        t.Column(QStringLiteral("ESKIFIYAT"), Col::Float);
        QSqlQuery q = db.Exec(StockPacketSelect() + QStringLiteral(" WHERE KAMPANYA = 1 ORDER BY BARKOD"));
        constexpr int listPrice = 26;   // FIYAT of the stock, before the campaign
        const int n = q.record().count();
        std::vector<QVariant> cells(size_t(n) + 1);
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                cells[size_t(i)] = q.isNull(i) ? QVariant() : q.value(i);
            cells[size_t(n)] = cells[listPrice];
            t.Row(cells);
        }
        return t;
    });

    // Every announcement, in their order.
    r.Add("AcilisEkranlarVer2", [&db]() {
        std::vector<RecordOut> items;
        QSqlQuery q = db.Exec(kAnnouncementSelect + kAnnouncementOrder);
        while (q.next())
            items.push_back(Announcement(q));
        return RecordOut("mobilstokunit", "TAcilisEkranlariki").Array("FEkranlar", std::move(items));
    });
    // The number of opening adverts (the start-up counters may have registered it already).
    if (!r.Has(u"AcilisReklamAdet"))
        r.Add("AcilisReklamAdet", [&db]() {
            return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM duyuru WHERE REKLAM = 1")).toInt();
        });
    // The opening advert at a 0-based index among the adverts; a null record past the end.
    r.Add("AcilisREklamVer", [&db](int sira) {
        QSqlQuery q = db.Exec(kAnnouncementSelect + QStringLiteral(" WHERE REKLAM = 1") + kAnnouncementOrder
                                  + QStringLiteral(" LIMIT 1 OFFSET ?"),
                              {sira});
        return sira >= 0 && q.next() ? Announcement(q) : RecordOut();
    });
}

}  // namespace standin
