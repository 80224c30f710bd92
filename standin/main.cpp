// tolvar-standin: the stand-in application server and web host of the Tolvar B2B client.
#include "standinserver.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connected socket pair: OnSignal only calls write, which may be called from a signal handler,
// and the notifier on end 0 then quits the event loop from ordinary code.
int gSignalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char **argv)
{
    // Pictures are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before this constructor, which loads the platform plugin.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tolvar-standin"));

    standin::Options options;
    QString message;
    bool helpOnly = false;
    if (!standin::ParseOptions(QGuiApplication::arguments(), options, message, helpOnly)) {
        std::fputs(message.toLocal8Bit().constData(), helpOnly ? stdout : stderr);
        // The help text goes to stdout with exit code 0; any other option error goes to stderr
        // with code 2.
        return helpOnly ? 0 : 2;
    }

    // SIGTERM and SIGINT end the event loop, so the server stops cleanly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) {
        std::perror("socketpair");
        return 1;
    }
    QSocketNotifier notifier(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(gSignalPipe[0], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts instead of letting them fail.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    standin::Server server(options);
    QString error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "tolvar-standin: %s\n", qPrintable(error));
        return 1;
    }
    // Flushed at once, so the banner can be read before exec blocks, even when stdout is a pipe.
    std::fputs(server.Banner().toUtf8().constData(), stdout);
    std::fflush(stdout);
    const int rc = QGuiApplication::exec();
    server.Stop();
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    return rc;
}
