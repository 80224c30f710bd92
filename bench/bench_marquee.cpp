// CPU cost and step lateness of a scrolling news line: 1920 x 40 pixels, Interval 10 ms,
// Step 1 pixel. Run it on a real display (e.g. under xvfb-run) to include presenting.
//   bench_marquee [seconds]
#include "TickerMarquee.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString NewsText()
{
    return QStringLiteral(
        "<font color=#C00000><b>DUYURU:</b></font> Fren balatası ve disklerde <a href=\"https://tolvar.example/kampanya\">"
        "%20 indirim</a> &raquo; Yeni gelen ürünler için <a href=\"https://tolvar.example/yeni\">tıklayın</a> "
        "<i>Stoklarla sınırlıdır.</i> &bull; Siparişleriniz 16:00'ya kadar aynı gün kargoda &bull; "
        "<font color=navy>Bayi toplantısı 12 Mayıs'ta</font>");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;

    TTickerMarquee marquee;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    marquee.setFont(font);
    marquee.SetColor(Qt::white);
    marquee.resize(1920, 40);
    marquee.SetSpacing(5);
    marquee.SetInterval(10);
    marquee.SetStep(1);
    TMarqueeItem *item = marquee.Items()->Add();
    item->SetText(NewsText());
    marquee.Items()->GetItems(0)->SetStyle(msHTML);

    std::vector<qint64> lateness(size_t(seconds) * 200 + 1000);
    std::atomic<size_t> count{0};
    std::atomic<bool> recording{false};
    marquee.SetStepProbe([&](qint64 Late) {
        if (!recording)
            return;
        const size_t i = count++;
        if (i < lateness.size())
            lateness[i] = Late;
    });
    marquee.SetActive(true);
    marquee.show();

    double cpuStart = 0;
    QElapsedTimer wall;
    QTimer::singleShot(1000, [&] { // warm-up: first rendering, window mapping
        cpuStart = ProcessCpuSeconds();
        wall.start();
        recording = true;
    });
    QTimer::singleShot(1000 + seconds * 1000, [&] {
        recording = false;
        const double cpu = ProcessCpuSeconds() - cpuStart;
        const double elapsed = wall.nsecsElapsed() / 1e9;
        const size_t n = std::min(count.load(), lateness.size());
        std::vector<qint64> late(lateness.begin(), lateness.begin() + long(n));
        std::sort(late.begin(), late.end());
        const auto pct = [&late](double p) { return late.empty() ? 0.0 : late[size_t(p * double(late.size() - 1))] / 1000.0; };
        std::printf("platform %s, %dx%d, interval %u ms, step %u px\n", qPrintable(QGuiApplication::platformName()),
                    marquee.width(), marquee.height(), marquee.Interval(), unsigned(marquee.Step()));
        std::printf("wall %.2f s, steps %zu (%.1f per s)\n", elapsed, n, double(n) / elapsed);
        std::printf("process CPU %.3f s = %.2f %% of one core\n", cpu, 100.0 * cpu / elapsed);
        std::printf("step lateness ms: p50 %.3f  p90 %.3f  p99 %.3f  max %.3f\n", pct(0.5), pct(0.9), pct(0.99),
                    late.empty() ? 0.0 : late.back() / 1000.0);
        QApplication::quit();
    });
    return app.exec();
}
