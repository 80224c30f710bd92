// The installed program, unpacked from its Debian packages into a scratch root (TOLVAR_INSTALLED_ROOT,
// as scripts/package --check lays it): the installed client runs on Qt's offscreen platform against
// the installed stand-in server, driven by the plug-in tolvardriver (installeddriver.cpp) for a
// login with a stock search and for the request form in the embedded browser. A file that the
// installation misses fails here, and nothing is taken from the build folder.
#include "standinprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString Root()
{
    return QDir::cleanPath(qEnvironmentVariable("TOLVAR_INSTALLED_ROOT"));
}

// Reads a key of the desktop entry's group: values hold ';' that QSettings would split on.
QString DesktopValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    return {};
}

struct TRun {
    int ExitCode = -1;
    QProcess::ExitStatus Status = QProcess::CrashExit;
    QStringList Lines;    // what the driver printed, without "driver: "
    QString Output;       // everything, for the failure message
};

// Runs the installed client with the driver's scenario against the server, as the computer id.
TRun RunInstalledClient(const StandinServer &server, const QString &computerId, const QString &scenario)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TOLVAR_DRIVER_PLUGIN_DIR));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("tolvardriver:") + scenario);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("TOLVAR_SERVER_HOST"), server.Host());
    env.insert(QStringLiteral("TOLVAR_SERVER_PORT"), QString::number(server.Port()));
    env.insert(QStringLiteral("TOLVAR_WEB_URL"), server.WebUrl());
    env.insert(QStringLiteral("TOLVAR_UPDATE_URL"), server.UpdateUrl());
    env.insert(QStringLiteral("TOLVAR_COMPUTER_ID"), computerId);
    // Nothing of the build folder's: no library path, no module path.
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    env.remove(QStringLiteral("LD_PRELOAD"));

    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.setWorkingDirectory(home.path());
    client.start(Root() + QStringLiteral("/usr/bin/tolvar-b2b"), {});
    TRun run;
    if (!client.waitForStarted(10000)) {
        run.Output = client.errorString();
        return run;
    }
    if (!client.waitForFinished(180000)) {
        client.kill();
        client.waitForFinished(5000);
    }
    run.Output = QString::fromLocal8Bit(client.readAll());
    run.ExitCode = client.exitCode();
    run.Status = client.exitStatus();
    for (const QString &line : run.Output.split(u'\n'))
        if (line.startsWith(QStringLiteral("driver: "))) {
            run.Lines << line.mid(8);
            qInfo().noquote() << line;   // in CI's log: what the installed client showed
        }
    return run;
}

QString Line(const TRun &run, const QString &start)
{
    for (const QString &line : run.Lines)
        if (line.startsWith(start))
            return line;
    return {};
}

const QString AllIconSizes = QStringLiteral("16,22,24,32,48,64,128,256");

} // namespace

class TestInstalledClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (Root().isEmpty() || Root() == QStringLiteral("."))
            QSKIP("TOLVAR_INSTALLED_ROOT names no unpacked installation (scripts/package --check sets it)");
        QVERIFY2(QFile::exists(Root() + QStringLiteral("/usr/bin/tolvar-b2b")), qPrintable(Root()));
        // The server the packages install, not the build's.
        const QString standin = Root() + QStringLiteral("/usr/bin/tolvar-standin");
        QVERIFY2(QFile::exists(standin), qPrintable(standin));
        qputenv("TOLVAR_STANDIN_BIN", standin.toLocal8Bit());
        const QString build = QDir(QStringLiteral(TOLVAR_BUILD_DIR)).canonicalPath();
        QVERIFY2(!QDir(Root()).canonicalPath().startsWith(build + u'/'),
                 "the scratch root must lie outside the build folder, where the client may look for its module");
    }

    // The desktop entry starts the installed program and names an icon that the installed hicolor
    // theme holds in every size; the AppStream metadata launches that desktop entry.
    void desktopEntryIconAndMetadataMatch()
    {
        const QString share = Root() + QStringLiteral("/usr/share");
        const QString entry = share + QStringLiteral("/applications/tolvar-b2b.desktop");
        QVERIFY2(QFile::exists(entry), qPrintable(entry));
        QCOMPARE(DesktopValue(entry, QStringLiteral("Name")), QStringLiteral("Tolvar Otomotiv B2B"));
        const QString exec = DesktopValue(entry, QStringLiteral("Exec")).section(u' ', 0, 0);
        QVERIFY2(QFile::exists(Root() + QStringLiteral("/usr/bin/") + exec), qPrintable(exec));
        const QString icon = DesktopValue(entry, QStringLiteral("Icon"));
        QVERIFY(!icon.isEmpty());
        QVERIFY(QFile::exists(share + QStringLiteral("/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg")));
        for (const QString &size : AllIconSizes.split(u',')) {
            const QString png = share + QStringLiteral("/icons/hicolor/%1x%1/apps/%2.png").arg(size, icon);
            QImage image(png);
            QVERIFY2(!image.isNull(), qPrintable(png));
            QCOMPARE(image.size(), QSize(size.toInt(), size.toInt()));
        }
        const QStringList metainfo = QDir(share + QStringLiteral("/metainfo")).entryList({QStringLiteral("*.metainfo.xml")});
        QCOMPARE(metainfo.size(), 1);
        QFile meta(share + QStringLiteral("/metainfo/") + metainfo.first());
        QVERIFY(meta.open(QIODevice::ReadOnly));
        QVERIFY(meta.readAll().contains("<launchable type=\"desktop-id\">tolvar-b2b.desktop</launchable>"));
    }

    // A dealer logs in and searches the stock; the windows carry the program's icon; "Evet" to the
    // close question ends the program with exit code 0.
    void loginAndStockSearch()
    {
        StandinServer server;
        QVERIFY2(server.Start(), qPrintable(server.LastError()));
        const TRun run = RunInstalledClient(server, QStringLiteral("DEMO-PC"), QStringLiteral("search:BAYI:BAYI1:FREN"));
        QVERIFY2(run.Status == QProcess::NormalExit && run.ExitCode == 0, qPrintable(run.Output));
        QVERIFY2(Line(run, QStringLiteral("login window")).endsWith(QStringLiteral("icon sizes ") + AllIconSizes), qPrintable(run.Output));
        QVERIFY2(Line(run, QStringLiteral("main window \"Tolvar Otomotiv B2B Programı\"")).endsWith(AllIconSizes), qPrintable(run.Output));
        QVERIFY2(QRegularExpression(QStringLiteral("^stock tab \"[1-9][0-9]*=Stok Listesi\"$")).match(Line(run, QStringLiteral("stock tab"))).hasMatch(),
                 qPrintable(run.Output));
        QVERIFY2(!Line(run, QStringLiteral("close question")).isEmpty(), qPrintable(run.Output));

        const QList<StandinCall> fetches = server.Calls(QStringLiteral("BuyukGetir"));
        QCOMPARE(fetches.size(), 1);
        QCOMPARE(fetches.first().Inputs.at(0).toString(), QStringLiteral("DEMO-PC"));
        const QList<StandinCall> searches = server.Calls(QStringLiteral("Tolvar"));
        QCOMPARE(searches.size(), 1);
        QCOMPARE(searches.first().Inputs.at(0).toString(), QStringLiteral("FREN"));
        QVERIFY(server.Stop());
    }

    // A computer that the server does not know gets the request form: the installed browser
    // module (not the build's) shows the stand-in's page; "Kapat" ends the program.
    void requestFormInTheInstalledBrowser()
    {
        StandinServer server;
        QVERIFY2(server.Start(), qPrintable(server.LastError()));
        const TRun run = RunInstalledClient(server, QStringLiteral("KAYITSIZ-PC"), QStringLiteral("request:BAYI:BAYI1"));
        QVERIFY2(run.Status == QProcess::NormalExit && run.ExitCode == 0, qPrintable(run.Output));
        const QString module = Line(run, QStringLiteral("browser module "));
        QVERIFY2(!module.isEmpty(), qPrintable(run.Output));
        const QStringList mapped = module.mid(15).split(u' ', Qt::SkipEmptyParts);
        QCOMPARE(mapped.size(), 1);
        QVERIFY2(QFileInfo(mapped.first()).canonicalFilePath().startsWith(QDir(Root()).canonicalPath() + u'/'), qPrintable(module));
        QCOMPARE(Line(run, QStringLiteral("page ")), QStringLiteral("page \"B2B Kullanıcı İstek Formu\""));
        QCOMPARE(server.Calls(QStringLiteral("BuyukGetir")).size(), 1);
        QVERIFY(server.Stop());
    }
};

QTEST_MAIN(TestInstalledClient)
#include "test_installed_client.moc"
