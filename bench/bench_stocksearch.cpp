// Stock search: a search that answers 10,000 and 100,000 rows, through the stand-in server
// running as its own process (Release build, offscreen).
//
// Measured:
// - the call alone: server, transfer and decoding into a client dataset on this thread;
// - the answer's raw bytes: the same call with nothing decoded, against the stand-in (its search
//   and the transfer) and against a server in this process that answers the same bytes at once
//   (the raw transfer alone); the first less the second is the stand-in's own time;
// - the main window's search: from Enter in the search box to the stock grid holding the rows and
//   painted (background call and decoding included, up to the end of the last repaint of the
//   window once the rows are attached, with no repaint forced), the window's repaints after the
//   rows were attached, the longest time the user-interface thread went without handling events
//   while the search ran, and peak memory of that search;
// - the client's share of Enter-to-painted (the stand-in's own time taken out) beside its limit:
//   one 60 Hz frame plus the raw transfer of the answer.
// With --paints, every repaint of the window after the rows were attached is listed with the
// widgets it painted.
// With --memory, only the memory given back, in a fresh process: the resident size after a first
// 10,000-row search in the window, after a 100,000-row search, after three more 10,000-row
// searches, and after 30 s idle; --keep-blocks keeps the dropped tables' column blocks for good,
// as the program did before they were released when idle.
// The stand-in keeps its search rows after the first search, which is made before measuring.
#include "../tests/platform/test_wire_server.h"
#include "baglantiu.h"
#include "clientdataset.h"
#include "database.h"
#include "dbxconnection.h"
#include "gridview.h"
#include "jsontext.h"
#include "main/Unit1.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "stock/stocktab.h"
#include "tabbadgestyle.h"
#include "tolvarconfig.h"
#include "wireframe.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWindow>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <time.h>
#include <vector>

namespace {

long StatusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The demo data plus `count` generated stocks named "BENCH PARCA n"; the first `tenThousand` of
// them also carry the word "ONBIN", so that "ONBIN" finds exactly those and "BENCH" all of them.
bool MakeDatabase(const QString &file, int count, int tenThousand)
{
    standin::Database db;
    db.Open(file, true);
    db.Begin();
    for (int i = 0; i < count; ++i) {
        const int stokno = 500001 + i;
        const double price = 10 + (i % 997) * 1.37;
        db.Exec(QStringLiteral("INSERT INTO stok VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {stokno, QStringLiteral("BN%1").arg(stokno),
                 QStringLiteral("BENCH PARCA %1 ÖN SAĞ FREN BALATASI").arg(i),
                 i < tenThousand ? QStringLiteral("ONBIN DİĞER %1").arg(i) : QStringLiteral("DİĞER %1").arg(i),
                 QStringLiteral("MARKA%1").arg(i % 40), QStringLiteral("MODEL %1").arg(i % 300),
                 QStringLiteral("FREN"), QStringLiteral("OZ%1").arg(i % 10), QStringLiteral("F%1").arg(i),
                 QStringLiteral("UR-%1").arg(i), QStringLiteral("%1 234 567").arg(1000 + i % 9000),
                 QStringLiteral("9%1").arg(i), QString(), QString(), QStringLiteral("OEM%1").arg(i),
                 QStringLiteral("ADET"), QStringLiteral("D%1").arg(i % 90), QStringLiteral("P%1").arg(i % 90), i % 6,
                 i % 2, i % 3 == 0 ? 1 : 0, i % 11 == 0 ? 1 : 0, i % 7 == 0 ? 1 : 0, price,
                 i % 7 == 0 ? price * 0.85 : 0.0, 20.0, double(5 * (i % 4)), i % 5 == 0 ? 5.0 : 0.0, 0.0, 0.0,
                 double(i % 250), double(i % 40), double(i % 60)});
    }
    db.Commit();
    return true;
}

// Forgets the peak resident size so far (Linux), so that the next reading is the peak from here.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// CPU time in ms of this thread or of the whole process (every thread).
double CpuMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The window's repaints: each is one sync of its backing store, started by an UpdateRequest (to
// the window or its platform window), timed from its start to its end, with the widgets it painted.
class TPaintWatch : public QObject {
public:
    struct TRepaint {
        double StartMs = 0;
        double EndMs = 0;
        double EndThreadCpuMs = 0;    // this thread's CPU time at its end
        double EndProcessCpuMs = 0;   // the process's
        bool RowsPainted = false;   // the stock grid's rows were among what it painted
        bool AfterAttach = false;   // the search's rows were attached when it started
        bool InParts = false;
        QStringList Widgets;
    };

    // Repaints that paint nothing inside one of `parts` are not listed (the header's animated
    // picture turns on its own clock).
    TPaintWatch(QWidget *window, QWidget *rows, QList<QWidget *> parts, std::function<bool()> attached)
        : FWindow(window), FRows(rows), FParts(std::move(parts)), FAttached(std::move(attached))
    {
        qApp->installEventFilter(this);
    }
    ~TPaintWatch() override { qApp->removeEventFilter(this); }

    void Start()
    {
        FClock.start();
        FRepaints.clear();
    }
    double NowMs() const { return FClock.nsecsElapsed() / 1e6; }
    const std::vector<TRepaint> &Repaints() const { return FRepaints; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::UpdateRequest && !FCurrent &&
            (o == FWindow || (FWindow->windowHandle() && o == FWindow->windowHandle()))) {
            TRepaint r;
            r.StartMs = NowMs();
            r.AfterAttach = FAttached();
            FCurrent = &r;
            o->event(e);
            FCurrent = nullptr;
            r.EndMs = NowMs();
            r.EndThreadCpuMs = CpuMs(CLOCK_THREAD_CPUTIME_ID);
            r.EndProcessCpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
            if (r.InParts)
                FRepaints.push_back(r);
            return true;
        }
        if (e->type() == QEvent::Paint && FCurrent) {
            if (o == FRows)
                FCurrent->RowsPainted = true;
            const auto *w = static_cast<QWidget *>(o);
            for (QWidget *part : FParts)
                FCurrent->InParts = FCurrent->InParts || w == part || part->isAncestorOf(w);
            const QRect box = static_cast<QPaintEvent *>(e)->region().boundingRect();
            FCurrent->Widgets << QStringLiteral("%1 %2 %3x%4")
                                     .arg(QString::fromLatin1(o->metaObject()->className()),
                                          w->objectName().isEmpty() ? QStringLiteral("-") : w->objectName())
                                     .arg(box.width())
                                     .arg(box.height());
        }
        return false;
    }

private:
    QWidget *FWindow;
    QWidget *FRows;
    QList<QWidget *> FParts;
    std::function<bool()> FAttached;
    QElapsedTimer FClock;
    std::vector<TRepaint> FRepaints;
    TRepaint *FCurrent = nullptr;
};

struct TSearchFigures {
    double Ms = 0;                // Enter to the end of the last repaint after the rows were attached
    double LongestStallMs = 0;
    long PeakKiB = 0;
    int Rows = 0;
    int Repaints = 0;             // repaints of the window after the rows were attached
    double RepaintMs = 0;         // their time together
    double UiCpuMs = 0;           // CPU time of the user-interface thread from Enter to painted
    double ProcessCpuMs = 0;      // CPU time of the whole client (every thread) from Enter to painted
    QString Widths;   // the stock grid's visible columns' widths, left to right
    std::vector<TPaintWatch::TRepaint> Trace;
};

// Enter in the main window's search box, then the event loop runs until the grid holds the rows
// and the window has had no repaint for 200 ms (3 s at most); a 1 ms timer notes the longest gap between two of
// its turns up to the last repaint.
TSearchFigures SearchInWindow(QApplication &app, TForm1 &form, const QString &word)
{
    TSearchFigures fig;
    form.araedit->setText(word);
    QElapsedTimer gap;
    double longest = 0;
    QTimer beat;
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        gap.restart();
    });
    TStockTab *tab = form.sstoklistesi;
    // The search's parts of the window: the page control with the grid and the search row.
    TPaintWatch watch(&form, tab->cxGrid1DBTableView1->TableView()->viewport(),
                      {form.sPageControl1, form.araedit->parentWidget()}, [tab] { return !tab->StockSearchRunning(); });
    // Whatever the window had still to paint is painted before Enter.
    app.processEvents();
    ResetPeak();
    const double uiCpu0 = CpuMs(CLOCK_THREAD_CPUTIME_ID), processCpu0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    watch.Start();
    gap.start();
    beat.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(form.araedit, &press);
    while (tab->StockSearchRunning())
        app.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    double lastLongest = longest;
    // Something repainting on and on (an animation) ends the wait after 3 s.
    const double settleFrom = watch.NowMs();
    while (watch.NowMs() - settleFrom < 3000) {
        const size_t before = watch.Repaints().size();
        const double quietFrom = watch.NowMs();
        while (watch.NowMs() - quietFrom < 200 && watch.Repaints().size() == before)
            app.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        if (watch.Repaints().size() == before)
            break;
        lastLongest = longest;   // stalls up to the last repaint count
    }
    beat.stop();
    for (const TPaintWatch::TRepaint &r : watch.Repaints()) {
        if (!r.AfterAttach)
            continue;
        ++fig.Repaints;
        fig.RepaintMs += r.EndMs - r.StartMs;
        fig.Ms = r.EndMs;
        fig.UiCpuMs = r.EndThreadCpuMs - uiCpu0;
        fig.ProcessCpuMs = r.EndProcessCpuMs - processCpu0;
        fig.Trace.push_back(r);
    }
    fig.LongestStallMs = lastLongest;
    fig.PeakKiB = StatusKiB("VmHWM:");
    fig.Rows = tab->cxGrid1DBTableView1->ShownRecordCount();
    QStringList widths;
    for (int c : tab->cxGrid1DBTableView1->VisibleColumns())
        widths << QString::number(tab->cxGrid1DBTableView1->ColumnWidth(c));
    fig.Widths = widths.join(u' ');
    return fig;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The stand-in's own time for a search and the raw transfer of its answer, in ms (medians of
// `calls`): the raw call against the stand-in, the same bytes from a server in this process, and
// the first less the second.
struct TServerTime {
    double RawCallMs = 0;
    double TransferMs = 0;
    double ServerMs() const { return std::max(0.0, RawCallMs - TransferMs); }
};

TServerTime MeasureServerTime(const QByteArray &request, int calls)
{
    TServerTime t;
    std::vector<double> raw, transfer;
    QByteArray answer;
    // Times the calls on con; the first answer's bytes are kept, and the local server's answers
    // must be of their size.
    const auto timeCalls = [&](TSQLConnection &con, std::vector<double> &ms) {
        con.Open();
        for (int i = 0; i < calls; ++i) {
            QElapsedTimer clock;
            clock.start();
            const wire::Payload bytes = con.DBXConnection()->Call(request);
            ms.push_back(clock.nsecsElapsed() / 1e6);
            if (answer.isEmpty())
                answer = bytes.ToByteArray();
            if (&ms == &transfer && bytes.Size() != answer.size())
                return false;
        }
        return true;
    };
    {
        TSQLConnection con;
        if (!timeCalls(con, raw))
            return {};
    }
    const testwire::Reply reply = testwire::Reply::Answer(answer);
    testwire::Server local(testwire::Calls([&](const wire::Request &) { return reply; }));
    TSQLConnection con;
    con.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    con.SetParam(QStringLiteral("Port"), QString::number(local.Port()));
    if (!timeCalls(con, transfer))
        return {};
    t.RawCallMs = Median(raw);
    t.TransferMs = Median(transfer);
    return t;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The search box's cursor does not blink: its repaints would be counted with the search's.
    QApplication::setCursorFlashTime(0);
    const bool memoryOnly = app.arguments().contains(QStringLiteral("--memory"));
    if (app.arguments().contains(QStringLiteral("--keep-blocks")))
        SetKeptTableIdleRelease(std::chrono::hours(24));
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    qputenv("TOLVAR_STANDIN_BIN", TOLVAR_STANDIN_BIN_PATH);

    QTemporaryDir dir;
    const QString dbFile = dir.filePath(QStringLiteral("bench.db"));
    QElapsedTimer t;
    t.start();
    MakeDatabase(dbFile, 100000, 10000);
    std::printf("database with 100,000 extra stocks          %9.1f ms\n", t.nsecsElapsed() / 1e6);

    StandinServer server;
    if (!server.Start({QStringLiteral("--db"), dbFile})) {
        std::printf("stand-in did not start: %s\n", qPrintable(server.LastError()));
        return 1;
    }
    server.ExportClientEnvironment();

    TSonucBilgisi login;
    login.SetCARINO(1001);
    for (const auto &[word, expected] : {std::pair{QStringLiteral("ONBIN"), 10000}, std::pair{QStringLiteral("BENCH"), 100000}}) {
        for (int round = 0; round < (memoryOnly ? 0 : 3); ++round) {
            TSQLConnection con;
            con.Open();
            TServerMethods1Client proxy(con.DBXConnection());
            t.restart();
            auto table = proxy.Tolvar(word, &login);
            const double ms = t.nsecsElapsed() / 1e6;
            std::printf("Tolvar \"%s\": %6d rows (want %6d)        %9.1f ms\n", qPrintable(word), table->RecordCount(),
                        expected, ms);
            if (round == 0) {
                JsonWriter w;
                wire::WriteTable(w, *table);
                const QByteArray json = w.Take();
                t.restart();
                JsonReader r(json);
                TClientDataSet decoded;
                wire::ReadTable(r, decoded);
                std::printf("  decoding its %6.1f MB packet alone           %9.1f ms\n", json.size() / 1e6, t.nsecsElapsed() / 1e6);
            }
        }
    }
    std::printf("peak resident memory so far                  %9ld KiB\n", StatusKiB("VmHWM:"));

    // The main window, logged in as the dealer without its login window.
    TForm1 form;
    form.sbilgi = std::make_unique<TSonucBilgisi>();
    form.sbilgi->SetCARINO(1001);
    form.sbilgi->SetSirano(1);
    form.bagc->SetParam(QStringLiteral("HostName"), ServerHost());
    form.bagc->SetParam(QStringLiteral("Port"), QString::number(ServerPort()));
    form.resize(1300, 800);
    form.show();
    app.processEvents();
    if (memoryOnly) {
        // The stand-in has not read its search rows yet: a first search outside the figures.
        {
            TSQLConnection con;
            con.Open();
            TServerMethods1Client proxy(con.DBXConnection());
            std::printf("stand-in warmed up with %d rows\n", proxy.Tolvar(QStringLiteral("ONBIN"), &login)->RecordCount());
        }
        ReleaseKeptTableMemory();
        long residentKiB[4] = {};
        int phase = 0;
        for (const auto &[word, times] : {std::pair{QStringLiteral("ONBIN"), 1}, std::pair{QStringLiteral("BENCH"), 1},
                                          std::pair{QStringLiteral("ONBIN"), 3}}) {
            for (int i = 0; i < times; ++i) {
                const TSearchFigures fig = SearchInWindow(app, form, word);
                std::printf("window search \"%s\": %6d rows\n", qPrintable(word), fig.Rows);
            }
            residentKiB[phase++] = StatusKiB("VmRSS:");
        }
        QEventLoop idle;
        QTimer::singleShot(30000, &idle, &QEventLoop::quit);
        idle.exec();
        residentKiB[3] = StatusKiB("VmRSS:");
        std::printf("resident after the first 10,000-row search      %7ld KiB\n", residentKiB[0]);
        std::printf("resident after the 100,000-row search           %7ld KiB\n", residentKiB[1]);
        std::printf("resident after three more 10,000-row searches   %7ld KiB\n", residentKiB[2]);
        std::printf("resident after 30 s idle                        %7ld KiB (%+.1f MB against the first)\n",
                    residentKiB[3], double(residentKiB[3] - residentKiB[0]) / 1024.0);
        server.Stop();
        return 0;
    }
    const bool tracePaints = app.arguments().contains(QStringLiteral("--paints"));
    constexpr double kFrameMs = 1000.0 / 60.0;
    for (const auto &[word, expected] : {std::pair{QStringLiteral("ONBIN"), 10000}, std::pair{QStringLiteral("BENCH"), 100000}}) {
        std::vector<double> enterToPainted, repaintMs, uiCpuMs, processCpuMs;
        TServerTime serverTime;
        for (int round = 0; round < 5; ++round) {
            // Each round starts from an empty list, as after "Temizle".
            form.SpeedButton1Click();
            app.processEvents();
            const TSearchFigures fig = SearchInWindow(app, form, word);
            std::printf("window search \"%s\": %6d rows (want %6d) %9.1f ms, %d repaint(s) after attaching (%.1f ms), "
                        "longest stall %5.1f ms, CPU %.1f ms (user-interface thread) %.1f ms (process), peak %7ld KiB\n",
                        qPrintable(word), fig.Rows, expected, fig.Ms, fig.Repaints, fig.RepaintMs, fig.LongestStallMs,
                        fig.UiCpuMs, fig.ProcessCpuMs, fig.PeakKiB);
            if (tracePaints)
                for (const TPaintWatch::TRepaint &r : fig.Trace)
                    std::printf("    repaint %.1f-%.1f ms%s: %s\n", r.StartMs, r.EndMs, r.RowsPainted ? " (rows)" : "",
                                qPrintable(r.Widgets.join(QStringLiteral(", "))));
            if (round == 0) {
                std::printf("  column widths %s\n", qPrintable(fig.Widths));
                // The window's own request, as the stand-in logged it, made again without decoding.
                const QList<StandinCall> calls = server.Calls(QStringLiteral("Tolvar"));
                if (calls.isEmpty())
                    return 1;
                const QJsonObject execute{{QStringLiteral("execute"),
                                           QJsonObject{{QStringLiteral("TServerMethods1.Tolvar"), calls.last().Inputs}}}};
                serverTime = MeasureServerTime(QJsonDocument(execute).toJson(QJsonDocument::Compact), 5);
                continue;   // the first round warms up the window's paths
            }
            enterToPainted.push_back(fig.Ms);
            repaintMs.push_back(fig.RepaintMs);
            uiCpuMs.push_back(fig.UiCpuMs);
            processCpuMs.push_back(fig.ProcessCpuMs);
        }
        const double painted = Median(enterToPainted);
        const double share = painted - serverTime.ServerMs();
        const double limit = kFrameMs + serverTime.TransferMs;
        std::printf("  \"%s\": Enter to painted %.1f ms (median of %zu), the stand-in's own time %.1f ms (raw call %.1f ms "
                    "less raw transfer %.1f ms)\n",
                    qPrintable(word), painted, enterToPainted.size(), serverTime.ServerMs(), serverTime.RawCallMs,
                    serverTime.TransferMs);
        std::printf("  \"%s\": client's share %.1f ms, limit %.1f ms (one 60 Hz frame %.1f ms + raw transfer %.1f ms): "
                    "%.2fx the limit; repaints after attaching %.1f ms\n",
                    qPrintable(word), share, limit, kFrameMs, serverTime.TransferMs, share / limit, Median(repaintMs));
        std::printf("  \"%s\": CPU time from Enter to painted: user-interface thread %.1f ms, the whole client %.1f ms\n",
                    qPrintable(word), Median(uiCpuMs), Median(processCpuMs));
    }
    std::printf("goal: client's share within 1.3x the limit at 10,000 rows; one repaint after attaching\n");
    server.Stop();
    return 0;
}
