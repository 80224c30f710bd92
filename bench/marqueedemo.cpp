// Demo of the news line: HTML with colours, links and a picture scrolling along the bottom of
// a window.
//   marqueedemo [--screenshot FILE] [--after MILLISECONDS] [--rtl] [--vertical]
#include "TickerMarquee.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// A small badge drawn here: a gear on a red disc.
QImage Badge()
{
    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 30, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 26, 26));
    p.setBrush(Qt::white);
    p.translate(14, 14);
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-2, -10, 4, 5));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 6.5, 6.5);
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(QPointF(0, 0), 2.5, 2.5);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({QStringLiteral("screenshot"), QStringLiteral("Save a picture of the window and quit."), QStringLiteral("file")});
    options.addOption({QStringLiteral("after"), QStringLiteral("Milliseconds before the picture."), QStringLiteral("ms"), QStringLiteral("2500")});
    options.addOption({QStringLiteral("rtl"), QStringLiteral("Right to left.")});
    options.addOption({QStringLiteral("vertical"), QStringLiteral("Scroll upwards.")});
    options.process(app);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvar Otomotiv B2B - kayan yazı"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("  Tolvar Otomotiv B2B  -  Haberler"));
    title->setFixedHeight(36);
    title->setStyleSheet(QStringLiteral("background:#1F3A5F; color:white; font-size:16px; font-weight:bold;"));
    layout->addWidget(title);
    layout->addStretch();

    auto *news = new TTickerMarquee;
    news->setFixedHeight(options.isSet(QStringLiteral("vertical")) ? 120 : 40);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    news->setFont(font);
    news->SetColor(QColor(255, 250, 235));
    news->SetSpacing(5);
    if (options.isSet(QStringLiteral("rtl")))
        news->setLayoutDirection(Qt::RightToLeft);
    if (options.isSet(QStringLiteral("vertical")))
        news->SetOrientation(moVertical);
    const QImage badge = Badge();
    news->SetOnImage([badge](TTickerMarquee *, const QString &URI, QImage &Image) {
        if (URI == u"rozet")
            Image = badge;
    });
    news->SetOnLink([](TTickerMarquee *, const QString &Link) {
        std::printf("Bağlantı: %s\n", qPrintable(Link));
        std::fflush(stdout);
    });
    layout->addWidget(news);

    news->SetActive(false);
    news->Items()->Clear();
    TMarqueeItem *item = news->Items()->Add();
    item->SetText(QStringLiteral(
        "<img src=rozet hspace=6 /><font color=#C00000><b>DUYURU</b></font> Fren balatası ve disklerde "
        "<a href=\"https://tolvar.example/kampanya\"><u>%20 indirim</u></a> &raquo; "
        "<font bgcolor=#FFE08A> Yeni gelenler </font> <i>stoklarla sınırlıdır</i> &bull; "
        "<font color=navy>Siparişleriniz 16:00'ya kadar aynı gün kargoda</font><sup>*</sup>"));
    news->Items()->GetItems(0)->SetStyle(msHTML);
    news->SetActive(true);

    window.resize(960, 240);
    window.show();

    if (options.isSet(QStringLiteral("screenshot"))) {
        const QString file = options.value(QStringLiteral("screenshot"));
        QTimer::singleShot(options.value(QStringLiteral("after")).toInt(), [&window, file] {
            const bool saved = window.grab().save(file);
            std::printf("%s %s\n", saved ? "Kaydedildi:" : "Kaydedilemedi:", qPrintable(file));
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
