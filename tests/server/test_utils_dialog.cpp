// The message dialog as callers reach it, and the connection opener's retries and boxes.
#include "beklesinu.h"
#include "errors.h"
#include "recordingui.h"
#include "utils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {
// A connection stand-in: fails the first `failures` opens with the given text.
struct TFakeConnection {
    int failures = 0;
    int opens = 0;
    int closes = 0;
    bool open = false;
    QString text = QStringLiteral("Socket Error # 10061 Connection refused.");
    void Open()
    {
        ++opens;
        if (opens <= failures)
            throw EConnectionError(text);
        open = true;
    }
    void Close()
    {
        ++closes;
        open = false;
    }
    bool Run(int report)
    {
        return OpenConnectionWith([this] { Open(); }, [this] { Close(); }, report);
    }
};

// Answers every modal box with Enter as soon as it shows, noting its title and text.
class TBoxAnswerer : public QObject {
public:
    QStringList Seen;
    TBoxAnswerer()
    {
        connect(&FTimer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == FLast)
                return;
            FLast = modal;
            const QLabel *message = modal->findChild<QLabel *>(QStringLiteral("message"));
            Seen << modal->windowTitle() + QStringLiteral(": ") + (message ? message->text() : QString());
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
        });
        FTimer.start(5);
    }

private:
    QTimer FTimer;
    QPointer<QWidget> FLast;
};
}  // namespace

class TestUtilsDialog : public QObject {
    Q_OBJECT

private slots:
    void dialogGoesThroughTheSink()
    {
        TRecordingUi ui;
        ui.QueueAnswer(mrYes);
        QCOMPARE(ShowMessageDialog(QStringLiteral("Silinsin mi?"), mtConfirmation, {mbYes, mbNo}, mbNo, 0), int(mrYes));
        // Without a queued answer the sink answers the default button, as Enter does.
        QCOMPARE(ShowMessageDialog(QStringLiteral("Silinsin mi?"), mtConfirmation, {mbYes, mbNo}, mbNo, 0), int(mrNo));
        QCOMPARE(ShowMessageDialog(QStringLiteral("Kaydedildi"), mtInformation, {mbOK}, mbOK, 0), int(mrOk));
        const QList<TRecordedMessage> m = ui.Messages();
        QCOMPARE(m.size(), 3);
        QCOMPARE(m[0].What, TRecordedMessage::Dialog);
        QCOMPARE(m[0].Caption, QStringLiteral("Soru"));
        QCOMPARE(m[0].Kind, mtConfirmation);
        QVERIFY(m[0].Buttons == TMsgDlgButtons({mbYes, mbNo}));
        QCOMPARE(m[0].DefaultButton, mbNo);
        QCOMPARE(m[2].Caption, QStringLiteral("Bilgi"));
    }

    void dialogFromAWorkerIsShownOnTheUiThread()
    {
        TRecordingUi ui;
        ui.QueueAnswer(mrNo);
        std::atomic<int> result{-1};
        std::unique_ptr<QThread> worker(QThread::create(
            [&] { result = ShowMessageDialog(QStringLiteral("Devam?"), mtConfirmation, {mbYes, mbNo}, mbYes, 0); }));
        worker->start();
        QTRY_COMPARE(result.load(), int(mrNo));
        worker->wait();
        QVERIFY(ui.Messages().first().OnUiThread);
    }

    // The real dialog behind ShowMessageDialog: Enter answers the caller's default, even No; the
    // message is in 15 point type and the dialog sits in the middle of the main window.
    void realDialogAnswersTheDefaultOnEnter()
    {
        QMainWindow main;
        main.setGeometry(10, 20, 760, 540);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        int pointSize = 0;
        QPoint offset(99, 99);
        QTimer::singleShot(0, [&] {
            QWidget *dlg = QApplication::activeModalWidget();
            QVERIFY(dlg);
            pointSize = dlg->findChild<QLabel *>(QStringLiteral("message"))->font().pointSize();
            offset = dlg->frameGeometry().center() - main.frameGeometry().center();
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(ShowMessageDialog(QStringLiteral("Sepet silinsin mi?"), mtConfirmation, {mbYes, mbNo}, mbNo, 0),
                 int(mrNo));
        QCOMPARE(pointSize, 15);
        QVERIFY(offset.manhattanLength() <= 2);

        QTimer::singleShot(0, [] {
            QWidget *dlg = QApplication::activeModalWidget();
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Escape);
        });
        QCOMPARE(ShowMessageDialog(QStringLiteral("Çıkılsın mı?"), mtConfirmation, {mbYes, mbNo}, mbYes, 0), int(mrNo));
    }

    // Counts and waits of the retry loop (the real connection: test_utils_connection).
    void serverDownEleventhAttemptGivesUp()
    {
        const int report = 1;
        TRecordingUi ui;
        TFakeConnection conn;
        conn.failures = 1000;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!conn.Run(report));
        QVERIFY(clock.elapsed() >= 11 * 500 - 50);   // a wait after every failure, the last one too
        QCOMPARE(conn.opens, 11);
        QCOMPARE(conn.closes, 12);   // once before the first attempt, once after each failure
        const QList<TRecordedMessage> m = ui.Messages();
        QCOMPARE(m.size(), 12);
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(m[i].What, TRecordedMessage::Message);
            QCOMPARE(m[i].Caption, QStringLiteral("Tolvar Otomotiv B2B"));
            QCOMPARE(m[i].Text, conn.text);
        }
        QCOMPARE(m[11].What, TRecordedMessage::Dialog);
        QCOMPARE(m[11].Text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        QCOMPARE(m[11].Kind, mtError);
        QVERIFY(m[11].Buttons == TMsgDlgButtons{mbOK});
    }

    void openOnALaterAttempt()
    {
        TRecordingUi ui;
        TFakeConnection conn;
        conn.failures = 2;
        QVERIFY(conn.Run(1));
        QCOMPARE(conn.opens, 3);
        QVERIFY(conn.open);
        QCOMPARE(ui.Texts(), QStringList({conn.text, conn.text}));

        // Up at once: one attempt, nothing shown, an open connection is closed and opened again.
        ui.ClearMessages();
        conn.opens = conn.closes = conn.failures = 0;
        QVERIFY(conn.Run(1));
        QCOMPARE(conn.opens, 1);
        QCOMPARE(conn.closes, 1);
        QVERIFY(ui.Messages().isEmpty());
    }

    void otherErrorsLeaveTheOpener()
    {
        TRecordingUi ui;
        int opens = 0;
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc,
                                 OpenConnectionWith([&] { ++opens; throw std::bad_alloc(); }, [] {}, 1));
        QCOMPARE(opens, 1);
        QVERIFY(ui.Messages().isEmpty());
    }

    // From a worker, with the real boxes: each is shown on the user-interface thread and the worker
    // waits for the user to close it before it tries again.
    void fromAWorkerWithRealBoxes()
    {
        TBoxAnswerer answerer;
        auto conn = std::make_shared<TFakeConnection>();
        conn->failures = 1000;
        conn->text = QStringLiteral("Sunucu yanıt vermiyor");
        std::atomic<int> result{-1};
        CreateAwait([conn, &result] { result = conn->Run(1) ? 1 : 0; })->Await(nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(result.load(), 0, 30000);
        QStringList expected(11, QStringLiteral("Tolvar Otomotiv B2B: Sunucu yanıt vermiyor"));
        expected << QStringLiteral("Hata: Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
        QTRY_COMPARE(answerer.Seen, expected);
    }
};

QTEST_MAIN(TestUtilsDialog)
#include "test_utils_dialog.moc"
