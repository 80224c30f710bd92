// The general menu's windows opened from a representative's main window: the mail form, the
// password-change request and the reports, each modal over the main window and gone after it.
#include "baglantiu.h"
#include "basket/addtobasket.h"
#include "basket/basket.h"
#include "basket/baskettab.h"
#include "customer/seccari.h"
#include "forms/kullanicikayitu.h"
#include "forms/mailformu.h"
#include "forms/raporformu.h"
#include "gridview.h"
#include "history/historytab.h"
#include "login/girisformu.h"
#include "main/Unit1.h"
#include "main/announcementtab.h"
#include "main/mainbanners.h"
#include "modaltest.h"
#include "recordingui.h"
#include "sqlconnection.h"
#include "standinprocess.h"
#include "stock/promotiontab.h"
#include "stock/stocktab.h"
#include "testsupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// One main window, logged in as the representative, is built in initTestCase and shared by every
// test. Each test must therefore close whatever it opens and must not leave faults on the server.
class TestForm1Forms : public QObject {
    Q_OBJECT

    QTemporaryDir FHome;
    // Started before the main window is built, and stopped only after that window is destroyed in
    // cleanupTestCase.
    StandinServer FServer;
    // Held by unique_ptr so that cleanupTestCase can destroy the window before the server stops.
    std::unique_ptr<TForm1> FForm;

    // Opens the general menu and clicks the item as a user does.
    void Choose(QAction *item)
    {
        QMenu *menu = FForm->Genelmenu;
        // The menu pops up at a point mapped from the window to screen coordinates, as a
        // right-click near its corner would place it.
        menu->popup(FForm->mapToGlobal(QPoint(10, 10)));
        // actionGeometry and the click below only mean something once the menu is on screen, so
        // the test waits for it to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        QVERIFY(FHome.isValid());
        testsupport::UseHomeFolder(FHome.path());
        QVERIFY2(FServer.Start(), qPrintable(FServer.LastError()));
        // This client name comes back as the second input of MobilCariBilgisiGetir in
        // passwordRequestOpensPrefilled.
        FServer.ExportClientEnvironment(QStringLiteral("DEMO-PC-1"));

        TRecordingUi ui;
        FForm = std::make_unique<TForm1>();
        // Both handlers are registered before FormCreate, because login and the customer choice
        // open modally from inside it. The name typed here is the one later expected as
        // "TEMSILCI".
        OnModal<Tgirisform>([](Tgirisform *g) {
            g->adi->clear();
            g->sifre->clear();
            QTest::keyClicks(g->adi, QStringLiteral("temsilci"));
            QTest::keyClicks(g->sifre, QStringLiteral("temsilci1"));
            QTest::keyClick(g->sifre, Qt::Key_Return);
        });
        OnModal<Tseccari>([](Tseccari *w) {
            QTest::mouseClick(w->sBitBtn2, Qt::LeftButton);
            // Customer 1001 is located and its row focused before Button1 is clicked.
            w->CARILER()->Locate(u"CARINO", 1001);
            w->cxGrid1DBTableView1->SetFocusedRecord(w->CARILER()->CurrentRow());
            QTest::mouseClick(w->Button1, Qt::LeftButton);
        });
        QVERIFY(FForm->FormCreate());
        // The window is shown only after its startup loads end, so the menu tests do not race
        // them.
        QTRY_VERIFY(FForm->LoadsFinished());
        FForm->show();
        FForm->activateWindow();
        // The menu popup and its clicks need the main window active.
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    }
    // Tests that count server calls, such as the single MobilCariBilgisiGetir call, see only their
    // own calls.
    void cleanup() { FServer.ClearCallLog(); }
    void cleanupTestCase()
    {
        // The window goes first, so it never talks to a stopped server.
        FForm.reset();
        QVERIFY(FServer.Stop());
    }

    void representativeMenuHasReports()
    {
        QStringList items;
        // Only visible, non-separator actions are compared, by object name and in menu order.
        for (QAction *a : FForm->Genelmenu->actions())
            if (a->isVisible() && !a->isSeparator())
                items << a->objectName();
        QCOMPARE(items, (QStringList{"M1", "N4", "websitesi1", "G1", "R1"}));
    }

    void mailFormOpensModally()
    {
        TRecordingUi ui;
        QString title, user;
        bool ownRecord = false, ownConnection = false, owned = false;
        // The handler must be in place before Choose, since the click opens the window modally.
        // Its checks run later, so the results are read with QTRY below.
        OnModal<Tmailform>([&](Tmailform *f) {
            // Read first, close at once: a failing check must not leave the modal window open.
            title = f->windowTitle();
            user = f->Bilgim->ADI();
            // Pointer comparisons show that the mail form holds its own record and connection, not
            // the main window's, while the main window is its parent.
            ownRecord = f->Bilgim.get() != FForm->sbilgi.get();
            ownConnection = f->con.get() != FForm->bagc.get();
            owned = f->parentWidget() == FForm.get();
            QTest::mouseClick(f->Button1, Qt::LeftButton);
        });
        Choose(FForm->M1);
        QTRY_COMPARE(title, QStringLiteral("Mail Gönder"));
        QCOMPARE(user, QStringLiteral("TEMSILCI"));
        QVERIFY(ownRecord && ownConnection && owned);
        // Once Button1 closes it, no mail form may remain as a child of the main window.
        QTRY_VERIFY(FForm->findChildren<Tmailform *>().isEmpty());
        QVERIFY(ui.Messages().isEmpty());
    }

    void passwordRequestOpensPrefilled()
    {
        TRecordingUi ui;
        QString title, user, firm;
        OnModal<Tkullanicikayit>([&](Tkullanicikayit *f) {
            title = f->windowTitle();
            user = f->kullaniciadi->text();
            firm = f->firmaadi->text();
            QTest::mouseClick(f->Button1, Qt::LeftButton);
        });
        Choose(FForm->N4);
        QTRY_COMPARE(title, QStringLiteral("Şifre Değiştirme İsteği"));
        QCOMPARE(user, QStringLiteral("TEMSILCI"));
        QCOMPARE(firm, FForm->sbilgi->CariAdi());
        QTRY_VERIFY(FForm->findChildren<Tkullanicikayit *>().isEmpty());
        // The prefill asks the server exactly once, with 0 and the client name as inputs.
        const QList<StandinCall> calls = FServer.Calls(QStringLiteral("MobilCariBilgisiGetir"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].Inputs, (QJsonArray{0, "DEMO-PC-1"}));
    }

    // The reports window gets a connection of its own and the login record itself.
    void reportsOpenWithTheirOwnConnection()
    {
        TRecordingUi ui;
        bool seen = false, ownConnection = false, sameRecord = false;
        OnModal<Traporform>([&](Traporform *f) {
            seen = true;
            // The connection must exist and be a different object from the main window's. The
            // login record, by contrast, is the very same pointer.
            ownConnection = f->bag && f->bag.get() != FForm->bagc.get();
            sameRecord = f->sbilgi == FForm->sbilgi.get();
            QTest::mouseClick(f->Button1, Qt::LeftButton);
            // Button1 alone is not relied on to close the window, so it is also closed directly.
            f->close();
        });
        Choose(FForm->R1);
        QTRY_VERIFY(seen);
        QVERIFY(ownConnection && sameRecord);
        QCOMPARE(FServer.Calls(QStringLiteral("RaporAlinanSiparisler")).size(), 1);
        QTRY_VERIFY(FForm->findChildren<Traporform *>().isEmpty());
        QVERIFY(ui.Messages().isEmpty());
    }

    // A password request whose prefill fails shows the error and opens nothing.
    void failingPrefillOpensNothing()
    {
        TRecordingUi ui;
        // The fault is cleared right after the trigger, so later tests get normal answers. The
        // message checks that follow do not wait, so the error must already be recorded when
        // trigger returns.
        FServer.SetFault(QStringLiteral("MobilCariBilgisiGetir"), StandinFault::Error, QStringLiteral("Cari bulunamadı"));
        FForm->N4->trigger();
        FServer.ClearFaults();
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages()[0].What, TRecordedMessage::Error);
        QVERIFY(ui.Messages()[0].Text.contains(QStringLiteral("Cari bulunamadı")));
        // A failed prefill leaves no password-request window behind.
        QVERIFY(FForm->findChildren<Tkullanicikayit *>().isEmpty());
    }
};

QTEST_MAIN(TestForm1Forms)
#include "test_unit1_forms.moc"
