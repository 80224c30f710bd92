// Data packets over loopback: a stock list of 10,000 and 100,000 rows (40 columns, Turkish texts)
// from a server thread into a filled client dataset through the proxy, measured in one run on the
// same frame bytes beside:
//   raw       the raw loopback transfer of the frame (request out, answer bytes in, no decoding);
//   fair      simdjson's on-demand parser decoding the frame, in memory, into the kind of column
//             store the client builds (simdjson_columns.h), its parser kept from call to call; the
//             yardstick of the client's call. It runs in two variants, its arrays freed after each
//             call and allocated afresh by the next ("fresh"), or kept and cleared as the client
//             keeps its blocks ("kept"); the faster of the two (by median wall time) is the
//             yardstick every ratio is taken against, and both are printed;
//   copy      the old reference: simdjson walking the frame and copying every cell (strings into
//             a std::string each, numbers and booleans into doubles, vectors freed in the clock);
//   node      JSON.parse of the same bytes in node (when node is on the PATH; the file is read and
//             decoded to a JS string before the clock starts).
// Each call is timed twice: wall time, and the CPU time of the whole process during the call (every
// thread, the client's receiving thread included; from CLOCK_PROCESS_CPUTIME_ID), less the CPU
// time the in-process server's thread spent meanwhile (its /proc schedstat), which stands in for a
// server on another machine. Node's CPU time is its process's (process.cpuUsage()).
// The client's table and the fair store are both dropped after their clocks stop. Prints medians,
// the client's ratios against each reference in wall and CPU time, and the peak resident memory
// growth during a call against the frame's size. Run pinned to a few cores, e.g.
//   taskset -c 4-6 build/rel/bench/bench_wire
// so that the client's two threads and the server's have a core each.
//
// With --client ROWS CALLS, only the client's call is made, CALLS times on a table of ROWS rows, and
// its median wall and CPU time printed: for a profiler (perf, callgrind) to see the client alone.
//
// Build in Release without sanitizers:
//   cmake -B build/rel -DCMAKE_BUILD_TYPE=Release -DTOLVAR_BUILD_BENCH=ON -DTOLVAR_BUILD_TESTS=OFF
//   cmake --build build/rel --target bench_wire && build/rel/bench/bench_wire
#include "../tests/platform/test_wire_server.h"
#include "baglantiu.h"
#include "catalogue.h"
#include "clientdataset.h"
#include "dbxconnection.h"
#include "jsontext.h"
#include "proxim.h"
#include "simdjson_columns.h"
#include "sqlconnection.h"
#include "wireframe.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <QFile>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Resident memory: the peak is reset before each call (/proc/self/clear_refs) and read after it.
// Large blocks are given back to the system when freed, so each call starts from what it holds.

namespace {

long long StatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLongLong();
    return -1;
}

void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// CPU time of the whole process, every thread (those ended meanwhile included), in nanoseconds.
int64_t ProcessCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// CPU time of one thread of this process, in nanoseconds: the first figure of its schedstat, read
// again from the start of the file kept open.
class ThreadCpu {
public:
    ~ThreadCpu()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    void Watch(pid_t tid)
    {
        if (FFd < 0 && tid > 0)
            FFd = ::open(("/proc/self/task/" + std::to_string(tid) + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC);
    }
    int64_t Ns() const
    {
        char buf[128];
        const ssize_t n = FFd >= 0 ? ::pread(FFd, buf, sizeof buf - 1, 0) : -1;
        if (n <= 0)
            return 0;
        buf[n] = 0;
        return std::strtoll(buf, nullptr, 10);
    }

private:
    int FFd = -1;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Demo stock table

namespace {

const char *const kParts[] = {"FREN BALATASI ÖN", "FREN DİSKİ ARKA", "DEBRİYAJ SETİ", "AMORTİSÖR ARKA SAĞ",
                              "YAĞ FİLTRESİ", "HAVA FİLTRESİ", "POLEN FİLTRESİ", "TRİGER SETİ", "SU POMPASI",
                              "RADYATÖR", "MARŞ MOTORU", "ŞARJ DİNAMOSU", "ROTİL", "ROT BAŞI SOL", "SALINCAK",
                              "ÇEKİ DEMİRİ", "SİLECEK SÜPÜRGESİ", "KAPI KOLU İÇ", "AYNA CAMI", "SİS FARI",
                              "EGZOZ SUSTURUCU", "BUJİ", "ATEŞLEME BOBİNİ", "ENJEKTÖR", "DİREKSİYON KUTUSU"};
const char *const kBrands[] = {"BOSCH", "VALEO", "SACHS", "MANN", "FEBİ", "LEMFÖRDER", "TRW", "MAHLE", "GATES", "NGK"};
const char *const kCars[] = {"FIAT DOBLÒ 1.3 MJET", "RENAULT CLIO IV 1.5 DCİ", "FORD TRANSİT 2.2 TDCİ",
                             "TOFAŞ ŞAHİN 1.6", "VW PASSAT B8 2.0 TDI", "HYUNDAİ İ20 1.4", "TOYOTA COROLLA 1.6",
                             "OPEL ASTRA J 1.6"};
const char *const kGroups[] = {"FREN SİSTEMİ", "MOTOR", "SÜSPANSİYON", "ELEKTRİK", "KAPORTA", "FİLTRE", "EGZOZ"};
const char *const kStates[] = {"STOKTA VAR", "AZ KALDI", "SİPARİŞ ÜZERİNE", "TÜKENDİ"};

struct Col {
    const char *Name;
    TFieldType Type;
};
const Col kColumns[] = {
    {"STOKNO", TFieldType::Int32},      {"STOKKODU", TFieldType::String},   {"STOKADI", TFieldType::String},
    {"MARKA", TFieldType::String},      {"ARAC", TFieldType::String},       {"ANAGRUP", TFieldType::String},
    {"ALTGRUP", TFieldType::String},    {"BIRIM", TFieldType::String},      {"BARKOD", TFieldType::String},
    {"OEMNO", TFieldType::String},      {"URETICIKODU", TFieldType::String}, {"ACIKLAMA", TFieldType::String},
    {"FIYAT", TFieldType::Currency},    {"KDV", TFieldType::Float},         {"ISK1", TFieldType::Float},
    {"ISK2", TFieldType::Float},        {"ISK3", TFieldType::Float},        {"ISK4", TFieldType::Float},
    {"NETFIYAT", TFieldType::Currency}, {"DOVIZ", TFieldType::String},      {"MIKTAR", TFieldType::Float},
    {"DEPO1", TFieldType::Int32},       {"DEPO2", TFieldType::Int32},       {"DEPO3", TFieldType::Int32},
    {"KAMPANYA", TFieldType::Boolean},  {"YENI", TFieldType::Boolean},      {"RESIM", TFieldType::Boolean},
    {"DURUM", TFieldType::String},      {"TARIH", TFieldType::Date},        {"GUNCELLEME", TFieldType::DateTime},
    {"RAF", TFieldType::String},        {"AGIRLIK", TFieldType::Float},     {"MENSEI", TFieldType::String},
    {"GARANTI", TFieldType::String},    {"ESDEGER", TFieldType::String},    {"MOTOR", TFieldType::String},
    {"YIL", TFieldType::String},        {"NOTLAR", TFieldType::String},     {"SATICI", TFieldType::String},
    {"SIRA", TFieldType::Int64},
};
static_assert(std::size(kColumns) == 40);

template <size_t N>
const char *Pick(const char *const (&list)[N], uint64_t &seed)
{
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return list[(seed >> 33) % N];
}

TClientDataSet StockTable(int rows)
{
    TClientDataSet t;
    for (const Col &c : kColumns)
        t.AddColumn(QString::fromLatin1(c.Name), c.Type);
    t.Open();
    uint64_t seed = 42;
    for (int r = 0; r < rows; ++r) {
        const int row = t.AppendRow();
        const QString part = QString::fromUtf8(Pick(kParts, seed));
        const QString brand = QString::fromUtf8(Pick(kBrands, seed));
        const QString car = QString::fromUtf8(Pick(kCars, seed));
        const double price = 25 + double((seed >> 20) % 500000) / 100.0;
        int c = 0;
        t.SetInt(row, c++, 100000 + r);
        t.SetString(row, c++, QStringLiteral("TLV-%1").arg(100000 + r));
        t.SetString(row, c++, part + QLatin1Char(' ') + car);
        t.SetString(row, c++, brand);
        t.SetString(row, c++, car);
        t.SetString(row, c++, QString::fromUtf8(Pick(kGroups, seed)));
        t.SetString(row, c++, part.section(QLatin1Char(' '), 0, 0));
        t.SetString(row, c++, QStringLiteral("ADET"));
        t.SetString(row, c++, QStringLiteral("868%1").arg(1000000000 + r));
        t.SetString(row, c++, QStringLiteral("%1 %2 %3").arg(r % 97, 2, 10, QLatin1Char('0')).arg(r % 1000).arg(r % 89));
        t.SetString(row, c++, brand.left(3) + QString::number(r * 7 % 100000));
        t.SetString(row, c++, QStringLiteral("%1 için uygun, orijinal kalitede yedek parça").arg(car));
        t.SetDouble(row, c++, price);
        t.SetDouble(row, c++, 20);
        t.SetDouble(row, c++, double(r % 4) * 5);
        t.SetDouble(row, c++, r % 3 ? 0 : 2.5);
        t.SetDouble(row, c++, 0);
        t.SetDouble(row, c++, 0);
        t.SetDouble(row, c++, price * 0.9);
        t.SetString(row, c++, QStringLiteral("TL"));
        t.SetDouble(row, c++, double(r % 40));
        t.SetInt(row, c++, r % 13);
        t.SetInt(row, c++, r % 7);
        t.SetInt(row, c++, r % 3);
        t.SetBool(row, c++, r % 11 == 0);
        t.SetBool(row, c++, r % 17 == 0);
        t.SetBool(row, c++, r % 2 == 0);
        t.SetString(row, c++, QString::fromUtf8(Pick(kStates, seed)));
        t.SetDouble(row, c++, 45000 + r % 400);
        t.SetDouble(row, c++, 45000.5 + double(r % 400) / 7);
        t.SetString(row, c++, QStringLiteral("R-%1-%2").arg(r % 20).arg(r % 9));
        t.SetDouble(row, c++, 0.25 + double(r % 50) / 10);
        t.SetString(row, c++, r % 5 ? QStringLiteral("TÜRKİYE") : QStringLiteral("ALMANYA"));
        t.SetString(row, c++, QStringLiteral("2 YIL"));
        if (r % 4)
            t.SetString(row, c++, QStringLiteral("TLV-%1").arg(100000 + (r * 31) % (rows + 1)));
        else
            t.SetNull(row, c++);
        t.SetString(row, c++, r % 2 ? QStringLiteral("1.6 16V") : QStringLiteral("1.5 DCİ K9K"));
        t.SetString(row, c++, QStringLiteral("2012-2019"));
        if (r % 10 == 0)
            t.SetString(row, c++, QStringLiteral("Çift taraflı takılır; şasi numarasına göre kontrol ediniz."));
        else
            t.SetNull(row, c++);
        t.SetString(row, c++, QStringLiteral("AHMET YILDIRIM"));
        t.SetInt(row, c++, int64_t(r) * 1000);
    }
    return t;
}

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One call's wall and CPU time, in milliseconds.
struct Sample {
    double Wall = 0;
    double Cpu = 0;
};

// Times f: wall clock, and the process's CPU time less the server thread's.
template <class F>
Sample Measure(const ThreadCpu &server, F &&f)
{
    const int64_t s0 = server.Ns();
    const int64_t c0 = ProcessCpuNs();
    const auto t0 = Clock::now();
    f();
    const auto t1 = Clock::now();
    const int64_t c1 = ProcessCpuNs();
    const int64_t s1 = server.Ns();
    return {Ms(t1 - t0), double((c1 - c0) - (s1 - s0)) / 1e6};
}

struct Figures {
    double Best = 1e300;
    double Median = 0;
    double Cpu = 0;   // median CPU time
};
double MedianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
Figures Summarise(const std::vector<Sample> &samples)
{
    std::vector<double> wall, cpu;
    for (const Sample &s : samples)
        wall.push_back(s.Wall), cpu.push_back(s.Cpu);
    return {*std::min_element(wall.begin(), wall.end()), MedianOf(wall), MedianOf(cpu)};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The reference parsers

namespace {

// Median wall and CPU milliseconds of JSON.parse over the file in node (CPU: the node process's,
// all its threads), or a negative wall time without node.
Figures NodeParse(const QString &file, int runs)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return {-1, -1, -1};
    const QString script = QStringLiteral(
        "const fs=require('fs');const s=fs.readFileSync(process.argv[1],'utf8');const n=+process.argv[2];"
        "const t=[],c=[];let cells=0;for(let i=0;i<n;i++){const u=process.cpuUsage();"
        "const a=process.hrtime.bigint();const v=JSON.parse(s);t.push(Number(process.hrtime.bigint()-a)/1e6);"
        "const d=process.cpuUsage(u);c.push((d.user+d.system)/1e3);cells=v.result[0].table.rows.length;}"
        "const m=x=>x.sort((p,q)=>p-q)[x.length>>1];console.log(m(t).toFixed(3)+' '+m(c).toFixed(3)+' '+cells);");
    QProcess p;
    p.start(node, {QStringLiteral("-e"), script, file, QString::number(runs)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return {-1, -1, -1};
    const QList<QByteArray> out = p.readAllStandardOutput().split(' ');
    if (out.size() < 2)
        return {-1, -1, -1};
    return {-1, out[0].toDouble(), out[1].toDouble()};
}

}  // namespace

namespace {

// The fair store must hold what the client's table holds: a few cells of every kind compared.
bool SameCells(const TClientDataSet &t, const simdjson_ref::ColumnDecoder &d)
{
    if (d.Rows() != t.RecordCount() || d.Columns() != t.ColumnCount())
        return false;
    for (int row = 0; row < t.RecordCount(); row += 997)
        for (int c = 0; c < t.ColumnCount(); ++c) {
            if (t.IsNull(row, c) != d.IsNull(row, c))
                return false;
            if (t.IsNull(row, c))
                continue;
            switch (t.ColumnType(c)) {
            case TFieldType::Int32:
            case TFieldType::Int64:
            case TFieldType::Boolean:
                if (t.GetInt(row, c) != d.Int(row, c))
                    return false;
                break;
            case TFieldType::String:
                if (t.GetString(row, c) != QString::fromUtf8(d.Text(row, c).data(), qsizetype(d.Text(row, c).size())))
                    return false;
                break;
            default:
                if (t.GetDouble(row, c) != d.Real(row, c))
                    return false;
            }
        }
    return true;
}

}  // namespace

namespace {

// A stock table's frame, answered to every call by a server thread of this process, and a client
// connection to it. The serving thread makes itself known on its first call, so that its CPU time
// can be taken out of the process's.
struct TLoopback {
    explicit TLoopback(int rows)
        : Frame(testwire::Result([&](JsonWriter &w) { wire::WriteTable(w, StockTable(rows)); })),
          Answer(testwire::Reply::Answer(Frame)), Server(testwire::Calls([this](const wire::Request &) {
              ServerTid.store(gettid());
              return Answer;
          }))
    {
        Conn.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        Conn.SetParam(QStringLiteral("Port"), QString::number(Server.Port()));
        Conn.Open();
    }

    const QByteArray Frame;
    const testwire::Reply Answer;
    std::atomic<pid_t> ServerTid{0};
    testwire::Server Server;
    TSQLConnection Conn;
};

void PrintLine(const char *name, const Figures &f, const Figures &client)
{
    if (f.Median < 0) {
        std::printf("  %-22s %9s %9s\n", name, "-", "-");
        return;
    }
    std::printf("  %-22s %9.1f %9.1f %9.2f %9.2f\n", name, f.Median, f.Cpu, client.Median / f.Median,
                client.Cpu / f.Cpu);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RegisterServerMethodCatalogue();
    QTemporaryDir tmp;
    std::printf("simdjson references built with: %s; on-demand kernel (builtin): %s; structural index kernel "
                "(get_active_implementation): %s\n",
                simdjson_ref::Flags(), simdjson_ref::BuiltinKernel(), simdjson_ref::ActiveKernel());
    const QStringList args = app.arguments();
    const qsizetype clientOnly = args.indexOf(QStringLiteral("--client"));
    if (clientOnly > 0 && clientOnly + 2 < args.size()) {
        const int rows = args[clientOnly + 1].toInt(), calls = args[clientOnly + 2].toInt();
        TLoopback loop(rows);
        TSonucBilgisi bilgi;
        ThreadCpu serverCpu;
        std::vector<Sample> samples;
        for (int i = 0; i < calls; ++i) {
            TServerMethods1Client proxy(loop.Conn.DBXConnection());
            std::unique_ptr<TClientDataSet> result;
            samples.push_back(Measure(serverCpu, [&] { result = proxy.Tolvar(QStringLiteral("FREN"), &bilgi); }));
            serverCpu.Watch(loop.ServerTid.load());
            if (result->RecordCount() != rows)
                return 1;
        }
        const Figures f = Summarise(samples);
        std::printf("client alone, %d rows, %d calls: wall %.2f ms, CPU %.2f ms (medians)\n", rows, calls, f.Median,
                    f.Cpu);
        return 0;
    }
    std::printf("wall: median ms of a call; CPU: median ms of CPU time of the whole process during a call, less "
                "the server thread's; ratios: client's median against the line's\n");
    for (int rows : {10000, 100000}) {
        TLoopback loop(rows);
        const QByteArray &frame = loop.Frame;
        TSQLConnection &conn = loop.Conn;
        const double frameMb = double(frame.size()) / (1024.0 * 1024.0);
        TSonucBilgisi bilgi;
        const int runs = rows >= 100000 ? 7 : 21;

        const QByteArray request = "{\"execute\":{\"TServerMethods1.Tolvar\":[\"FREN\",null]}}";
        const size_t frameSize = size_t(frame.size());
        ThreadCpu serverCpu;
        // A first raw transfer outside the figures, which names the serving thread.
        if (conn.DBXConnection()->Call(request).Size() != frame.size())
            return 1;
        serverCpu.Watch(loop.ServerTid.load());

        // Timing runs with the allocator as the program has it; the client, the raw transfer and
        // the references take turns, so that a change in the machine's load touches all alike.
        // The frame is copied into a padded buffer once, as a receiver for simdjson would read it.
        std::string padded(frameSize + simdjson_ref::Padding, ' ');
        std::memcpy(padded.data(), frame.constData(), frameSize);
        simdjson_ref::ColumnDecoder fresh(simdjson_ref::ColumnDecoder::Arrays::Fresh);
        simdjson_ref::ColumnDecoder kept(simdjson_ref::ColumnDecoder::Arrays::Kept);
        std::vector<Sample> proxyS, rawS, freshS, keptS, copyS;
        for (int i = 0; i < runs; ++i) {
            std::unique_ptr<TClientDataSet> result;
            {
                TServerMethods1Client proxy(conn.DBXConnection());
                proxyS.push_back(Measure(serverCpu, [&] { result = proxy.Tolvar(QStringLiteral("FREN"), &bilgi); }));
                if (result->RecordCount() != rows || result->ColumnCount() != 40) {
                    std::fprintf(stderr, "wrong table: %d rows\n", result->RecordCount());
                    return 1;
                }
            }
            {
                qsizetype got = 0;
                rawS.push_back(Measure(serverCpu, [&] { got = conn.DBXConnection()->Call(request).Size(); }));
                if (got != frame.size())
                    return 1;
            }
            for (simdjson_ref::ColumnDecoder *fair : {&fresh, &kept}) {
                long long cells = 0;
                (fair == &fresh ? freshS : keptS)
                    .push_back(Measure(serverCpu, [&] { cells = fair->Decode(padded.data(), frameSize); }));
                if (cells != 40LL * rows || (i == 0 && !SameCells(*result, *fair))) {
                    std::fprintf(stderr, "fair reference: %lld cells or a cell unlike the client's\n", cells);
                    return 1;
                }
                // Dropped outside the clock, as the client's table is: the fresh variant frees its
                // arrays, the kept one forgets its rows and keeps its memory.
                fair->Drop();
            }
            // The client's table gives its blocks back to the pool, outside the clocks.
            result.reset();
            {
                long long cells = 0;
                copyS.push_back(Measure(serverCpu, [&] { cells = simdjson_ref::CopyCells(padded.data(), frameSize); }));
                if (cells != 40LL * rows) {
                    std::fprintf(stderr, "copy reference: %lld cells\n", cells);
                    return 1;
                }
            }
        }
        // Memory runs: freed memory goes back to the system, so that the resident peak shows
        // what one call needs rather than what earlier calls left in the allocator.
        long long worstPeak = 0;
        for (int i = 0; i < 3; ++i) {
            TServerMethods1Client proxy(conn.DBXConnection());
            malloc_trim(0);
            ResetPeak();
            const long long base = StatusKb("VmRSS:");
            std::unique_ptr<TClientDataSet> result = proxy.Tolvar(QStringLiteral("FREN"), &bilgi);
            worstPeak = std::max(worstPeak, (StatusKb("VmHWM:") - base) * 1024);
        }
        // The old reference's peak: the padded copy of the frame (as a received frame would be),
        // a fresh parser's buffers and the copied cells; and without the copies, what adopting the
        // parser would cost before any table is filled.
        long long copyPeak[2] = {0, 0};
        for (bool keep : {true, false}) {
            malloc_trim(0);
            ResetPeak();
            const long long base = StatusKb("VmRSS:");
            {
                std::string text(frameSize + simdjson_ref::Padding, ' ');
                std::memcpy(text.data(), frame.constData(), frameSize);
                simdjson_ref::CopyCells(text.data(), frameSize, keep, true);
            }
            copyPeak[keep ? 0 : 1] = (StatusKb("VmHWM:") - base) * 1024;
        }
        Figures node{-1, -1, -1};
        {
            QFile f(tmp.filePath(QStringLiteral("frame.json")));
            if (f.open(QIODevice::WriteOnly) && f.write(frame) == frame.size()) {
                f.close();
                node = NodeParse(f.fileName(), runs);
            }
        }
        const Figures p = Summarise(proxyS), r = Summarise(rawS), fr = Summarise(freshS), kp = Summarise(keptS),
                      c = Summarise(copyS);
        const bool freshFaster = fr.Median <= kp.Median;
        const Figures &fair = freshFaster ? fr : kp;
        std::printf("\n%d rows, frame %.1f MB; fair yardstick: the %s arrays variant\n", rows, frameMb,
                    freshFaster ? "fresh" : "kept");
        std::printf("  %-22s %9s %9s %9s %9s\n", "", "wall ms", "CPU ms", "client/", "client/");
        std::printf("  %-22s %9s %9s %9s %9s\n", "", "", "", "wall", "CPU");
        std::printf("  %-22s %9.1f %9.1f\n", "client", p.Median, p.Cpu);
        std::printf("  %-22s %9.1f\n", "client best", p.Best);
        PrintLine("fair (yardstick)", fair, p);
        PrintLine("raw transfer", r, p);
        PrintLine("fair, fresh arrays", fr, p);
        PrintLine("fair, kept arrays", kp, p);
        PrintLine("copy (old reference)", c, p);
        PrintLine("node JSON.parse", node, p);
        std::printf("  peak memory growth against the frame: client %.2fx, copy %.2fx, simdjson walk alone %.2fx\n",
                    double(worstPeak) / double(frame.size()), double(copyPeak[0]) / double(frame.size()),
                    double(copyPeak[1]) / double(frame.size()));
    }
    std::printf("\ngoals: client CPU <= 1.0x fair at 100,000 rows, client wall <= 1.0x fair with two free cores; "
                "client wall <= 2.5x raw; peak client memory <= 2x frame\n");
    return 0;
}
