// Start-up: from the process start of the release client to its login window mapped on an X
// server, and the client's resident memory at that moment.
//
// Starts Xvfb (1366 x 768, display TOLVAR_DISPLAY_BASE + 7, or :207) unless --display :N names
// a running server, watches the root window for windows being mapped, then starts tolvar-b2b
// (fork and exec) as often as asked (--runs N, 9 by default) with a fresh home directory each
// time (--client PATH starts another build of the client, to compare). The first top-level window the client maps is its login window; its VmRSS is read from
// /proc at once. Then the middle of the window is read back from the X server until it shows the
// window's own drawing (neither the screen behind it nor a plain colour): the login window drawn.
// The client is ended after that. Prints each run and the medians.
//
// Build in Release without sanitizers:
//   cmake -B build/rel -DCMAKE_BUILD_TYPE=Release -DTOLVAR_BUILD_BENCH=ON
//   cmake --build build/rel --target bench_startup tolvar-b2b && build/rel/bench/bench_startup
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

long StatusKiB(pid_t pid, const char *key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

pid_t Spawn(const std::vector<QByteArray> &args, const std::vector<QByteArray> &env)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    for (const QByteArray &e : env)
        ::putenv(const_cast<char *>(e.constData()));
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

void End(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The next MapNotify of a top-level window (a child of the root) within timeoutMs, or 0.
xcb_window_t NextMapped(xcb_connection_t *c, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e);
            const xcb_window_t w = mapped && !m->override_redirect ? m->window : 0;
            std::free(e);
            if (w)
                return w;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(c))
            return 0;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&p, 1, int(left));
    }
}

// A rectangle of the screen with its corner at (x, y), as the X server shows it; empty on error.
QByteArray Pixels(xcb_connection_t *c, xcb_window_t root, int x, int y, int width, int height)
{
    xcb_get_image_reply_t *r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), uint16_t(width), uint16_t(height), ~0u),
        nullptr);
    if (!r)
        return {};
    const QByteArray bytes(reinterpret_cast<const char *>(xcb_get_image_data(r)), xcb_get_image_data_length(r));
    std::free(r);
    return bytes;
}

bool Uniform(const QByteArray &pixels)
{
    for (qsizetype i = 4; i + 4 <= pixels.size(); i += 4)
        if (std::memcmp(pixels.constData() + i, pixels.constData(), 4) != 0)
            return false;
    return true;
}

// Waits until the middle of the mapped top-level window w shows the window's own drawing: neither
// what the screen showed there before the client started (empty) nor one plain colour (a window
// background). True when it did within timeoutMs.
bool WaitDrawn(xcb_connection_t *c, const xcb_screen_t *screen, const QByteArray &emptyScreen, xcb_window_t w,
               int timeoutMs)
{
    constexpr int Side = 32;
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g)
        return false;
    const int x = g->x + g->width / 2 - Side / 2, y = g->y + g->height / 2 - Side / 2;
    std::free(g);
    const qsizetype rowBytes = emptyScreen.size() / screen->height_in_pixels;
    const int bytesPerPixel = int(rowBytes / screen->width_in_pixels);
    QByteArray empty;
    for (int row = y; row < y + Side; ++row)
        empty += emptyScreen.mid(row * rowBytes + qsizetype(x) * bytesPerPixel, Side * bytesPerPixel);
    const xcb_window_t root = screen->root;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        const QByteArray now = Pixels(c, root, x, y, Side, Side);
        if (!now.isEmpty() && now != empty && !Uniform(now))
            return true;
        ::usleep(250);
    }
    return false;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int runs = 9;
    QByteArray display;
    QByteArray client = TOLVAR_APP_BIN_PATH;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--display"))
            display = args[i + 1].toLatin1();
        else if (args[i] == QLatin1String("--client"))
            client = args[i + 1].toLocal8Bit();
    }
    pid_t xvfb = 0;
    if (display.isEmpty()) {
        display = ":" + QByteArray::number(qEnvironmentVariableIntValue("TOLVAR_DISPLAY_BASE") + 7);
        if (display == ":7")
            display = ":207";
        xvfb = Spawn({"/usr/bin/Xvfb", display, "-screen", "0", "1366x768x24", "-nolisten", "tcp"}, {});
    }
    xcb_connection_t *c = nullptr;
    for (int i = 0; i < 100; ++i) {
        c = xcb_connect(display.constData(), nullptr);
        if (!xcb_connection_has_error(c))
            break;
        xcb_disconnect(c);
        c = nullptr;
        ::usleep(50000);
    }
    if (!c) {
        std::fprintf(stderr, "no X server on %s\n", display.constData());
        if (xvfb)
            End(xvfb);
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;
    // The screen without any window of the client.
    const QByteArray emptyScreen = Pixels(c, root, 0, 0, screen->width_in_pixels, screen->height_in_pixels);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::printf("client %s on display %s\n", client.constData(), display.constData());
    std::vector<double> seconds, drawnSeconds, mb;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        const auto t0 = Clock::now();
        const pid_t pid = Spawn({client},
                                {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "HOME=" + home.path().toLocal8Bit(),
                                 "XDG_CONFIG_HOME=" + home.path().toLocal8Bit() + "/.config"});
        const xcb_window_t w = NextMapped(c, 30000);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        const long rss = StatusKiB(pid, "VmRSS:");
        const bool drawn = w && WaitDrawn(c, screen, emptyScreen, w, 30000);
        const double d = std::chrono::duration<double>(Clock::now() - t0).count();
        End(pid);
        if (!w || !drawn) {
            std::fprintf(stderr, "run %d: no window %s within 30 s\n", run + 1, w ? "drawn" : "mapped");
            continue;
        }
        seconds.push_back(s);
        drawnSeconds.push_back(d);
        mb.push_back(double(rss) / 1024.0);
        std::printf("run %d: login window mapped after %.3f s (drawn after %.3f s), resident %.1f MB\n", run + 1, s, d,
                    mb.back());
        NextMapped(c, 200);  // whatever else the ended client had asked for
    }
    std::printf("median of %zu runs: %.3f s (drawn %.3f s), %.1f MB (targets: 0.1 s, 70 MB)\n", seconds.size(),
                Median(seconds), Median(drawnSeconds), Median(mb));
    xcb_disconnect(c);
    if (xvfb)
        End(xvfb);
    return seconds.empty() ? 1 : 0;
}
