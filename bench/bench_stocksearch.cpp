// Stock search: a search that answers 10,000 and 100,000 rows, through the stand-in server
// running as its own process (Release build, offscreen).
//
// Measured:
// - the call alone: server, transfer and decoding into a client dataset on this thread;
// - the main window's search: from Enter in the search box to the stock grid holding the rows and
//   painted (background call and decoding included), the longest time the user-interface thread
//   went without handling events while the search ran, and peak memory of that search.
// With --memory, only the memory given back, in a fresh process: the resident size after a first
// 10,000-row search in the window, after a 100,000-row search, after three more 10,000-row
// searches, and after 30 s idle; --keep-blocks keeps the dropped tables' column blocks for good,
// as the program did before they were released when idle.
// The stand-in keeps its search rows after the first search, which is made before measuring.
#include "baglantiu.h"
#include "clientdataset.h"
#include "database.h"
#include "gridview.h"
#include "jsontext.h"
#include "main/Unit1.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "stock/stocktab.h"
#include "tolvarconfig.h"
#include "wireframe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>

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

struct TSearchFigures {
    double Ms = 0;
    double LongestStallMs = 0;
    long PeakKiB = 0;
    int Rows = 0;
    QString Widths;   // the stock grid's visible columns' widths, left to right
};

// Enter in the main window's search box, then the event loop runs until the grid holds the rows;
// a 1 ms timer notes the longest gap between two of its turns.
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
    ResetPeak();
    QElapsedTimer t;
    t.start();
    gap.start();
    beat.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(form.araedit, &press);
    while (form.sstoklistesi->StockSearchRunning())
        app.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    form.sstoklistesi->cxGrid1DBTableView1->TableView()->viewport()->repaint();
    fig.Ms = t.nsecsElapsed() / 1e6;
    beat.stop();
    fig.LongestStallMs = std::max(longest, gap.nsecsElapsed() / 1e6);
    fig.PeakKiB = StatusKiB("VmHWM:");
    fig.Rows = form.sstoklistesi->cxGrid1DBTableView1->ShownRecordCount();
    QStringList widths;
    for (int c : form.sstoklistesi->cxGrid1DBTableView1->VisibleColumns())
        widths << QString::number(form.sstoklistesi->cxGrid1DBTableView1->ColumnWidth(c));
    fig.Widths = widths.join(u' ');
    return fig;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
    for (const auto &[word, expected] : {std::pair{QStringLiteral("ONBIN"), 10000}, std::pair{QStringLiteral("BENCH"), 100000}}) {
        for (int round = 0; round < 3; ++round) {
            // Each round starts from an empty list, as after "Temizle".
            form.SpeedButton1Click();
            app.processEvents();
            const TSearchFigures fig = SearchInWindow(app, form, word);
            std::printf("window search \"%s\": %6d rows (want %6d) %9.1f ms, longest stall %5.1f ms, peak %7ld KiB\n",
                        qPrintable(word), fig.Rows, expected, fig.Ms, fig.LongestStallMs, fig.PeakKiB);
            if (round == 0)
                std::printf("  column widths %s\n", qPrintable(fig.Widths));
        }
    }
    server.Stop();
    return 0;
}
