// CPU cost and step lateness of a scrolling news line: 1920 x 40 pixels, Interval 10 ms,
// Step 1 pixel. Run it on a real display (e.g. under xvfb-run) to include presenting.
//   bench_marquee [seconds]
//
// Every step is due a whole number of intervals after the first: the benchmark checks that
// and measures each step's start against its due time. A step the marquee left out (because
// its thread could not run for longer than an interval) counts as late until the next step
// started, so "all due" covers every due time of the run, run or left out.
//
// Beside the marquee a bare thread sleeps to the same beat (absolute deadlines, no timer
// slack) and does nothing else: its lateness over the same seconds is what the machine itself
// allows, and its CPU is not counted in the process's.
#include "TickerMarquee.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QScreen>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

double CpuSeconds(int Who)
{
    rusage usage{};
    getrusage(Who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct TThreadUse {
    double CpuSeconds = 0;
    qint64 Switches = 0; // voluntary context switches: the times the thread went to sleep
};

// CPU seconds and context switches of each thread of the process, by thread name.
std::vector<std::pair<QString, TThreadUse>> ThreadUse()
{
    std::vector<std::pair<QString, TThreadUse>> out;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (open < 0 || close < 0 || fields.size() < 13)
            continue;
        TThreadUse use;
        use.CpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / tick;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:"))
                    use.Switches = line.mid(24).trimmed().toLongLong();
        out.emplace_back(QString::fromUtf8(stat.mid(open + 1, close - open - 1)) + u'/' + task, use);
    }
    return out;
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

    struct TStep {
        qint64 Due, Started;
        quint32 Skipped;
    };
    std::vector<TStep> steps(size_t(seconds) * 200 + 1000);
    std::atomic<size_t> count{0};
    std::atomic<bool> recording{false};
    marquee.SetStepProbe([&](qint64 Due, qint64 Started, quint32 Skipped) {
        if (!recording)
            return;
        const size_t i = count++;
        if (i < steps.size())
            steps[i] = {Due, Started, Skipped};
    });
    // The bare thread: from the start of the recording to its end, one wake-up per interval.
    std::vector<qint64> bare;
    bare.reserve(size_t(seconds) * 100 + 100);
    std::atomic<bool> bareDone{false};
    double bareCpu = 0;
    std::thread reference([&] {
        ::pthread_setname_np(::pthread_self(), "reference");
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        while (!recording && !bareDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double cpu = CpuSeconds(RUSAGE_THREAD);
        const qint64 interval = qint64(marquee.Interval()) * 1000000;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        qint64 due = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
        while (recording && !bareDone) {
            due += interval;
            const timespec wake{time_t(due / 1000000000), long(due % 1000000000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
            clock_gettime(CLOCK_MONOTONIC, &now);
            bare.push_back((qint64(now.tv_sec) * 1000000000 + now.tv_nsec - due) / 1000);
        }
        bareCpu = CpuSeconds(RUSAGE_THREAD) - cpu;
    });

    marquee.SetActive(true);
    marquee.show();

    double cpuStart = 0;
    std::vector<std::pair<QString, TThreadUse>> threadsStart;
    QElapsedTimer wall;
    QTimer::singleShot(1000, [&] { // warm-up: first rendering, window mapping
        cpuStart = CpuSeconds(RUSAGE_SELF);
        threadsStart = ThreadUse();
        wall.start();
        recording = true;
    });
    QTimer::singleShot(1000 + seconds * 1000, [&] {
        recording = false;
        bareDone = true;
        reference.join();
        const double cpu = CpuSeconds(RUSAGE_SELF) - cpuStart - bareCpu;
        const double elapsed = wall.nsecsElapsed() / 1e9;
        const size_t n = std::min(count.load(), steps.size());
        const qint64 interval = qint64(marquee.Interval()) * 1000;

        // Lateness of the steps that ran, against their own due times; and of every due time of
        // the run, a left-out step being late until the next step started. The due times must
        // lie on the beat and the left-out counts must close the gaps between them.
        std::vector<qint64> ran, all;
        size_t skipped = 0, offBeat = 0;
        for (size_t i = 0; i < n; ++i) {
            const TStep &s = steps[i];
            ran.push_back(s.Started - s.Due);
            if (i > 0) {
                const qint64 gap = s.Due - steps[i - 1].Due;
                offBeat += gap != qint64(s.Skipped + 1) * interval;
                for (qint64 due = steps[i - 1].Due + interval; due < s.Due; due += interval) {
                    all.push_back(s.Started - due);
                    ++skipped;
                }
            }
            all.push_back(s.Started - s.Due);
        }
        const auto percentiles = [](std::vector<qint64> v) {
            std::sort(v.begin(), v.end());
            const auto pct = [&v](double p) { return v.empty() ? 0.0 : double(v[size_t(p * double(v.size() - 1))]) / 1000.0; };
            return QStringLiteral("p50 %1  p90 %2  p99 %3  max %4")
                .arg(pct(0.5), 0, 'f', 3)
                .arg(pct(0.9), 0, 'f', 3)
                .arg(pct(0.99), 0, 'f', 3)
                .arg(v.empty() ? 0.0 : double(v.back()) / 1000.0, 0, 'f', 3);
        };
        std::printf("platform %s, %dx%d, interval %u ms, step %u px\n", qPrintable(QGuiApplication::platformName()),
                    marquee.width(), marquee.height(), marquee.Interval(), unsigned(marquee.Step()));
        std::printf("wall %.2f s, steps %zu (%.1f per s), left out %zu, off the beat %zu\n", elapsed, n,
                    double(n) / elapsed, skipped, offBeat);
        std::printf("process CPU %.3f s = %.2f %% of one core\n", cpu, 100.0 * cpu / elapsed);
        for (const auto &[name, use] : ThreadUse()) {
            TThreadUse before;
            for (const auto &[earlier, at] : threadsStart)
                if (earlier == name)
                    before = at;
            if (use.Switches > before.Switches)
                std::printf("  thread %s: CPU %.2f %%, %.1f wake-ups a step\n", qPrintable(name),
                            100.0 * (use.CpuSeconds - before.CpuSeconds) / elapsed,
                            double(use.Switches - before.Switches) / double(std::max<size_t>(n, 1)));
        }
        std::printf("step lateness ms, steps run: %s\n", qPrintable(percentiles(ran)));
        std::printf("step lateness ms, all due:   %s\n", qPrintable(percentiles(all)));
        std::printf("bare thread lateness ms:     %s  (its CPU %.2f %%)\n", qPrintable(percentiles(bare)),
                    100.0 * bareCpu / elapsed);

        // What the window system shows must be the marquee's picture: stop, let the last
        // picture be presented, and compare the screen with it.
        marquee.SetActive(false);
        QTimer::singleShot(300, [&] {
            const QImage picture = marquee.Frame().convertToFormat(QImage::Format_RGB32);
            const QImage screen = marquee.screen()->grabWindow(marquee.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            qint64 differ = 0;
            for (int y = 0; y < std::min(picture.height(), screen.height()); ++y)
                for (int x = 0; x < std::min(picture.width(), screen.width()); ++x)
                    differ += picture.pixel(x, y) != screen.pixel(x, y);
            std::printf("screen %dx%d against the picture: %lld pixels differ\n", screen.width(), screen.height(),
                        static_cast<long long>(differ));
            QApplication::quit();
        });
    });
    const int result = app.exec();
    bareDone = true;
    if (reference.joinable())
        reference.join();
    return result;
}
