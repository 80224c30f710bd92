// CPU cost of an animated banner that a hostile server sends: a GIF of 20,000 frames on a large
// screen, each frame asking to be shown for 10 ms (0 ms Qt already shows for 100 ms), in the
// header's 409 x 100 place.
//   bench_banner [seconds] [screen width] [screen height]
//
// Reference: the banner as a QMovie on the label (how the header showed it before): the movie
// decodes every frame on the window's thread as it plays. Ours: the frames are decoded once, on a
// worker, within the bounds of picturedecode.h, and the label only shows prepared frames at their
// paced delays. Both play for the same seconds; the process's CPU over that span is reported as
// a share of one core, and ours also reports the one-off decoding on its worker.
#include "picturedecode.h"
#include "testgif.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QMovie>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <thread>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for seconds; the share of one core the process used meanwhile.
double CoreShare(double seconds)
{
    const double cpu = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (CpuSeconds() - cpu) / (double(wall.elapsed()) / 1000);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    const QSize screen(argc > 2 ? std::atoi(argv[2]) : 2000, argc > 3 ? std::atoi(argv[3]) : 2000);
    const int delayCs = argc > 4 ? std::atoi(argv[4]) : 2;
    const QByteArray gif = testsupport::ManyFrameGif(screen, 20000, delayCs);
    std::printf("GIF: %lld bytes, 20000 frames of %d x %d, delay %d ms; %.0f s each\n", qlonglong(gif.size()),
                screen.width(), screen.height(), delayCs * 10, seconds);

    QLabel label;
    label.resize(409, 100);
    label.show();
    {
        QBuffer buffer;
        buffer.setData(gif);
        buffer.open(QIODevice::ReadOnly);
        QMovie movie(&buffer, "gif");
        movie.setScaledSize(QSize(409, 100));
        label.setMovie(&movie);
        int frames = 0;
        QObject::connect(&movie, &QMovie::frameChanged, [&frames] { ++frames; });
        movie.start();
        const double share = CoreShare(seconds);
        std::printf("QMovie on the label:      %5.1f %% of a core, %.0f frames a second\n", 100 * share, frames / seconds);
        movie.stop();
        label.setMovie(nullptr);
    }
    {
        TAnimation animation;
        const double cpu = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        std::thread worker([&] { animation = DecodeAnimation(gif, [](QSize) { return QSize(409, 100); }); });
        worker.join();
        std::printf("decoding on a worker:     %5.2f s CPU once (%lld ms), %d frames kept\n", CpuSeconds() - cpu,
                    qlonglong(wall.elapsed()), int(animation.Frames.size()));
        TAnimationPlayer player(std::move(animation), &label);
        int frames = 0, last = -1;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (player.CurrentFrame() != last)
                ++frames;
            last = player.CurrentFrame();
        });
        sampler.start(10);   // frames last 20 ms at least: none is missed
        player.Start();
        const double share = CoreShare(seconds);
        std::printf("TAnimationPlayer:         %5.1f %% of a core (a 10 ms sampler included), %.0f frames a second\n", 100 * share,
                    frames / seconds);
    }
    return 0;
}
