// The update window: download with and without a known length, HTTP and connection errors, the
// saved file, the set-up program's start and the end of the process.
#include "httpresponder.h"
#include "login/dosyaindir.h"
#include "recordingui.h"
#include "testsupport.h"
#include "windowtests.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

// Each test sets TOLVAR_UPDATE_URL before building the window, and FHome serves as the home
// folder, so the download lands under FHome/Downloads.
class TestDosyaIndir : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        // If the temporary folder could not be made, the tests would write into the real home's
        // Downloads.
        QVERIFY(FHome.isValid());
        // The downloads folder follows HOME when no user-dirs file says otherwise.
        testsupport::UseHomeFolder(FHome.path());
        // Every test compares the saved file and Tdosyaindir::TargetPath() with this path.
        FTarget = FHome.path() + "/Downloads/TolvarSetup.exe";
    }

    void init()
    {
        // Each test starts without the file; some then write a leftover there on purpose.
        QFile::remove(FTarget);
    }

    void windowInformsOnly()
    {
        // The window is never shown in this test; only the address it reads from the variable is
        // checked.
        qputenv("TOLVAR_UPDATE_URL", "http://127.0.0.1:1/exe/TolvarSetup.exe");
        Tdosyaindir w(nullptr, 6);
        QCOMPARE(w.windowTitle(), QString("Dosya İndir"));
        QCOMPARE(w.sLabel1->text(), QString("Tolvar Otomotiv B2B Programının\nYeni versiyonu indirilecektir\n"
                                            "Lütfen Bekleyiniz...!\nVersion: 6-5"));
        QCOMPARE(w.bilgi->text(), QString("bilgi"));
        QCOMPARE(w.size(), QSize(543, 309));
        QCOMPARE(w.Address(), QUrl("http://127.0.0.1:1/exe/TolvarSetup.exe"));
        QCOMPARE(Tdosyaindir::TargetPath(), FTarget);
        QVERIFY(!w.basladi);
        // The window has no buttons at all, so the user cannot cancel the update from it.
        QVERIFY(w.findChildren<QAbstractButton *>().isEmpty());
    }

    void progressText()
    {
        // Worked example: 1 MiB of 4 MiB is 25 %, shown as "%25,00" with the percent sign first
        // and "1,00/4,00 Mb" with decimal commas.
        QCOMPARE(Tdosyaindir::ProgressText(1 << 20, 4 << 20), QString("Bilgi: %25,00  İndirilen: 1,00/4,00 Mb"));
        // No thousands grouping, as "%f" prints.
        QCOMPARE(Tdosyaindir::ProgressText(qint64(1536) << 20, qint64(3000) << 20),
                 QString("Bilgi: %51,20  İndirilen: 1536,00/3000,00 Mb"));
    }

    void knownLengthShowsProgressAndStartsSetup()
    {
        THttpResponder http;
        // A 4 MiB body that the responder stops sending after its first 1 MiB, so the test can
        // check the state halfway through.
        http.Body = Pattern(4 << 20);
        http.HoldAfter = 1 << 20;
        qputenv("TOLVAR_UPDATE_URL", http.Url("/exe/TolvarSetup.exe").toLatin1());
        WriteFile(FTarget, "eski kurulum");  // a leftover from an earlier update

        TRecordingUi ui;
        Tdosyaindir w(nullptr, 6);
        w.show();
        // QTRY waits until the progress reaches the point where the responder holds.
        QTRY_COMPARE(w.bilgi->text(), QString("Bilgi: %25,00  İndirilen: 1,00/4,00 Mb"));
        QCOMPARE(w.ProgressBar1->maximum(), 4 << 20);
        QCOMPARE(w.ProgressBar1->value(), 1 << 20);
        QVERIFY(!QFile::exists(FTarget));  // the leftover is gone; nothing half-written in its place

        // While the body arrives the window cannot be closed, and activating it again starts nothing.
        w.close();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        w.hide();
        w.show();
        w.activateWindow();
        QTest::qWait(50);
        // Still one request: hiding, showing and activating the window again did not start a
        // second download.
        QCOMPARE(http.Requests().size(), 1);

        // Release lets the rest of the body through, so the download can finish.
        http.Release();
        // The process ends with code 0 once the set-up program has been started.
        QTRY_COMPARE(ui.ExitCodes(), QList<int>{0});
        QCOMPARE(w.bilgi->text(), QString("Bilgi: %100,00  İndirilen: 4,00/4,00 Mb"));
        QCOMPARE(testsupport::ReadFile(FTarget), http.Body);
        // The saved file needs the owner's execute permission so it can be started.
        QVERIFY(QFile::permissions(FTarget) & QFile::ExeOwner);
        QCOMPARE(ui.Launches().size(), 1);
        QCOMPARE(ui.Launches()[0].Program, FTarget);
        QCOMPARE(ui.Launches()[0].Arguments, QStringList{"/silent"});
        QVERIFY(ui.Messages().isEmpty());

        // The request is read only after the download, when its headers have all been recorded.
        const THttpResponder::TRequest &r = http.Requests()[0];
        QCOMPARE(r.Method, QByteArray("GET"));
        QCOMPARE(r.Path, QByteArray("/exe/TolvarSetup.exe"));
        QCOMPARE(r.Headers.value("accept-language"), QByteArray("en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4"));
        QVERIFY(r.Headers.value("user-agent").startsWith("Mozilla/5.0 (Windows NT 10.0; Win64; x64)"));
        QVERIFY(r.Headers.value("accept").startsWith("text/html,application/xhtml+xml"));
    }

    void unknownLengthShowsNoProgress()
    {
        THttpResponder http;
        // Without a Content-Length the total is unknown, so the label keeps "bilgi" and the bar
        // stays at 0; the file is still saved and started.
        http.Body = Pattern(300000);
        http.SendLength = false;
        qputenv("TOLVAR_UPDATE_URL", http.Url("/exe/TolvarSetup.exe").toLatin1());

        TRecordingUi ui;
        Tdosyaindir w(nullptr, 7);
        w.show();
        QTRY_COMPARE(ui.ExitCodes(), QList<int>{0});
        QCOMPARE(w.bilgi->text(), QString("bilgi"));
        QCOMPARE(w.ProgressBar1->value(), 0);
        QCOMPARE(testsupport::ReadFile(FTarget), http.Body);
        QCOMPARE(ui.Launches().size(), 1);
        QCOMPARE(ui.Launches()[0].Arguments, QStringList{"/silent"});
    }

    // Every failure shows the error box, saves and starts nothing, and ends the process.
    void failuresEndWithErrorBox_data()
    {
        // Mode 0 is a 404 reply, 1 a refused connection, and 2 a body shorter than its announced
        // length; for mode 2 the error is empty, so only the "Hata Oluştu !\nHata: " prefix is
        // checked.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("404") << 0 << QString("Güncelleme dosyası indirilemedi. Lütfen biraz sonra tekrar deneyin.");
        QTest::newRow("refused") << 1 << QString("Güncelleme sunucusuna bağlanılamadı. İnternet bağlantınızı kontrol "
                                                 "edip tekrar deneyin.");
        QTest::newRow("short body") << 2 << QString();
    }

    void failuresEndWithErrorBox()
    {
        QFETCH(int, mode);
        QFETCH(QString, error);
        THttpResponder http;
        http.Body = Pattern(5000);
        if (mode == 0) {
            http.Status = 404;
            http.Reason = "Not Found";
            http.Body = "<html>yok</html>";
        } else if (mode == 2) {
            http.AnnouncedExtra = 1000;
        }
        QString url = http.Url("/exe/TolvarSetup.exe");
        if (mode == 1) {
            // The listener only reserves a free port; it is destroyed when this block ends, so
            // connections to that port are refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            url = QString("http://127.0.0.1:%1/exe/TolvarSetup.exe").arg(closed.serverPort());
        }
        qputenv("TOLVAR_UPDATE_URL", url.toLatin1());
        // A leftover file is written so the test can show that it is removed even when the
        // download fails.
        WriteFile(FTarget, "eski kurulum");

        TRecordingUi ui;
        Tdosyaindir w(nullptr, 6);
        w.show();
        QTRY_COMPARE(ui.ExitCodes(), QList<int>{0});
        QCOMPARE(ui.Messages().size(), 1);
        const TRecordedMessage m = ui.Messages()[0];
        QCOMPARE(m.Kind, mtError);
        QCOMPARE(m.Buttons, TMsgDlgButtons({mbOK}));
        QVERIFY2(m.Text.startsWith("Hata Oluştu !\nHata: " + error), qPrintable(m.Text));
        QVERIFY(ui.Launches().isEmpty());
        QVERIFY(!QFile::exists(FTarget));
        // The Downloads folder must be empty, with no partial file left under another name.
        QCOMPARE(QDir(FHome.path() + "/Downloads").entryList(QDir::Files), QStringList());
    }

    // The request asks for "gzip, deflate" itself and saves the decoded body; a body that does not
    // decode to its end is a failed download.
    void encodedBodies_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<int>("windowBits");
        QTest::addColumn<int>("cut");  // bytes cut off the end of the encoded body
        QTest::addColumn<bool>("saved");
        // The zlib windowBits value picks the wrapper: 16+15 gives gzip, 15 a zlib wrapper and -15
        // bare deflate. "br" is not among the offered encodings, and cutting 100 bytes leaves a
        // stream that does not reach its end.
        QTest::newRow("gzip") << QByteArray("gzip") << 16 + 15 << 0 << true;
        QTest::newRow("deflate in zlib wrapper") << QByteArray("deflate") << 15 << 0 << true;
        QTest::newRow("bare deflate") << QByteArray("deflate") << -15 << 0 << true;
        QTest::newRow("gzip cut short") << QByteArray("gzip") << 16 + 15 << 100 << false;
        QTest::newRow("not offered") << QByteArray("br") << 16 + 15 << 0 << false;
    }

    void encodedBodies()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(int, windowBits);
        QFETCH(int, cut);
        QFETCH(bool, saved);
        const QByteArray plain = Pattern(300000);
        THttpResponder http;
        http.Body = Compress(plain, windowBits);
        // A body smaller than the plain text shows that compression took place, and being larger
        // than the cut keeps the chop meaningful; Compress returns an empty array on failure,
        // which fails this check.
        QVERIFY(http.Body.size() > cut && http.Body.size() < plain.size());
        http.Body.chop(cut);
        http.ExtraHeaders = "Content-Encoding: " + encoding + "\r\n";
        qputenv("TOLVAR_UPDATE_URL", http.Url("/exe/TolvarSetup.exe").toLatin1());

        TRecordingUi ui;
        Tdosyaindir w(nullptr, 6);
        w.show();
        QTRY_COMPARE(ui.ExitCodes(), QList<int>{0});
        // The header must be exactly the one the request sets for itself.
        QCOMPARE(http.Requests()[0].Headers.value("accept-encoding"), QByteArray("gzip, deflate"));
        if (saved) {
            QCOMPARE(testsupport::ReadFile(FTarget), plain);
            QCOMPARE(ui.Launches().size(), 1);
            QVERIFY(ui.Messages().isEmpty());
        } else {
            QVERIFY(ui.Launches().isEmpty());
            QVERIFY(!QFile::exists(FTarget));
            QCOMPARE(ui.Messages().size(), 1);
            QVERIFY2(ui.Messages()[0].Text.startsWith("Hata Oluştu !\nHata: "), qPrintable(ui.Messages()[0].Text));
        }
    }

    void unsavableFileLeavesWindowClosable()
    {
        THttpResponder http;
        http.Body = Pattern(1000);
        qputenv("TOLVAR_UPDATE_URL", http.Url("/exe/TolvarSetup.exe").toLatin1());
        QVERIFY(QDir().mkpath(FTarget));  // a folder in the file's place cannot be replaced

        TRecordingUi ui;
        Tdosyaindir w(nullptr, 6);
        w.show();
        QTRY_COMPARE(ui.Messages().size(), 1);
        // The save failure shows an error, unlike the download failures, which end the process.
        QCOMPARE(ui.Messages()[0].What, TRecordedMessage::Error);
        // Why, in a sentence, not the system's "Is a directory".
        QCOMPARE(ui.Messages()[0].Text, "Dosya kaydedilemedi: " + FTarget + "\n\"" + FTarget
                                            + "\" bir klasörün adı. Lütfen dosya için başka bir ad seçin.");
        // The process keeps running, so the login can go on once the window is closed.
        QVERIFY(ui.ExitCodes().isEmpty());
        QVERIFY(ui.Launches().isEmpty());
        // The user closes the window and the login goes on.
        w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // The folder is removed so that init in later tests can delete a plain file at this path.
        QDir(FTarget).removeRecursively();
    }

private:
    // Deterministic bytes: i*31 steps through the byte values, and i/997 shifts the sequence every
    // 997 bytes, so the data compresses but does not simply repeat every 256 bytes. For example,
    // i=997 gives 30907+1=30908, and 30908 & 0xFF is 188.
    static QByteArray Pattern(int n)
    {
        QByteArray b(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            b[i] = char((i * 31 + i / 997) & 0xFF);
        return b;
    }
    static QByteArray Compress(const QByteArray &plain, int windowBits)
    {
        z_stream z{};
        if (::deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return {};
        // deflateBound must run after deflateInit2 because the bound depends on the window and
        // wrapper chosen there; with that much room, a single Z_FINISH call completes the stream.
        QByteArray out(int(::deflateBound(&z, uLong(plain.size()))), Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
        z.avail_in = uInt(plain.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        const int r = ::deflate(&z, Z_FINISH);
        // The buffer is trimmed to the bytes deflate actually wrote.
        out.resize(qsizetype(z.total_out));
        ::deflateEnd(&z);
        // Anything other than Z_STREAM_END returns an empty array.
        return r == Z_STREAM_END ? out : QByteArray();
    }
    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        // The temporary home starts empty, so the Downloads folder is created first. A failed
        // QVERIFY here returns only from this helper.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The folder lives as long as the test object, so every test shares the same home.
    QTemporaryDir FHome;
    QString FTarget;
};

QTEST_MAIN(TestDosyaIndir)
#include "test_dosyaindir.moc"
