// A hostile server on the stock tab: the stock search and the add-to-basket dialog, each against
// every mutation of the answer of the operation it calls (hostilefixture.h).
#include "basket/stokayarinti.h"
#include "clientdataset.h"
#include "errors.h"
#include "hostilefixture.h"
#include "imagecontrol.h"
#include "utils.h"

#include <QPushButton>
#include <QSpinBox>

using namespace basket;
using namespace hostile;

class TestHostileStock : public QObject {
    Q_OBJECT
    TStandinAndWindow S;

    TForm1 &Form() { return *S.Form; }

    void Search(const QString &text)
    {
        Form().araedit->setText(text);
        QTest::keyClick(Form().araedit, Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return !Form().sstoklistesi->StockSearchRunning(); }, 30000))
            qWarning("the search did not end");
    }

    // A record of the stock list whose stock is not in the basket.
    int FreeRecord()
    {
        TClientDataSet &ds = *Form().sstoklistesi->stok;
        const QList<int> basket = S.Data.Ints(QStringLiteral("SELECT STOKNO FROM sepet WHERE CARINO = 1001"));
        const int no = ds.ColumnIndex(u"STOK_STOKNO");
        for (int r = 0; r < ds.RecordCount(); ++r)
            if (!basket.contains(int(ds.GetInt(r, no))))
                return r;
        return -1;
    }

    // Opens the add-to-basket dialog of a free stock by double click; act answers it.
    bool OpenDialog(const std::function<void(Tstokayarinti *)> &act)
    {
        TGridView *g = Form().sstoklistesi->cxGrid1DBTableView1;
        const int record = FreeRecord();
        if (record < 0)
            return false;
        bool opened = false;
        QPointer<QTimer> waiting = WhenShown<Tstokayarinti>([&opened, act](Tstokayarinti *d) {
            opened = true;
            act(d);
            if (d->isVisible())
                d->reject();
        });
        QTableView *t = g->TableView();
        const QModelIndex index = t->model()->index(record, g->FindColumn(u"ADI"));
        t->scrollTo(index);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(index).center());
        delete waiting.data();
        return opened;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(S.Start());
        QVERIFY(S.OpenWindow());
        QVERIFY(ShowBasketTab(Form()));
    }
    void cleanupTestCase() { QVERIFY(S.Finish()); }

    // The search shows what came, or the connection message and an empty list.
    void stockSearch()
    {
        const QStringList faults = EveryCase([&](const QString &mutation, quint32 seed) {
            const TOutcome o = S.Run(
                QStringLiteral("Tolvar"), mutation, seed, [&] { Search(QStringLiteral("FREN")); },
                [&](TServerMethods1Client &p, const QJsonArray &in) {
                    p.Tolvar(in[0].toString(), Form().sbilgi.get());
                });
            Form().grab();   // every visible cell drawn
            if (QString why = S.Check(o); !why.isEmpty())
                return why;
            if (o.MustReport && !o.Messages.contains(ConnectionFailedMessage()))
                return QStringLiteral("a refused answer showed %1").arg(o.Messages.join(u'/'));
            if (o.MustReport && Form().sstoklistesi->cxGrid1DBTableView1->ShownRecordCount() != 0)
                return QStringLiteral("rows of a refused answer are shown");
            return QString();
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The dialog's picture (ResimVer5): a refused stream is reported and no picture shown; the
    // dialog works on. The dialog is cancelled, so the basket stays as it is.
    void dialogPicture()
    {
        Search(QStringLiteral("FREN"));
        QVERIFY(Form().sstoklistesi->stok && Form().sstoklistesi->stok->RecordCount() > 0);
        const QStringList faults = EveryCase([&](const QString &mutation, quint32 seed) {
            bool opened = false, picture = false;
            const TOutcome o = S.Run(
                QStringLiteral("ResimVer5"), mutation, seed,
                [&] {
                    opened = OpenDialog([&](Tstokayarinti *d) {
                        picture = d->Image1->HasPicture();
                        d->grab();
                        QTest::mouseClick(d->ParcaliTus2, Qt::LeftButton);
                    });
                },
                [](TServerMethods1Client &p, const QJsonArray &in) {
                    int64_t size = 0;
                    const QByteArray stream = p.ResimVer5(in[0].toInt(), size);
                    // A stream that does not hold its announced size is refused as well.
                    if (!ReadServerStream(stream, size))
                        throw EConnectionError(QStringLiteral("size"));
                    QImage image;
                    if (!image.loadFromData(stream, "JPEG"))
                        throw EConnectionError(QStringLiteral("picture"));
                });
            if (!opened)
                return QStringLiteral("the dialog did not open");
            if (QString why = S.Check(o); !why.isEmpty())
                return why;
            if (o.Refused && picture)
                return QStringLiteral("a refused picture is shown");
            return QString();
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Adding (SepetEkle2): a refused answer is reported and nothing is added. An answer the proxy
    // takes but that is not 1 is not reported (the basket stays as the server has it) and the
    // basket is not reloaded as if the line had gone in.
    void dialogAdd()
    {
        Search(QStringLiteral("FREN"));
        const QStringList faults = EveryCase([&](const QString &mutation, quint32 seed) {
            bool opened = false;
            const TOutcome o = S.Run(
                QStringLiteral("SepetEkle2"), mutation, seed,
                [&] {
                    opened = OpenDialog([](Tstokayarinti *d) {
                        d->adet->selectAll();
                        QTest::keyClicks(d->adet, QStringLiteral("2"));
                        QTest::mouseClick(d->ParcaliTus1, Qt::LeftButton);
                    });
                },
                [&](TServerMethods1Client &p, const QJsonArray &in) {
                    p.SepetEkle2(Form().sbilgi.get(), in[1].toInt(), in[2].toInt(), in[3].toString(),
                                 in[4].toString(), in[5].toDouble(), in[6].toDouble(), in[7].toDouble(),
                                 in[8].toDouble(), in[9].toInt(), in[10].toInt(), in[11].toDouble(),
                                 in[12].toDouble(), in[13].toDouble());
                });
            if (!opened)
                return QStringLiteral("the dialog did not open");
            if (QString why = S.Check(o); !why.isEmpty())
                return why;
            if (o.Refused && o.Messages.isEmpty())
                return QStringLiteral("a refused answer showed nothing");
            if (!o.Refused && o.Calls.last().Operation == QLatin1StringView("SepetVer2"))
                return QStringLiteral("the basket was reloaded after an answer other than 1");
            return QString();
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(TestHostileStock)
#include "test_hostile_stock.moc"
