#pragma once
// The stand-in server as a whole: data, operations, the protocol server, the web host, the call
// log and the faults. main() parses the command line and runs one; tests may run one in-process.
#include <QString>
#include <QStringList>
#include <memory>

namespace standin {

struct Options {
    quint16 Port = 9090;        // 0: any free port (the ready line names it)
    quint16 WebPort = 8080;
    QString DbFile;             // empty: a fresh in-memory database with the demo data
    bool Seed = false;          // fill an empty database file with the demo data
    QString CallLogFile;
    QString FaultsFile;
    bool TestControl = false;
    int ClientVersion = 5;      // the client version BuyukGetir reports
    bool NoAdverts = false;     // AcilisReklamAdet answers 0, so no client opens its adverts window
};

// Reads the command line (arguments()[0] is the program). False with a message for "--help" (and
// helpOnly set) or for a bad option.
bool ParseOptions(const QStringList &arguments, Options &options, QString &message, bool &helpOnly);

class Server {
public:
    explicit Server(const Options &options);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Opens the data and starts listening; needs a running (or soon running) event loop on this
    // thread for the web host. False with the reason.
    bool Start(QString &error);
    void Stop();

    quint16 Port() const;
    quint16 WebPort() const;
    // The start-up text: data, demo users, addresses, then the ready line
    // "tolvar-standin ready port=N web-port=M".
    QString Banner() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace standin
