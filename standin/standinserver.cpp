/*
 * Runs the demo server. Command-line arguments become Options, and Server::Start registers the
 * operations, opens the database on the data thread, optionally opens a call log, and then starts
 * the protocol server and the web host on the loopback address. Both hosts reach the database
 * through the DataThread, and Banner queries it the same way. Stop shuts the listeners down first
 * and closes the database last. The destructor calls Stop, so a Start that failed halfway is still
 * cleaned up.
 */
#include "standinserver.h"

#include "database.h"
#include "datathread.h"
#include "faults.h"
#include "operations.h"
#include "protocolserver.h"
#include "registry.h"
#include "values.h"
#include "webhost.h"

#include <QCommandLineParser>

namespace standin {

// Returns true only when the server should start. On false, message holds an error, or help text
// when helpOnly is set. Options left unset keep whatever the caller put in options.
bool ParseOptions(const QStringList &arguments, Options &options, QString &message, bool &helpOnly)
{
    helpOnly = false;
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Tolvar Otomotiv B2B deneme sunucusu: uygulama sunucusu ve web sunucusu (127.0.0.1)."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Bu yardımı gösterir."));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Uygulama sunucusunun portu (9090; 0: boş bir port)."), QStringLiteral("port"));
    const QCommandLineOption webPort(QStringLiteral("web-port"), QStringLiteral("Web sunucusunun portu (8080; 0: boş bir port)."), QStringLiteral("port"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("SQLite veri dosyası (yoksa demo verili bellek veritabanı)."), QStringLiteral("dosya"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Boş veri dosyasını demo verisiyle doldurur."));
    const QCommandLineOption callLog(QStringLiteral("call-log"), QStringLiteral("Her çağrıyı bir JSON satırı olarak yazar."), QStringLiteral("dosya"));
    const QCommandLineOption faults(QStringLiteral("faults"), QStringLiteral("Hata tanımları (JSON dizisi), her çağrıdan önce okunur."), QStringLiteral("dosya"));
    const QCommandLineOption control(QStringLiteral("test-control"), QStringLiteral("TStandinControl.SetFault/ClearFaults işlemlerini açar."));
    const QCommandLineOption version(QStringLiteral("client-version"), QStringLiteral("BuyukGetir'in bildirdiği istemci sürümü (5)."), QStringLiteral("sürüm"));
    const QCommandLineOption noAdverts(QStringLiteral("no-adverts"), QStringLiteral("AcilisReklamAdet 0 döner; istemci açılış reklamlarını göstermez (testler için)."));
    p.addOptions({help, port, webPort, db, seed, callLog, faults, control, version, noAdverts});
    if (!p.parse(arguments)) {
        message = p.errorText() + u'\n';
        return false;
    }
    // Any positional argument is an error, reported with the help text appended. helpOnly is true
    // only for -h or --help given with no positional arguments.
    if (p.isSet(help) || !p.positionalArguments().isEmpty()) {
        helpOnly = p.positionalArguments().isEmpty();
        message = (helpOnly ? QString() : QStringLiteral("Beklenmeyen argüman: %1\n").arg(p.positionalArguments().join(u' '))) + p.helpText();
        return false;
    }
    // An unset option leaves out unchanged. Text that is not a number, or a value above 65535,
    // fails. Port 0 passes through, and listening on it picks a free port.
    auto portValue = [&](const QCommandLineOption &o, quint16 &out) {
        if (!p.isSet(o))
            return true;
        bool ok = false;
        const uint v = p.value(o).toUInt(&ok);
        if (!ok || v > 65535) {
            message = QStringLiteral("Geçersiz port: %1\n").arg(p.value(o));
            return false;
        }
        out = quint16(v);
        return true;
    };
    if (!portValue(port, options.Port) || !portValue(webPort, options.WebPort))
        return false;
    options.DbFile = p.value(db);
    options.Seed = p.isSet(seed);
    options.CallLogFile = p.value(callLog);
    options.FaultsFile = p.value(faults);
    options.TestControl = p.isSet(control);
    options.NoAdverts = p.isSet(noAdverts);
    if (p.isSet(version)) {
        bool ok = false;
        options.ClientVersion = p.value(version).toInt(&ok);
        if (!ok) {
            message = QStringLiteral("Geçersiz sürüm: %1\n").arg(p.value(version));
            return false;
        }
    }
    // Checked last, so bad ports or versions are reported first.
    if (options.Seed && options.DbFile.isEmpty()) {
        message = QStringLiteral("--seed bir --db dosyası ister\n");
        return false;
    }
    return true;
}

// Context holds raw pointers to the members above it. Protocol and Web are declared after Context,
// so they are destroyed before the parts they point to.
struct Server::Impl {
    Options Opt;
    DataThread Data;
    Database Db;
    Registry Operations;
    FaultTable Faults;
    CallLog Log;
    ProtocolContext Context;
    std::unique_ptr<ProtocolServer> Protocol;
    std::unique_ptr<WebHost> Web;
    bool Started = false;
};

Server::Server(const Options &options) : d(std::make_unique<Impl>())
{
    d->Opt = options;
}

Server::~Server() { Stop(); }

// Each failure returns false with error set. The setup is not undone here, and Stop clears it
// later.
bool Server::Start(QString &error)
{
    try {
        RegisterAllOperations(d->Operations, d->Db);
    } catch (const std::logic_error &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    try {
        // The database is used only on the data thread. An Exception thrown during opening reaches
        // the catch below. ClientVersion is set before Open, which may use it.
        d->Data.Run([this] {
            d->Db.ClientVersion = d->Opt.ClientVersion;
            d->Db.Open(d->Opt.DbFile, d->Opt.Seed);
            d->Db.NoAdverts = d->Opt.NoAdverts;
        });
    } catch (const Exception &e) {
        error = e.Message();
        return false;
    }
    if (!d->Opt.CallLogFile.isEmpty() && !d->Log.Open(d->Opt.CallLogFile)) {
        error = QStringLiteral("Çağrı kaydı yazılamıyor: %1").arg(d->Opt.CallLogFile);
        return false;
    }
    d->Faults.SetFile(d->Opt.FaultsFile);
    d->Context.Operations = &d->Operations;
    d->Context.Data = &d->Data;
    d->Context.Db = &d->Db;
    d->Context.Faults = &d->Faults;
    // Null when no log file was given, so the protocol side can skip logging.
    d->Context.Log = d->Opt.CallLogFile.isEmpty() ? nullptr : &d->Log;
    d->Context.TestControl = d->Opt.TestControl;

    d->Protocol = std::make_unique<ProtocolServer>(d->Context);
    // Only the loopback address is listened on. With port 0, Port() later reports the port
    // actually bound.
    if (!d->Protocol->listen(QHostAddress::LocalHost, d->Opt.Port)) {
        error = QStringLiteral("Port %1 dinlenemiyor: %2").arg(d->Opt.Port).arg(d->Protocol->errorString());
        return false;
    }
    d->Web = std::make_unique<WebHost>(d->Data, d->Db, &d->Faults);
    if (!d->Web->Listen(d->Opt.WebPort, error))
        return false;
    d->Started = true;
    return true;
}

// The listeners are closed before the database, so no request reaches a closed database. Each
// reset is guarded, so Stop works after a partial Start and when called more than once.
void Server::Stop()
{
    if (d->Web)
        d->Web->Close();
    if (d->Protocol)
        d->Protocol->StopAll();
    d->Web.reset();
    d->Protocol.reset();
    d->Data.Run([this] { d->Db.Close(); });
    d->Started = false;
}

// 0 before Start or after Stop.
quint16 Server::Port() const { return d->Protocol ? d->Protocol->serverPort() : 0; }
quint16 Server::WebPort() const { return d->Web ? d->Web->Port() : 0; }

// Each database read goes through Data.Run, so it runs on the data thread. The user list is
// printed only when the database has data.
QString Server::Banner() const
{
    QString s = QStringLiteral("Tolvar Otomotiv B2B deneme sunucusu\n");
    const QString source = d->Data.Run([this] { return d->Db.Source(); });
    const bool hasData = d->Data.Run([this] { return d->Db.HasData(); });
    s += QStringLiteral("Veri: %1%2\n").arg(source, hasData ? QString() : QStringLiteral(" (boş; demo verisi için --seed)"));
    if (hasData) {
        s += QStringLiteral("Kullanıcılar (bilgisayar kimliği, kullanıcı adı, şifre, müşteri tipi):\n");
        const QStringList users = d->Data.Run([this] {
            static const char *const roles[] = {"bayi", "satış temsilcisi", "satış temsilcisi, fiyat değiştirebilir",
                                                "kısıtlı görünüm", "kampanyasız görünüm"};
            QStringList lines;
            QSqlQuery q = d->Db.Exec(QStringLiteral("SELECT BILGISAYARID, ADI, SIFRE, MUSTERITIPI, AKTIF FROM kullanici ORDER BY SIRANO"));
            while (q.next()) {
                const int type = q.value(3).toInt();
                // MUSTERITIPI selects a role from roles. Values outside 0 to 4 get no role text,
                // and users whose AKTIF is not 1 get " (pasif)" appended.
                QString role = type >= 0 && type <= 4 ? QString::fromUtf8(roles[type]) : QString();
                if (q.value(4).toInt() != 1)
                    role += QStringLiteral(" (pasif)");
                // Negative field widths left-align, padding each column to 14, 10 and 10
                // characters.
                lines << QStringLiteral("  %1 %2 %3 %4  %5")
                             .arg(q.value(0).toString(), -14)
                             .arg(q.value(1).toString(), -10)
                             .arg(q.value(2).toString(), -10)
                             .arg(type)
                             .arg(role);
            }
            return lines;
        });
        for (const QString &line : users)
            s += line + u'\n';
        s += QStringLiteral("İstemci için: TOLVAR_COMPUTER_ID=DEMO-PC TOLVAR_SERVER_HOST=127.0.0.1 TOLVAR_SERVER_PORT=%1 "
                            "TOLVAR_WEB_URL=http://127.0.0.1:%2/ TOLVAR_UPDATE_URL=http://127.0.0.1:%2/exe/TolvarSetup.exe\n")
                 .arg(Port()).arg(WebPort());
    }
    s += QStringLiteral("Uygulama sunucusu: 127.0.0.1:%1\n").arg(Port());
    s += QStringLiteral("Web sunucusu: http://127.0.0.1:%1/\n").arg(WebPort());
    if (d->Opt.TestControl)
        s += QStringLiteral("Denetim işlemleri açık (--test-control)\n");
    // The final line gives both ports in a fixed key=value form.
    s += QStringLiteral("tolvar-standin ready port=%1 web-port=%2\n").arg(Port()).arg(WebPort());
    return s;
}

}  // namespace standin
