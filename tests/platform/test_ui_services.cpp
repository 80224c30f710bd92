// The recording stand-in for the user-interface services: installed for its lifetime, it records
// each call and answers without showing anything; the widget implementations come back after it.
#include "errors.h"
#include "recordingui.h"

#include <QtTest>

class TestUiServices : public QObject {
    Q_OBJECT

private slots:
    void recordsAndAnswers()
    {
        TMessageSink *widgetSink = &MessageSink();
        TExitHook *processExit = &ExitHook();
        {
            TRecordingUi ui;
            QCOMPARE(&MessageSink(), static_cast<TMessageSink *>(&ui));

            ShowMessage(QStringLiteral("Kayıt yok"));
            ShowErrorBox(QStringLiteral("Sunucu hatası"));
            ui.QueueAnswer(mrCancel);
            QCOMPARE(MessageSink().MessageDialog(QStringLiteral("?"), mtWarning, {mbOK, mbCancel}, mbOK), int(mrCancel));
            QCOMPARE(MessageSink().MessageDialog(QStringLiteral("?"), mtWarning, {mbOK, mbCancel}, mbOK), int(mrOk));
            const QList<TRecordedMessage> m = ui.Messages();
            QCOMPARE(m.size(), 4);
            QCOMPARE(m[0].What, TRecordedMessage::Message);
            QCOMPARE(m[0].Caption, QStringLiteral("Tolvar Otomotiv B2B"));
            QCOMPARE(m[0].Text, QStringLiteral("Kayıt yok"));
            QCOMPARE(m[1].What, TRecordedMessage::Error);
            QCOMPARE(m[2].Caption, QStringLiteral("Uyarı"));
            QCOMPARE(m[2].Result, int(mrCancel));

            // The exit is recorded and returns, so the runner goes on.
            ExitProgram();
            ExitProgram(3);
            QCOMPARE(ui.ExitCodes(), QList<int>({0, 3}));

            QVERIFY(UrlOpener().OpenUrl(QUrl(QStringLiteral("https://www.tolvar.com.tr/"))));
            ui.SetOpenResult(false);
            QVERIFY(!UrlOpener().OpenDocument(QStringLiteral("/tmp/ekstre.pdf")));
            QCOMPARE(ui.OpenedUrls(), QList<QUrl>({QUrl(QStringLiteral("https://www.tolvar.com.tr/"))}));
            QCOMPARE(ui.OpenedDocuments(), QStringList({"/tmp/ekstre.pdf"}));

            ui.QueueFileName(QStringLiteral("/tmp/sepet.xlsx"));
            QCOMPARE(FileDialogs().GetSaveFileName(nullptr, {"Kaydet", "/tmp", "sepet", "Excel|*.xls*"}),
                     QStringLiteral("/tmp/sepet.xlsx"));
            QCOMPARE(FileDialogs().GetOpenFileName(nullptr, {"Aç", "", "", ""}), QString());   // cancelled
            QCOMPARE(ui.SaveRequests().first().Filter, QStringLiteral("Excel|*.xls*"));
            QCOMPARE(ui.OpenRequests().size(), 1);

            QVERIFY(ProgramLauncher().StartProgram(QStringLiteral("/tmp/TolvarSetup.exe"), {"/S"}));
            QCOMPARE(ui.Launches().first().Program, QStringLiteral("/tmp/TolvarSetup.exe"));
            QCOMPARE(ui.Launches().first().Arguments, QStringList({"/S"}));
        }
        QCOMPARE(&MessageSink(), widgetSink);
        QCOMPARE(&ExitHook(), processExit);
    }

    void nestedRecordersRestoreInOrder()
    {
        TRecordingUi outer;
        {
            TRecordingUi inner;
            ShowMessage(QStringLiteral("iç"));
            QCOMPARE(inner.Texts(), QStringList{"iç"});
        }
        ShowMessage(QStringLiteral("dış"));
        QCOMPARE(outer.Texts(), QStringList{"dış"});
    }

    void exceptionTexts()
    {
        QCOMPARE(ExceptionText(std::make_exception_ptr(EServerError(QStringLiteral("Stok bulunamadı")))),
                 QStringLiteral("Stok bulunamadı"));
        QCOMPARE(ExceptionText(std::make_exception_ptr(std::runtime_error("çöktü"))), QStringLiteral("çöktü"));
        QCOMPARE(ExceptionText(std::make_exception_ptr(42)), QStringLiteral("Beklenmeyen bir hata oluştu."));
        TRecordingUi ui;
        try {
            throw EConnectionError(QStringLiteral("Bağlantı koptu"));
        } catch (...) {
            ShowException(std::current_exception());
        }
        QCOMPARE(ui.Messages().first().What, TRecordedMessage::Error);
        QCOMPARE(ui.Texts(), QStringList{"Bağlantı koptu"});
    }
};

QTEST_MAIN(TestUiServices)
#include "test_ui_services.moc"
