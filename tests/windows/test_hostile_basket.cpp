// A hostile server on the basket tab: the basket's load and the order confirmation (its delivery
// and cargo lists, the carriers of a cargo type and the order itself), each against every mutation
// of the answer of the operation it calls (hostilefixture.h).
#include "basket/onaysip.h"
#include "clientdataset.h"
#include "hostilefixture.h"
#include "radiogroup.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

using namespace basket;
using namespace hostile;

class TestHostileBasket : public QObject {
    Q_OBJECT
    TStandinAndWindow S;

    TForm1 &Form() { return *S.Form; }

    // "Gönder"; the confirmation dialog, once open, is handed to answer (a dialog left open is
    // cancelled). False when no dialog opened.
    bool Send(const std::function<void(TONAYSIP *)> &answer)
    {
        bool shown = false;
        QPointer<QTimer> waiting = WhenShown<TONAYSIP>([&shown, answer](TONAYSIP *d) {
            shown = true;
            answer(d);
            if (d->isVisible())
                d->reject();
        });
        QTest::mouseClick(Form().ssepet->Button1, Qt::LeftButton);
        delete waiting.data();
        return shown;
    }

    // Chooses the second cargo type (its carriers load) and the first carrier.
    static void ChooseCarrier(TONAYSIP *d)
    {
        if (d->boxkargo->Count() < 2)
            return;
        QRadioButton *b = d->boxkargo->Button(1);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        d->kargocombo->setFocus();
        QTest::keyClick(d->kargocombo, Qt::Key_Down);
    }

    // One operation of the confirmation: the dialog opens on the mutated answer, is looked at and
    // cancelled; a refused answer is reported, and the dialog fits a screen whatever the names.
    void ConfirmationList(const QString &operation,
                          const std::function<void(TServerMethods1Client &, const QJsonArray &)> &probe)
    {
        QVERIFY(ShowBasketTab(Form()));
        const QStringList faults = EveryCase([&](const QString &mutation, quint32 seed) {
            bool shown = false;
            QSize size;
            const TOutcome o = S.Run(
                operation, mutation, seed,
                [&] {
                    shown = Send([&size](TONAYSIP *d) {
                        ChooseCarrier(d);
                        size = d->size();
                        d->grab();
                        QTest::mouseClick(d->Button2, Qt::LeftButton);
                    });
                },
                probe);
            if (!shown)
                return QStringLiteral("the dialog did not open");
            if (QString why = S.Check(o); !why.isEmpty())
                return why;
            if (o.MustReport && o.Messages.isEmpty())
                return QStringLiteral("a refused answer showed nothing");
            if (size.width() > 1300 || size.height() > 800)
                return QStringLiteral("the dialog grew to %1 x %2").arg(size.width()).arg(size.height());
            return QString();
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(S.Start());
        S.Data.SetBasket(ExampleBasket());
        QVERIFY(S.OpenWindow());
    }
    void cleanupTestCase() { QVERIFY(S.Finish()); }

    // The basket tab (SepetVer2): what came is shown and totalled, or the error is reported and
    // the basket shown before stays.
    void basketTab()
    {
        QVERIFY(ShowBasketTab(Form()));
        QVERIFY(Form().Basket->sepet);
        const int columns = Form().Basket->sepet->ColumnCount();
        const QStringList faults = EveryCase([&](const QString &mutation, quint32 seed) {
            const TOutcome o = S.Run(
                QStringLiteral("SepetVer2"), mutation, seed, [&] { ShowBasketTab(Form()); },
                [](TServerMethods1Client &p, const QJsonArray &in) { p.SepetVer2(in[0].toInt()); });
            Form().grab();
            if (QString why = S.Check(o); !why.isEmpty())
                return why;
            if (o.MustReport && o.Messages.isEmpty())
                return QStringLiteral("a refused answer showed nothing");
            if (o.MustReport && (!Form().Basket->sepet || Form().Basket->sepet->ColumnCount() != columns))
                return QStringLiteral("a refused basket is shown");
            return QString();
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The overdue-balance warning of the basket tab (CariVadeGunGecmismiBul) is looked up on the
    // side and says nothing when it fails: a refused answer leaves the label empty.
    void basketWarning()
    {
        S.Data.SetWarning(1001, QStringLiteral("Vadesi geçmiş bakiyeniz bulunmaktadır."));
        const QStringList faults = EveryCase([&](const QString &mutation, quint32 seed) {
            const TOutcome o = S.Run(
                QStringLiteral("CariVadeGunGecmismiBul"), mutation, seed,
                [&] {
                    ShowBasketTab(Form());
                    // The lookup runs on a thread of its own; the label follows its answer.
                    if (!QTest::qWaitFor([&] { return !S.Data.Server.Calls(QStringLiteral("CariVadeGunGecmismiBul")).isEmpty(); }, 10000))
                        qWarning("the warning was not looked up");
                    QTest::qWait(100);
                },
                [](TServerMethods1Client &p, const QJsonArray &in) { p.CariVadeGunGecmismiBul(in[0].toInt()); });
            Form().grab();
            if (QString why = S.Check(o); !why.isEmpty())
                return why;
            if (!o.Messages.isEmpty())
                return QStringLiteral("the warning reported %1").arg(o.Messages.join(u'/'));
            if (o.Refused && !Form().ssepet->lbluyarbakiye->text().isEmpty())
                return QStringLiteral("a refused warning is shown");
            return QString();
        });
        S.Data.SetWarning(1001, QString());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void deliveryKinds()
    {
        ConfirmationList(QStringLiteral("TeslimVer"), [](TServerMethods1Client &p, const QJsonArray &) { p.TeslimVer(); });
    }
    void cargoKinds()
    {
        ConfirmationList(QStringLiteral("KargoVer"), [](TServerMethods1Client &p, const QJsonArray &) { p.KargoVer(); });
    }
    void carriers()
    {
        ConfirmationList(QStringLiteral("KargolarVer"),
                         [](TServerMethods1Client &p, const QJsonArray &in) { p.KargolarVer(in[0].toInt()); });
    }

    // The order (SiparisKaydet) answered with a bent answer: "Sipariş Göndermede Hata" (for an
    // unreadable answer with the note that the order may have reached the server), and the basket
    // and orders stay as the server has them.
    void order()
    {
        QVERIFY(ShowBasketTab(Form()));
        const QStringList faults = EveryCase([&](const QString &mutation, quint32 seed) {
            bool shown = false;
            const TOutcome o = S.Run(
                QStringLiteral("SiparisKaydet"), mutation, seed,
                [&] {
                    shown = Send([](TONAYSIP *d) {
                        ChooseCarrier(d);
                        QTest::mouseClick(d->Button1, Qt::LeftButton);
                    });
                    if (!QTest::qWaitFor([&] { return !Form().ssepet->BasketLoading(); }, 10000))
                        qWarning("the basket did not load");
                },
                [&](TServerMethods1Client &p, const QJsonArray &in) {
                    p.SiparisKaydet(Form().sbilgi.get(), in[1].toInt(), in[2].toInt(), in[3].toInt(), in[4].toString(),
                                    in[5].toInt(), in[6].toInt());
                });
            if (!shown)
                return QStringLiteral("the dialog did not open");
            if (QString why = S.Check(o); !why.isEmpty())
                return why;
            // An answer that cannot be read leaves the order's outcome unknown: the error says so
            // on a second line.
            if (o.Refused && (o.Messages.isEmpty() || !o.Messages.first().startsWith(QStringLiteral("Sipariş Göndermede Hata"))))
                return QStringLiteral("a refused answer showed %1").arg(o.Messages.join(u'/'));
            if (o.Messages.contains(QStringLiteral("Siparişiniz Gönderildi !")))
                return QStringLiteral("a bent answer was taken for a sent order");
            return QString();
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(TestHostileBasket)
#include "test_hostile_basket.moc"
