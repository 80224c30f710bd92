// The recording stand-in for the user-interface services: installed for its lifetime, it records
// each call and answers without showing anything; the widget implementations come back after it.
#include "errors.h"
#include "recordingui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <new>
#include <stdexcept>
#include <unistd.h>

// Registering std::exception_ptr lets errorTexts_data carry a thrown exception as a column value.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestUiServices : public QObject {
    Q_OBJECT

private slots:
    void recordsAndAnswers()
    {
        // The sink and exit hook in force before the recorder exists are remembered so the test
        // can check they come back once the recorder's scope ends.
        TMessageSink *widgetSink = &MessageSink();
        TExitHook *processExit = &ExitHook();
        {
            // Constructing the recorder installs it; the address comparison shows that
            // MessageSink() now returns the recorder itself.
            TRecordingUi ui;
            QCOMPARE(&MessageSink(), static_cast<TMessageSink *>(&ui));

            ShowMessage(QStringLiteral("Kayıt yok"));
            ShowErrorBox(QStringLiteral("Sunucu hatası"));
            // The queued answer is used by the next dialog only. The second dialog finds the queue
            // empty and returns mrOk.
            ui.QueueAnswer(mrCancel);
            QCOMPARE(MessageSink().MessageDialog(QStringLiteral("?"), mtWarning, {mbOK, mbCancel}, mbOK), int(mrCancel));
            QCOMPARE(MessageSink().MessageDialog(QStringLiteral("?"), mtWarning, {mbOK, mbCancel}, mbOK), int(mrOk));
            const QList<TRecordedMessage> m = ui.Messages();
            // Four records are made, in call order: the message, the error box and both dialogs.
            // m[0] carries the program's fixed caption; m[2] is the first dialog, titled for its
            // warning kind and holding the queued answer.
            QCOMPARE(m.size(), 4);
            QCOMPARE(m[0].What, TRecordedMessage::Message);
            QCOMPARE(m[0].Caption, QStringLiteral("Tolvar Otomotiv B2B"));
            QCOMPARE(m[0].Text, QStringLiteral("Kayıt yok"));
            QCOMPARE(m[1].What, TRecordedMessage::Error);
            QCOMPARE(m[2].Caption, QStringLiteral("Uyarı"));
            QCOMPARE(m[2].Result, int(mrCancel));

            // The exit is recorded and returns, so the runner goes on.
            ExitProgram();
            // ExitProgram() with no argument records an exit code of 0, before the 3 from this
            // call.
            ExitProgram(3);
            QCOMPARE(ui.ExitCodes(), QList<int>({0, 3}));

            QVERIFY(UrlOpener().OpenUrl(QUrl(QStringLiteral("https://www.tolvar.com.tr/"))));
            // SetOpenResult(false) makes later open calls report failure; the URL opened before it
            // still succeeded. Both calls are recorded whatever result they returned.
            ui.SetOpenResult(false);
            QVERIFY(!UrlOpener().OpenDocument(QStringLiteral("/tmp/ekstre.pdf")));
            QCOMPARE(ui.OpenedUrls(), QList<QUrl>({QUrl(QStringLiteral("https://www.tolvar.com.tr/"))}));
            QCOMPARE(ui.OpenedDocuments(), QStringList({"/tmp/ekstre.pdf"}));

            // The queued name answers the next file dialog. The open dialog after it finds the
            // queue empty and returns an empty string, as a cancelled dialog would.
            ui.QueueFileName(QStringLiteral("/tmp/sepet.xlsx"));
            QCOMPARE(FileDialogs().GetSaveFileName(nullptr, {"Kaydet", "/tmp", "sepet", "Excel|*.xls*"}),
                     QStringLiteral("/tmp/sepet.xlsx"));
            QCOMPARE(FileDialogs().GetOpenFileName(nullptr, {"Aç", "", "", ""}), QString());   // cancelled
            // The request's filter is recorded exactly as it was passed.
            QCOMPARE(ui.SaveRequests().first().Filter, QStringLiteral("Excel|*.xls*"));
            QCOMPARE(ui.OpenRequests().size(), 1);

            QVERIFY(ProgramLauncher().StartProgram(QStringLiteral("/tmp/TolvarSetup.exe"), {"/S"}));
            QCOMPARE(ui.Launches().first().Program, QStringLiteral("/tmp/TolvarSetup.exe"));
            QCOMPARE(ui.Launches().first().Arguments, QStringList({"/S"}));
        }
        // Leaving the scope destroys the recorder, which puts back the sink and exit hook
        // remembered at the start.
        QCOMPARE(&MessageSink(), widgetSink);
        QCOMPARE(&ExitHook(), processExit);
    }

    // Recorders stack: while the inner one lives it receives the messages; when it is destroyed,
    // the outer one becomes the sink again, not the widget implementation. The outer recorder
    // never sees "iç".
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

    // ExceptionText gives the program's own exceptions their message and standard exceptions their
    // what(); anything else, such as a thrown int, gets a fixed fallback sentence.
    void exceptionTexts()
    {
        QCOMPARE(ExceptionText(std::make_exception_ptr(EServerError(QStringLiteral("Stok bulunamadı")))),
                 QStringLiteral("Stok bulunamadı"));
        QCOMPARE(ExceptionText(std::make_exception_ptr(std::runtime_error("çöktü"))), QStringLiteral("çöktü"));
        QCOMPARE(ExceptionText(std::make_exception_ptr(42)), QStringLiteral("Beklenmeyen bir hata oluştu"));
        TRecordingUi ui;
        // ShowException is called with the exception currently being handled, and the recorder
        // files it as an Error record.
        try {
            throw EConnectionError(QStringLiteral("Bağlantı koptu"));
        } catch (...) {
            ShowException(std::current_exception());
        }
        QCOMPARE(ui.Messages().first().What, TRecordedMessage::Error);
        QCOMPARE(ui.Texts(), QStringList{"Bağlantı koptu"});
    }

    // What the user reads of a failure: the error's own message, the server's text as it stands
    // and our own exceptions' plain Turkish texts alike; no fixed sentence in their place.
    void errorTexts_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server's own text")
            << std::make_exception_ptr(EServerError(QStringLiteral("Bu stok satışa kapalı"))) << "Bu stok satışa kapalı";
        QTest::newRow("refused") << std::make_exception_ptr(EConnectionError(
            QStringLiteral("Sunucuya bağlanılamadı: bağlantı reddedildi"))) << "Sunucuya bağlanılamadı: bağlantı reddedildi";
        QTest::newRow("time-out") << std::make_exception_ptr(EConnectionError(
            QStringLiteral("Sunucu 120 saniye içinde yanıt vermedi; bağlantı kapatıldı")))
                                  << "Sunucu 120 saniye içinde yanıt vermedi; bağlantı kapatıldı";
        QTest::newRow("record") << std::make_exception_ptr(EJsonError(QStringLiteral("Kayıt okunamadı: FADI")))
                                << "Kayıt okunamadı: FADI";
        QTest::newRow("data set") << std::make_exception_ptr(EDatabaseError(QStringLiteral("'SEC' alanı bulunamadı")))
                                  << "'SEC' alanı bulunamadı";
        QTest::newRow("standard") << std::make_exception_ptr(std::out_of_range("Liste indeksi sınırların dışında (3)"))
                                  << "Liste indeksi sınırların dışında (3)";
        // std::bad_alloc is mapped to a fixed sentence of its own instead of its what(), unlike
        // std::out_of_range in the row above.
        QTest::newRow("memory") << std::make_exception_ptr(std::bad_alloc()) << "Bellek yetersiz: işlem tamamlanamadı";
        QTest::newRow("anything") << std::make_exception_ptr(42) << "Beklenmeyen bir hata oluştu";
    }
    void errorTexts()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, shown);
        // The same text must come from ExceptionText and from what ShowException hands to the
        // sink, so the two paths cannot drift apart.
        QCOMPARE(ExceptionText(error), shown);
        TRecordingUi ui;
        ShowException(error);
        QCOMPARE(ui.Texts(), QStringList{shown});
        QCOMPARE(ui.Messages()[0].What, TRecordedMessage::Error);
    }

    // A file that cannot be written: why, in a sentence, found from the path.
    void fileSaveErrorTexts()
    {
        // A directory is created under the file's own name, so the path exists but cannot be
        // written as a file.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("rapor.xlsx"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(FileSaveErrorText(folder),
                 QStringLiteral("\"%1\" bir klasörün adı. Lütfen dosya için başka bir ad seçin.").arg(folder));
        const QString missing = dir.filePath(QStringLiteral("yok"));
        // When the parent folder is missing, the text names that folder, the path without
        // "/rapor.xlsx", not the file.
        QCOMPARE(FileSaveErrorText(missing + QStringLiteral("/rapor.xlsx")),
                 QStringLiteral("\"%1\" klasörü bulunamadı. Lütfen başka bir klasör seçin.").arg(missing));
        const QString plain = dir.filePath(QStringLiteral("rapor2.xlsx"));
        // Only the opening sentence is fixed for a plain path; the rest of the text is not
        // checked.
        QVERIFY(FileSaveErrorText(plain).startsWith(QStringLiteral("\"%1\" dosyası yazılamadı.").arg(plain)));
        // The owner is left with read and execute but no write permission. Write permission is
        // restored afterwards so QTemporaryDir can remove the folder.
        if (::geteuid() != 0) {   // permissions do not hold the administrator back
            const QString locked = dir.filePath(QStringLiteral("kilitli"));
            QVERIFY(QDir().mkpath(locked));
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
            QVERIFY(FileSaveErrorText(locked + QStringLiteral("/a.xlsx")).contains(QStringLiteral("yazma izniniz yok")));
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
};


// QTEST_MAIN is used here rather than the GUI-less form, because the widget implementations
// restored after each recorder belong to an application with a GUI.
QTEST_MAIN(TestUiServices)
#include "test_ui_services.moc"
