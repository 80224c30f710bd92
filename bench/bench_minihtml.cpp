// Parse time of the HTML subset against document size (should grow linearly).
#include "MiniHTML.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString NewsDocument(int Bytes)
{
    const QString piece = QStringLiteral(
        "<font color=#C00000 size=+1><b>DUYURU</b></font> Fren balatası ve disklerde "
        "<a href=\"https://tolvar.example/kampanya?id=42&amp;k=fren\">%20 indirim</a> &raquo; "
        "<img src=logo.png width=24 height=16 hspace=4 /> <i>Stoklarla sınırlıdır</i>&nbsp;&euro; "
        "<sup>1</sup><sub>2</sub> <small>Şartlar</small> &amp; <big>koşullar</big> &#65; "
        "<!-- yorum --> <span dir=rtl>Arapça</span><dur/> &unknown; &lt;yeni&gt; ");
    // Repeats piece Bytes / size + 1 times, so the UTF-8 size is at least Bytes and exceeds it by
    // less than one piece. The piece mixes tags, entities, a comment and unknown names, so every
    // size parses the same mix.
    return piece.repeated(Bytes / int(piece.toUtf8().size()) + 1);
}

// A document that would be quadratic with a naive search for ";" after each "&".
QString Ampersands(int Bytes)
{
    // All characters are ASCII, so the UTF-8 size equals Bytes exactly. For example, 100 KiB gives
    // 102399 ampersands followed by one semicolon.
    return QString(Bytes - 1, u'&') + u';';
}

double MedianMilliseconds(const QString &Text, int Runs)
{
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        TMiniHTML document(Text);
        // Reads the parsed document, so the construction still counts as used.
        if (!document.IsValid() && document.ChildCount() < 0)
            std::puts("");
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // Run counts of 41 and 21 are odd, so this index is the exact middle time.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%-12s %12s %12s %14s\n", "document", "UTF-8 bytes", "median ms", "ms per 100 KB");
    for (const int kb : {25, 50, 100, 200, 400}) {
        const QString text = NewsDocument(kb * 1024);
        const double ms = MedianMilliseconds(text, 41);
        // The last column scales to 100 KiB of input. It stays flat across sizes when parse time
        // grows linearly.
        std::printf("%-12s %12lld %12.3f %14.3f\n", "news", static_cast<long long>(text.toUtf8().size()), ms,
                    ms * 100.0 * 1024 / double(text.toUtf8().size()));
    }
    for (const int kb : {100, 400}) {
        const QString text = Ampersands(kb * 1024);
        const double ms = MedianMilliseconds(text, 21);
        std::printf("%-12s %12lld %12.3f %14.3f\n", "ampersands", static_cast<long long>(text.toUtf8().size()), ms,
                    ms * 100.0 * 1024 / double(text.toUtf8().size()));
    }
    return 0;
}
