// Client dataset: filling a 100,000 x 40 packet cell by cell as the wire parser does (the first
// table of a fresh process, and the table of a later search), reading display texts the way a
// grid does, a locate, and the memory the table takes.
#include "clientdataset.h"
#include "datasetmodel.h"
#include "dsutils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <sys/resource.h>

namespace {

long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void Report(const char *what, const QElapsedTimer &t, double per = 0)
{
    const double ms = t.nsecsElapsed() / 1e6;
    if (per > 0)
        std::printf("%-44s %9.1f ms  (%.1f ns each)\n", what, ms, ms * 1e6 / per);
    else
        std::printf("%-44s %9.1f ms\n", what, ms);
}

// User and system CPU seconds of the process so far.
void CpuSeconds(double &user, double &system)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    user = double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6;
    system = double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) / 1e6;
}

constexpr int Rows = 100000, Cols = 40;

// A table of Rows x Cols filled cell by cell, as the wire reader fills a search's answer:
// 10 int32, 10 float, 10 string (about 20 characters), 5 int64, 5 date columns.
std::shared_ptr<TClientDataSet> Fill()
{
    auto ds = std::make_shared<TClientDataSet>();
    for (int c = 0; c < Cols; ++c) {
        const TFieldType type = c < 10   ? TFieldType::Int32
                                : c < 20 ? TFieldType::Float
                                : c < 30 ? TFieldType::String
                                : c < 35 ? TFieldType::Int64
                                         : TFieldType::Date;
        ds->AddColumn(QStringLiteral("ALAN%1").arg(c), type);
    }
    const char text[] = "FREN BALATASI ÖN SAĞ";
    for (int i = 0; i < Rows; ++i) {
        const int r = ds->AppendRow();
        for (int c = 0; c < 10; ++c)
            ds->SetInt(r, c, i + c);
        for (int c = 10; c < 20; ++c)
            ds->SetDouble(r, c, i * 1.25 + c);
        for (int c = 20; c < 30; ++c)
            ds->SetStringUtf8(r, c, text, qsizetype(sizeof text - 1));
        for (int c = 30; c < 35; ++c)
            ds->SetInt(r, c, int64_t(i) << 20);
        for (int c = 35; c < 40; ++c)
            ds->SetDouble(r, c, 45000 + i % 1000);
    }
    ds->Open();
    return ds;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const int rows = Rows;
    const double cells = double(Rows) * Cols;
    const long before = ResidentKiB();

    // The first table of a fresh process: every page of it is new to the process.
    double user0, system0, user1, system1;
    CpuSeconds(user0, system0);
    QElapsedTimer t;
    t.start();
    auto ds = Fill();
    Report("fill 100,000 x 40 cell by cell, first table", t, cells);
    CpuSeconds(user1, system1);
    // The system part is the kernel handing out the table's fresh pages.
    std::printf("%-44s %9.1f ns user, %.1f ns system\n", "  of which, CPU a cell", (user1 - user0) * 1e9 / cells,
                (system1 - system0) * 1e9 / cells);
    std::printf("%-44s %9ld KiB\n", "resident memory of the table", ResidentKiB() - before);

    // Search after search: each answer is filled into a new table while the grid still shows the
    // previous one, which is dropped once the new one is shown.
    {
        constexpr int refills = 7;
        std::vector<double> ns;
        double cpu = 0, sys = 0;
        auto shown = Fill();
        for (int i = 0; i < refills; ++i) {
            CpuSeconds(user0, system0);
            t.restart();
            auto next = Fill();
            ns.push_back(double(t.nsecsElapsed()) / cells);
            CpuSeconds(user1, system1);
            cpu += (user1 - user0) * 1e9 / cells / refills;
            sys += (system1 - system0) * 1e9 / cells / refills;
            shown = std::move(next);
        }
        std::sort(ns.begin(), ns.end());
        std::printf("%-44s %9.1f ms  (%.1f ns each, median of %d)\n", "the same, a later search's table",
                    ns[ns.size() / 2] * cells / 1e6, ns[ns.size() / 2], refills);
        std::printf("%-44s %9.1f ns user, %.1f ns system\n", "  of which, CPU a cell (mean)", cpu, sys);
        // The first table, the one shown, and the blocks kept of the dropped ones.
        std::printf("%-44s %9ld KiB\n", "resident memory, tables and kept blocks", ResidentKiB() - before);
    }

    SetFloatDisplayFormats(*ds);
    TDataSetModel model(ds);
    size_t chars = 0;
    t.restart();
    for (int r = 0; r < rows; ++r)
        chars += size_t(model.data(model.index(r, 15)).toString().size());
    Report("model DisplayRole, \"#,###,##0.00\" column", t, rows);
    t.restart();
    for (int r = 0; r < rows; ++r)
        chars += size_t(model.data(model.index(r, 25)).toString().size());
    Report("model DisplayRole, string column", t, rows);
    t.restart();
    for (int r = 0; r < rows; ++r)
        chars += size_t(model.data(model.index(r, 5)).toString().size());
    Report("model DisplayRole, int32 column", t, rows);
    t.restart();
    double sum = 0;
    for (int r = 0; r < rows; ++r)
        sum += Round2(r * 1.005);
    Report("Round2", t, rows);
    t.restart();
    const bool found = ds->Locate(u"ALAN0", rows - 1);
    Report("Locate on the last row", t);
    std::printf("(checks: %zu %.2f %d)\n", chars, sum, int(found));
    return 0;
}
