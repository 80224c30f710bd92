#pragma once
// Starts tolvar-standin (TOLVAR_STANDIN_BIN) on free loopback ports for a test, with a call log
// and a faults file that the test may rewrite between calls, and points the client's
// configuration at it. Stops it when destroyed.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

class TStandinFixture {
public:
    explicit TStandinFixture(const QStringList &extraArgs = {})
    {
        FLog = FDir.path() + "/calls.jsonl";
        FFaults = FDir.path() + "/faults.json";
        // Writes an empty JSON array, so the faults file already exists when the server is handed
        // its path.
        SetFaults({});
        const QString bin = qEnvironmentVariable("TOLVAR_STANDIN_BIN");
        FProcess.setProgram(bin);
        // With port 0 the server picks free ports itself; the real numbers are learned from its
        // ready line below.
        FProcess.setArguments(QStringList{"--port", "0", "--web-port", "0", "--call-log", FLog, "--faults", FFaults}
                              + extraArgs);
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start();
        if (!FProcess.waitForStarted(10000))
            return;
        static const QRegularExpression ready("tolvar-standin ready port=(\\d+) web-port=(\\d+)");
        QElapsedTimer t;
        t.start();
        // Output is accumulated, because the ready line may arrive split over several reads. The
        // loop ends on a match, after 20 s, or as soon as the process has exited.
        while (t.elapsed() < 20000 && FPort == 0) {
            FProcess.waitForReadyRead(200);
            FOutput += FProcess.readAll();
            const QRegularExpressionMatch m = ready.match(QString::fromUtf8(FOutput));
            if (m.hasMatch()) {
                FPort = m.captured(1).toInt();
                FWebPort = m.captured(2).toInt();
            }
            if (FProcess.state() == QProcess::NotRunning)
                break;
        }
        if (FPort != 0)
            PointClientHere();
    }

    ~TStandinFixture()
    {
        // Asks the process to terminate first, and kills it only if it has not ended within 5 s.
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(5000)) {
                FProcess.kill();
                FProcess.waitForFinished(5000);
            }
        }
    }

    bool Started() const { return FPort != 0; }
    QString Output() const { return QString::fromUtf8(FOutput); }
    int Port() const { return FPort; }
    int WebPort() const { return FWebPort; }
    QString WebUrl() const { return QString("http://127.0.0.1:%1/").arg(FWebPort); }

    // The client's configuration: server host and port, web and update addresses.
    void PointClientHere() const
    {
        qputenv("TOLVAR_SERVER_HOST", "127.0.0.1");
        qputenv("TOLVAR_SERVER_PORT", QByteArray::number(FPort));
        qputenv("TOLVAR_WEB_URL", WebUrl().toLatin1());
        qputenv("TOLVAR_UPDATE_URL", (WebUrl() + "exe/TolvarSetup.exe").toLatin1());
    }

    // Replaces the faults, e.g. {{"operation","BuyukGetir"},{"kind","null"}}.
    void SetFaults(const QList<QJsonObject> &faults)
    {
        QJsonArray a;
        for (const QJsonObject &f : faults)
            a.append(f);
        QFile f(FFaults);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QJsonDocument(a).toJson(QJsonDocument::Compact));
    }

    // The operations called so far, in order.
    QStringList Calls() const
    {
        QStringList ops;
        QFile f(FLog);
        if (!f.open(QIODevice::ReadOnly))
            return ops;
        // Each non-blank line is one JSON object; a line without "operation" adds an empty string,
        // so the list keeps one entry per logged call.
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                ops << QJsonDocument::fromJson(line).object().value("operation").toString();
        return ops;
    }

private:
    QTemporaryDir FDir;
    QString FLog;
    QString FFaults;
    QProcess FProcess;
    QByteArray FOutput;
    int FPort = 0;
    int FWebPort = 0;
};
