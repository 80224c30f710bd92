// The order, invoice and collection windows: the order totals with their fixed VAT, the footer and
// the seller's note, the weighted column widths, the invoice header and totals, and the receipt
// download of a virtual-POS collection against the stand-in.
#include "basketfixture.h"
#include "history/ayrinti_faturau.h"
#include "history/ayrinti_siparisu.h"
#include "history/ayrinti_tahsilatu.h"
#include "modaltest.h"
#include "sqlconnection.h"

#include <QDir>
#include <QScreen>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

using namespace basket;

namespace {

// Builds an in-memory dataset for a window under test: each column is declared, the set is opened,
// and then each row is appended with its values set by position. The values go to the columns in
// the order the names were given. For example, Table({"TOPLAM"}, {}) gives one Float column named
// TOPLAM and no rows, which is how the tests build an empty invoice.
TClientDataSetPtr Table(const QStringList &columns, const QList<QVariantList> &rows)
{
    auto ds = std::make_shared<TClientDataSet>();
    // Names starting with "_" are text columns (the "_" is not part of the name).
    for (const QString &c : columns)
        ds->AddColumn(c.startsWith(u'_') ? c.mid(1) : c, c.startsWith(u'_') ? TFieldType::String : TFieldType::Float);
    // All columns are declared before Open, and rows are appended only after it; every table built
    // here keeps that order.
    ds->Open();
    for (const QVariantList &row : rows) {
        // AppendRow returns the new row's index, which addresses each cell with its column number
        // taken from the row list.
        const int r = ds->AppendRow();
        for (int c = 0; c < row.size(); ++c)
            ds->SetValue(r, c, row[c]);
    }
    return ds;
}

// Collects the five total labels' texts in the order they are passed, so each test's expected list
// lines up with the labels it names.
QStringList Totals(QLabel *a, QLabel *b, QLabel *c, QLabel *d, QLabel *e)
{
    return {a->text(), b->text(), c->text(), d->text(), e->text()};
}

}  // namespace

class TestAyrinti : public QObject {
    Q_OBJECT
    TServerData FData;

private slots:
    // The expected texts use a comma for decimals and a dot for thousands ("1.234,50"), so the
    // Turkish locale is set once, before anything formats a number. A server that fails to start
    // stops the whole test case with its last error.
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        QVERIFY2(FData.Start(), qPrintable(FData.Server.LastError()));
    }
    // Runs before each test function, so each one starts from the server data's own starting
    // point.
    void init() { FData.BeginTest(); }

    // In every row the VAT is 20% of the net. With "two lines": 100 + 50.10 = 150,10; less the 10
    // discount gives 140,10; 140.10 × 0.2 = 28,02; 140,10 + 28,02 = 168,12. The grand total shows
    // at least two integer digits ("00,00", "06,60"). In the last row, each 0.005 counts as 0.01
    // on its own, giving 0,02, where one rounding of the sum would give 0,01.
    void orderTotals_data()
    {
        QTest::addColumn<QList<QVariantList>>("lines");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("two lines") << QList<QVariantList>{{100.0, 10.0}, {50.10, 0.0}}
                                   << QStringList{"150,10", "10,00", "140,10", "28,02", "168,12"};
        QTest::newRow("no lines") << QList<QVariantList>{} << QStringList{"0,00", "0,00", "0,00", "0,00", "00,00"};
        QTest::newRow("small total keeps two digits") << QList<QVariantList>{{5.5, 0.0}}
                                                       << QStringList{"5,50", "0,00", "5,50", "1,10", "06,60"};
        QTest::newRow("running sums rounded per line") << QList<QVariantList>{{0.005, 0.0}, {0.005, 0.0}}
                                                        << QStringList{"0,02", "0,00", "0,02", "0,00", "00,02"};
    }
    // Only the basket and SepetHesapla are needed to fill the labels; no server or shown window is
    // involved.
    void orderTotals()
    {
        QFETCH(QList<QVariantList>, lines);
        QFETCH(QStringList, totals);
        Tayrinti_siparis w(nullptr);
        w.sepet = Table({"TUTAR", "INDIRIMTUTAR"}, lines);
        w.SepetHesapla();
        QCOMPARE(Totals(w.aratoplaml, w.indiriml, w.nettutarl, w.vergil, w.geneltoplaml), totals);
        QCOMPARE(w.windowTitle(), QStringLiteral("Sipariş Ayrıntısı"));
    }

    // Clicking the export button must ask for exactly one file name, with the Excel filter, write
    // a non-empty file there and show no message.
    void excelExportOfEveryRow()
    {
        TRecordingUi ui;
        Tayrinti_siparis w(nullptr);
        w.sepet = Table({"TUTAR", "INDIRIMTUTAR", "MIKTAR"}, {{100.0, 0.0, 1.0}, {50.0, 0.0, 2.0}});
        w.SepetHesapla();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("siparis.xlsx"));
        // The name is queued before the click, so the save request made inside the click has an
        // answer to take.
        ui.QueueFileName(file);
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        QCOMPARE(ui.SaveRequests().size(), 1);
        QCOMPARE(ui.SaveRequests()[0].Filter, QStringLiteral("Excel|*.xls*"));
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(ui.Messages().isEmpty());
    }

    // A note of blanks alone counts as no note. Any other note is appended under a separator line
    // and a caption exactly as typed, leading and trailing blanks included.
    void orderFooterAndSellerNote_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("bizim");
        QTest::newRow("none") << "" << "Hazır";
        QTest::newRow("blanks only") << "   " << "Hazır";
        QTest::newRow("padded note kept as it is") << " x " << "Hazır\n----------------------\nSatıcı Notu:\n x ";
    }
    void orderFooterAndSellerNote()
    {
        QFETCH(QString, note);
        QFETCH(QString, bizim);
        Tayrinti_siparis w(nullptr);
        w.asagi->SetDurumu(QStringLiteral("Onaylandı"));
        w.asagi->SetTeslimCinsi(QStringLiteral("Kargo"));
        w.asagi->SetKargoCinsi(QStringLiteral("Alıcı Ödemeli"));
        w.asagi->SetKargo(QStringLiteral("Yurtiçi"));
        w.asagi->SetVeren(QStringLiteral("BAYI"));
        w.asagi->SetSizinMesaj(QStringLiteral("Acele"));
        w.asagi->SetBizimMesaj(QStringLiteral("Hazır"));
        w.asagi->SetSaticiNotu(note);
        w.ShowFooter();
        QCOMPARE((QStringList{w._sipdurun->text(), w._teslimcinsi->text(), w._kargocinsi->text(), w._kargo->text(),
                              w._veren->text(), w._sizin->toPlainText()}),
                 (QStringList{"Onaylandı", "Kargo", "Alıcı Ödemeli", "Yurtiçi", "BAYI", "Acele"}));
        QCOMPARE(w._bizim->toPlainText(), bizim);
        const QSize screen = w.screen()->size();
        // The footer also sizes the window to the screen less 100 wide and 150 high.
        QCOMPARE(w.size(), QSize(screen.width() - 100, screen.height() - 150));
    }

    // Shown, the order and invoice windows stand centred on their owner, not at the screen's top.
    void detailWindowsCentredOnOwner()
    {
        // The owner is inset by 20 at the top and 40 at the bottom, so its centre lies 10 px above
        // the centre of the available area. A dialog centred on the screen would then miss the
        // owner's centre by more than the 4 px allowed.
        QWidget owner;
        const QRect screen = owner.screen()->availableGeometry();
        owner.setGeometry(screen.adjusted(10, 20, -10, -40));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        Tayrinti_siparis order(&owner);
        order.ShowFooter();
        Tayrinti_fatura invoice(&owner);
        // The invoice gets empty tables, so that EnIyile can lay it out without data before it is
        // shown.
        invoice.alt = Table({"TOPLAM"}, {});
        invoice.fatura = Table({"STOKHAR_MIKTAR"}, {});
        invoice.EnIyile();
        for (QDialog *w : {static_cast<QDialog *>(&order), static_cast<QDialog *>(&invoice)}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // A Manhattan distance of up to 4 px allows for rounding in frame sizes.
            const QPoint offset = w->frameGeometry().center() - owner.frameGeometry().center();
            QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QStringLiteral("%1: %2,%3 off the owner's centre")
                                                                   .arg(w->windowTitle())
                                                                   .arg(offset.x())
                                                                   .arg(offset.y())));
            w->hide();
        }
    }

    // Each visible column's Tag is its weight, and the 22 weights share the grid width less 30 px
    // in whole units. A grid 1900 px wide gives (1900 − 30) / 22 = 85 px a unit, so STOKADI gets
    // 255, BARKOD 170 and MIKTAR 85.
    void orderColumnsFollowTheirWeights()
    {
        Tayrinti_siparis w(nullptr);
        w.show();
        w.resize(1900, 500);   // wide enough for every value and caption at its weight
        // The grid's width settles only after the window is laid out, so the test waits for it
        // before fitting.
        QTRY_VERIFY(w.cxGrid2->width() > 1800);
        w.FitColumns();
        TGridView *g = w.cxGrid2;
        int sum = 0;
        for (int c : g->VisibleColumns())
            sum += g->Column(c).Tag;
        QCOMPARE(sum, 22);
        const int unit = (g->width() - 30) / sum;
        QCOMPARE(g->ColumnWidth(g->FindColumn(u"STOKADI")), 3 * unit);
        QCOMPARE(g->ColumnWidth(g->FindColumn(u"BARKOD")), 2 * unit);
        QCOMPARE(g->ColumnWidth(g->FindColumn(u"MIKTAR")), unit);

        // "Sipariş No" shown through the chooser weighs 0 and gets no width at the next resize.
        QVERIFY(g->ColumnOffered(g->FindColumn(u"SIPARISNO")));
        // Hidden and not offered, yet with their captions.
        const QList<QPair<QString, QString>> captions{
            {"INDIRIMTUTAR", "İndirim Tutar"}, {"CARIKOD", "Cari Kod"}, {"CARIADI", "Cari Adı"}};
        for (const auto &[field, caption] : captions) {
            const int c = g->FindColumn(field);
            QCOMPARE(g->Column(c).HeaderText(), caption);
            QVERIFY(!g->ColumnVisible(c));
            QVERIFY(!g->ColumnOffered(c));
        }
        // SIPARISNO has weight 0, so showing it leaves the sum at 22; the resize refits the
        // columns and gives it no width.
        g->SetColumnVisible(u"SIPARISNO", true);
        w.resize(2000, 500);
        QTRY_COMPARE(g->ColumnWidth(g->FindColumn(u"SIPARISNO")), 0);
        QCOMPARE(g->ColumnWidth(g->FindColumn(u"MIKTAR")), (g->width() - 30) / sum);

        // Without any weighted column shown the widths stay.
        for (int c : g->VisibleColumns())
            g->SetColumnVisible(c, c == g->FindColumn(u"SIPARISNO"));
        g->SetColumnWidth(u"SIPARISNO", 77);
        w.FitColumns();
        QCOMPARE(g->ColumnWidth(g->FindColumn(u"SIPARISNO")), 77);
    }

    // The totals come from the single row of alt. The header fields come from the last row of
    // fatura, here F2, Veli, 60 days and 02.01.2024. The invoice window is the screen's width less
    // 80.
    void invoiceHeaderAndTotals()
    {
        Tayrinti_fatura w(nullptr);
        w.alt = Table({"TOPLAM", "TOPLAMINDIRIM", "MATRAH", "KDVTUTAR", "KDVDAHIL"},
                      {{1234.5, 34.5, 1200.0, 240.0, 1440.0}});
        w.fatura = Table({"_STOKHAR_HAREKETTARIHI", "_STOKHAR_HAREKETTIPI2", "_SATICIADI", "_EVRAKNO", "_STOKHAR_VADE",
                          "STOKHAR_MIKTAR"},
                         {{"01.01.2024", "Satış Faturası", "Ali", "F1", "30", 2.0},
                          {"02.01.2024", "Satış Faturası", "Veli", "F2", "60", 3.0}});
        w.EnIyile();
        QCOMPARE(Totals(w.aratoplaml, w.indiriml, w.nettutarl, w.vergil, w.geneltoplaml),
                 (QStringList{"1.234,50", "34,50", "1.200,00", "240,00", "1.440,00"}));
        // The header comes from the last line.
        QCOMPARE(w._evrakno->text(), QStringLiteral("F2"));
        QCOMPARE(w._saticiadi->text(), QStringLiteral("Veli"));
        QCOMPARE(w._vadegun->text(), QStringLiteral("60"));
        QCOMPARE(w._tarih->text(), QStringLiteral("02.01.2024"));
        QCOMPARE(w.width(), w.screen()->size().width() - 80);

        // An invoice without lines or totals shows zeros and an empty header.
        Tayrinti_fatura empty(nullptr);
        empty.alt = Table({"TOPLAM"}, {});
        empty.fatura = Table({"STOKHAR_MIKTAR"}, {});
        empty.EnIyile();
        QCOMPARE(empty.geneltoplaml->text(), QStringLiteral("0,00"));
        QCOMPARE(empty._evrakno->text(), QString());
    }

    void receiptDownload()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        // A collection paid through a virtual POS is picked from the server's data; its SANALPOS
        // number names the receipt file and is the input of the download call.
        const int idno = FData.Scalar(QStringLiteral("SELECT SIRANO FROM tahsilat WHERE SANALPOS > 0 LIMIT 1")).toInt();
        const int pos = FData.Scalar(QStringLiteral("SELECT SANALPOS FROM tahsilat WHERE SIRANO = ?"), {idno}).toInt();
        QVERIFY(idno > 0);

        Tayrinti_tahsilat w(&form);
        int n = -1;
        // LoadCollection fills the window's dataset and returns the collection's POS number
        // through n, checked here against the database.
        QVERIFY(form.sccariekstre->LoadCollection(w.TAH, idno, n));
        QCOMPARE(n, pos);
        w.EnIyile();
        w.con = form.bagc.get();
        w.sirano = n;
        QCOMPARE(w.cxGrid2->ShownRecordCount(), 1);
        QCOMPARE(QFileInfo(w.ReceiptPath()).fileName(), QStringLiteral("sanalposodeme%1.pdf").arg(pos));

        // A whole receipt is saved and opened.
        w.belgeyazClick();
        QCOMPARE(ui.OpenedDocuments(), QStringList{w.ReceiptPath()});
        QFile saved(w.ReceiptPath());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith("%PDF"));
        saved.close();
        QCOMPARE(FData.Server.Calls(QStringLiteral("SAnalPosPdfVer")).last().Inputs, QJsonArray{pos});
        // After the download the connection is closed again.
        QVERIFY(!form.bagc->Connected());

        // A size that does not match: the older file is gone and nothing opens, silently.
        FData.Server.SetFault(QStringLiteral("SAnalPosPdfVer"), StandinFault::WrongStreamSize);
        // Before opening, the saved size is checked against what the server announced; on a
        // mismatch the older file is deleted and nothing is opened, with no message.
        w.belgeyazClick();
        QVERIFY(!QFile::exists(w.ReceiptPath()));
        QCOMPARE(ui.OpenedDocuments().size(), 1);
        // A failing call, and a missing receipt (size 0), alike.
        FData.Server.SetFault(QStringLiteral("SAnalPosPdfVer"), StandinFault::Error);
        w.belgeyazClick();
        FData.Server.ClearFaults();
        // This number has no receipt, so the server answers with size 0, which is handled like a
        // failure.
        w.sirano = 123456789;
        w.belgeyazClick();
        QVERIFY(!QFile::exists(w.ReceiptPath()));
        QCOMPARE(ui.OpenedDocuments().size(), 1);

        QVERIFY(ui.Messages().isEmpty());

        // What stays at the path because it cannot be deleted (here a folder) is not taken for
        // the new receipt: only a file this click wrote whole is opened, and the user reads why.
        w.sirano = n;
        // A folder now stands where the receipt would be written, so it cannot be deleted or
        // replaced; the user gets a message naming the path.
        QVERIFY(QDir().mkpath(w.ReceiptPath() + QStringLiteral("/eski")));
        w.belgeyazClick();
        QCOMPARE(ui.OpenedDocuments().size(), 1);
        QCOMPARE(ui.Texts(), QStringList{QStringLiteral("Belge kaydedilemedi: %1\n\"%1\" bir klasörün adı. Lütfen dosya "
                                                        "için başka bir ad seçin.")
                                             .arg(w.ReceiptPath())});
        // Messages are cleared so the final check sees only what the next click adds.
        ui.ClearMessages();
        QVERIFY(QDir(w.ReceiptPath()).removeRecursively());
        // The same when the server's receipt does not arrive whole.
        FData.Server.SetFault(QStringLiteral("SAnalPosPdfVer"), StandinFault::WrongStreamSize);
        QVERIFY(QDir().mkpath(w.ReceiptPath() + QStringLiteral("/eski")));
        w.belgeyazClick();
        QCOMPARE(ui.OpenedDocuments().size(), 1);
        QVERIFY(QDir(w.ReceiptPath()).removeRecursively());
        FData.Server.ClearFaults();
        QVERIFY(ui.Messages().isEmpty());
    }

    void collectionWithoutVirtualPos()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        const int idno = FData.Scalar(QStringLiteral("SELECT SIRANO FROM tahsilat WHERE SANALPOS = 0 LIMIT 1")).toInt();
        bool pdf = true;
        int rows = -1;
        QStringList headers;
        // The callback runs once the modal dialog is shown; it records the dialog's state, then
        // clicks Kapat so that ShowCollection can return.
        OnModal<Tayrinti_tahsilat>([&](Tayrinti_tahsilat *w) {
            pdf = w->belgeyaz->isVisible();
            rows = w->cxGrid2->ShownRecordCount();
            for (int c : w->cxGrid2->VisibleColumns())
                headers << w->cxGrid2->Column(c).HeaderText();
            w->Kapat->click();
        });
        form.sccariekstre->ShowCollection(idno);
        // Without a virtual POS, the receipt button stays hidden.
        QVERIFY(!pdf);
        QCOMPARE(rows, 1);
        QCOMPARE(headers, (QStringList{"Tarih", "Türü", "Cins", "Vade", "Tutar", "Açıklama"}));
    }

    void unreachableServerShowsNoOrderWindow()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        const int idno = FData.Scalar(QStringLiteral("SELECT MIN(SIRANO) FROM siparis WHERE CARINO = 1001")).toInt();
        // The connection is pointed at a port nothing listens on, so the first server call fails.
        form.bagc->SetParam(QStringLiteral("Port"), QString::number(testsupport::ClosedPort()));
        bool shown = false;
        // The 500 ms limit bounds how long OnModal waits for a dialog that should never appear.
        OnModal<Tayrinti_siparis>([&shown](Tayrinti_siparis *w) { shown = true; w->close(); }, 500);
        form.sonceki->ShowOrder(idno);
        QVERIFY(!shown);
        // One opener's one message: the footer is not tried after the lines failed.
        QCOMPARE(ui.Texts(), QStringList{"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"});
    }

    void serverErrorEndsTheCommandWithItsMessage()
    {
        TRecordingUi ui;
        TTestForm1 form;
        QVERIFY(LogInAndShow(form));
        FData.Server.SetFault(QStringLiteral("FaturaGetir"), StandinFault::Error, QStringLiteral("Fatura bulunamadı"));
        bool shown = false;
        OnModal<Tayrinti_fatura>([&shown](Tayrinti_fatura *w) { shown = true; w->close(); }, 500);
        // The server's fault reaches the caller as an exception rather than as a shown window.
        QVERIFY_THROWS_EXCEPTION(std::exception, form.sccariekstre->ShowInvoice(1));
        // The wait outlasts OnModal's 500 ms, so a dialog appearing late would still set shown.
        QTest::qWait(600);
        QVERIFY(!shown);
        // Even when the call throws, the connection is left closed.
        QVERIFY(!form.bagc->Connected());
    }
};

// QTEST_MAIN, rather than the GUI-less variant, is used because these tests show widgets and wait
// for them to be exposed.
QTEST_MAIN(TestAyrinti)
#include "test_ayrinti.moc"
