// The stand-in under load on loopback: 50 connections at once, each making 200 mixed calls
// through the client's own proxy (stock searches, adding, reading, selecting and deleting basket
// lines, previous orders and the statement). Every answer is checked, the server serves on
// afterwards, and its resident memory stays within a bound.
#include "baglantiu.h"
#include "clientdataset.h"
#include "errors.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "standinprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <mutex>

namespace {

constexpr int kConnections = 50;
constexpr int kCallsPerConnection = 200;
constexpr int kCarino = 1001;
// Growth of the server's resident memory: over the first two rounds, to its working size; over the
// third, where a leak per call (10,000 calls with answers of tens of kilobytes) would show.
constexpr qint64 kMaxWorkingGrowthKb = 256 * 1024;
constexpr qint64 kMaxRoundGrowthKb = 48 * 1024;

const QStringList kWords{"HORTUM", "TERMOSTAT", "BUJI", "ROTIL", "SALINCAK", "TAMPON"};

qint64 ResidentKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

TSonucBilgisi Dealer()
{
    TSonucBilgisi b;
    b.SetCARINO(kCarino);
    b.SetADI(QStringLiteral("BAYI"));
    b.SetSirano(1);
    return b;
}

// The stock numbers of a search's rows, in order.
QList<int> StockNumbers(TClientDataSet &ds)
{
    QList<int> numbers;
    const int col = ds.ColumnIndex(u"STOK_STOKNO");
    for (int r = 0; r < ds.RecordCount(); ++r)
        numbers << int(ds.GetInt(r, col));
    return numbers;
}

// A table as text: every cell of every row.
QString TableText(TClientDataSet &ds)
{
    QString text;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        for (int c = 0; c < ds.ColumnCount(); ++c)
            text += ds.GetString(r, c) + u'|';
        text += u'\n';
    }
    return text;
}

struct TExpected {
    QHash<QString, QList<int>> Searches;
    QString Orders, Statement;
    QList<int> Stocks;   // stocks to add
};

// One connection's calls. Its basket lines carry a quantity of its own, so it finds them among
// the lines of the other connections (all work on the same customer's basket).
class TClientRun {
public:
    TClientRun(int no, const TExpected &expected) : FNo(no), FExpected(expected) {}

    void Run()
    {
        try {
            TSQLConnection conn;
            conn.Open();
            TServerMethods1Client proxy(conn.DBXConnection());
            const TSonucBilgisi dealer = Dealer();
            int sirano = -1;
            int stokno = 0;
            double miktar = 0;
            for (int i = 0; i < kCallsPerConnection && FError.isEmpty(); ++i) {
                const int cycle = i / 8;
                switch (i % 8) {
                case 0: {
                    const QString word = kWords[(FNo + cycle) % kWords.size()];
                    auto ds = proxy.Tolvar(word, &dealer);
                    Check(StockNumbers(*ds) == FExpected.Searches.value(word), "search " + word);
                    break;
                }
                case 1:
                    stokno = FExpected.Stocks[(FNo + cycle) % FExpected.Stocks.size()];
                    miktar = 100000 + FNo * 1000 + cycle + 1;   // no demo line has such a quantity
                    Check(proxy.SepetEkle2(&dealer, kCarino, stokno, QStringLiteral("B"), QStringLiteral("S"), miktar,
                                           20, 10, 0, 1, 0, 0, 0, 0) == 1,
                          "add");
                    break;
                case 2:
                case 4: {
                    auto ds = proxy.SepetVer2(kCarino);
                    const int m = ds->ColumnIndex(u"MIKTAR"), s = ds->ColumnIndex(u"STOKNO");
                    const int sec = ds->ColumnIndex(u"SEC"), no = ds->ColumnIndex(u"SIRANO");
                    int found = 0;
                    for (int r = 0; r < ds->RecordCount(); ++r)
                        if (ds->GetDouble(r, m) == miktar) {
                            ++found;
                            sirano = int(ds->GetInt(r, no));
                            Check(ds->GetInt(r, s) == stokno, "basket line stock");
                            Check(ds->GetInt(r, sec) == (i % 8 == 2 ? 1 : 0), "basket line selection");
                        }
                    Check(found == 1, "own basket line");
                    break;
                }
                case 3: proxy.SepetSecimGuncelle(sirano, 0); break;
                case 5: Check(proxy.SepetSatirSil(&dealer, sirano, QStringLiteral("yük testi")) == 1, "delete"); break;
                case 6: Check(TableText(*proxy.OncekiSiparisler(kCarino)) == FExpected.Orders, "previous orders"); break;
                case 7: Check(TableText(*proxy.CariEkstreVerClevrin(kCarino)) == FExpected.Statement, "statement"); break;
                }
                ++FCalls;
            }
            conn.Close();
        } catch (const std::exception &e) {
            const auto *ex = dynamic_cast<const Exception *>(&e);
            FError = QStringLiteral("connection %1 after %2 calls: %3")
                         .arg(FNo)
                         .arg(FCalls)
                         .arg(ex ? ex->Message() : QString::fromLocal8Bit(e.what()));
        }
    }

    QString Error() const { return FError; }
    int Calls() const { return FCalls; }

private:
    void Check(bool ok, const QString &what)
    {
        if (!ok && FError.isEmpty())
            FError = QStringLiteral("connection %1, call %2: wrong answer (%3)").arg(FNo).arg(FCalls).arg(what);
    }

    int FNo;
    const TExpected &FExpected;
    QString FError;
    int FCalls = 0;
};

}  // namespace

class TestStandinLoad : public QObject {
    Q_OBJECT

private slots:
    void fiftyConnections()
    {
        // Under AddressSanitizer freed memory waits in a quarantine (256 MB by default) before it is
        // used again, which would hide what the server itself keeps: the server gets a small one.
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "quarantine_size_mb=4");
        StandinServer server;
        const bool started = server.Start({QStringLiteral("--no-adverts")});
        qputenv("ASAN_OPTIONS", asan);
        QVERIFY2(started, qPrintable(server.LastError()));
        server.ExportClientEnvironment();

        // The answers as one connection gets them alone.
        TExpected expected;
        QString basketBefore;
        {
            TSQLConnection conn;
            conn.Open();
            TServerMethods1Client proxy(conn.DBXConnection());
            const TSonucBilgisi dealer = Dealer();
            for (const QString &w : kWords) {
                auto ds = proxy.Tolvar(w, &dealer);
                expected.Searches.insert(w, StockNumbers(*ds));
                QVERIFY2(ds->RecordCount() > 0, qPrintable(w));
                if (expected.Stocks.size() < 10)
                    expected.Stocks << expected.Searches[w].mid(0, 2);
            }
            expected.Orders = TableText(*proxy.OncekiSiparisler(kCarino));
            expected.Statement = TableText(*proxy.CariEkstreVerClevrin(kCarino));
            QVERIFY(!expected.Orders.isEmpty() && !expected.Statement.isEmpty());
            basketBefore = TableText(*proxy.SepetVer2(kCarino));
            conn.Close();
        }

        // Three rounds: the first two bring the server to its working size (connection threads,
        // SQLite's page cache, the allocator's pools; how far one round gets depends on how the
        // 50 connections happen to overlap, so one round is not always enough), the third must
        // not grow it much further: a server that kept something of every call would grow by the
        // same again.
        constexpr int kRounds = 3;
        qint64 rss[kRounds + 1] = {ResidentKb(server.ProcessId())};
        QVERIFY(rss[0] > 0);
        for (int round = 1; round <= kRounds; ++round) {
            std::vector<std::unique_ptr<TClientRun>> runs;
            std::vector<std::unique_ptr<QThread>> threads;
            for (int i = 0; i < kConnections; ++i) {
                runs.push_back(std::make_unique<TClientRun>(i, expected));
                threads.emplace_back(QThread::create([run = runs.back().get()] { run->Run(); }));
            }
            QElapsedTimer clock;
            clock.start();
            for (auto &t : threads)
                t->start();
            for (auto &t : threads)
                QVERIFY(t->wait(120000));
            const qint64 ms = clock.elapsed();
            rss[round] = ResidentKb(server.ProcessId());

            int calls = 0;
            QStringList errors;
            for (const auto &r : runs) {
                calls += r->Calls();
                if (!r->Error().isEmpty())
                    errors << r->Error();
            }
            qInfo("round %d: %d calls on %d connections in %lld ms (%.0f calls/s); server resident memory %lld kB "
                  "before, %lld kB after",
                  round, calls, kConnections, ms, calls * 1000.0 / qMax<qint64>(ms, 1), rss[round - 1], rss[round]);
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
            QCOMPARE(calls, kConnections * kCallsPerConnection);
        }
        QVERIFY2(rss[kRounds - 1] - rss[0] < kMaxWorkingGrowthKb,
                 qPrintable(QString::number(rss[kRounds - 1] - rss[0])));
        QVERIFY2(rss[kRounds] - rss[kRounds - 1] < kMaxRoundGrowthKb,
                 qPrintable(QString::number(rss[kRounds] - rss[kRounds - 1])));

        // Still serving, and every line added was deleted again.
        TSQLConnection conn;
        conn.Open();
        TServerMethods1Client proxy(conn.DBXConnection());
        QCOMPARE(TableText(*proxy.SepetVer2(kCarino)), basketBefore);
        conn.Close();
        QVERIFY(server.Stop());
    }
};

QTEST_MAIN(TestStandinLoad)
#include "test_standin_load.moc"
