// The connection component and server-method commands against a scripted server on loopback:
// settings, open and clone, parameter lists, values both ways, server errors, time-outs and bad
// input from the wire.
#include "clientdataset.h"
#include "dbxconnection.h"
#include "errors.h"
#include "sqlconnection.h"
#include "test_wire_server.h"
#include "tolvarconfig.h"

#include <QElapsedTimer>
#include <QtTest>
#include <thread>

using testwire::Reply;
using testwire::Server;

namespace {

using D = TDBXDataType;
using Dir = TDBXParameterDirection;

// A few server methods of our own for these tests; the proxy's catalogue is tested with the proxy.
std::optional<std::vector<TDBXParameterInfo>> TestMethods(const QString &text)
{
    // Resolves a method text to its parameter list; installed in initTestCase. An unknown text
    // gives nullopt, and Prepare then raises EInvalidOperation, as preparedParameterList checks
    // with "Yok". Mixed has nine parameters in declaration order, so index 8 is its return value.
    if (text == QLatin1String("TServerMethods1.Mixed"))
        return std::vector<TDBXParameterInfo>{
            {"a", D::Int32, Dir::In},       {"size", D::Int64, Dir::Out}, {"name", D::WideString, Dir::Out},
            {"rec", D::Object, Dir::In},    {"price", D::Double, Dir::In}, {"flag", D::Boolean, Dir::In},
            {"cb", D::Callback, Dir::In},   {"text", D::WideString, Dir::In},
            {"ReturnValue", D::Stream, Dir::ReturnValue}};
    if (text == QLatin1String("TServerMethods1.Rows"))
        return std::vector<TDBXParameterInfo>{{"carino", D::Int32, Dir::In}, {"ReturnValue", D::Reader, Dir::ReturnValue}};
    if (text == QLatin1String("TServerMethods1.Count"))
        return std::vector<TDBXParameterInfo>{{"ReturnValue", D::Int32, Dir::ReturnValue}};
    if (text == QLatin1String("TServerMethods1.Outs"))
        return std::vector<TDBXParameterInfo>{{"i", D::Int32, Dir::Out}, {"d", D::Double, Dir::Out},
                                              {"b", D::Boolean, Dir::Out}, {"rec", D::Object, Dir::Out}};
    return std::nullopt;
}

// Only HostName and Port are overridden; every other stored setting keeps its default. The
// connection is returned unopened.
std::unique_ptr<TSQLConnection> ConnectionTo(int port)
{
    auto c = std::make_unique<TSQLConnection>();
    c->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c->SetParam(QStringLiteral("Port"), QString::number(port));
    return c;
}

// The connection must already be open, since DBXConnection is null while closed. Type and text are
// set before Prepare, which looks the parameters up through the resolver.
std::unique_ptr<TDBXCommand> Prepared(TSQLConnection &c, const QString &method)
{
    auto cmd = c.DBXConnection()->CreateCommand();
    cmd->CommandType = QStringLiteral("DataSnap.ServerMethod");
    cmd->Text = QStringLiteral("TServerMethods1.") + method;
    cmd->Prepare();
    return cmd;
}

// Answers Count with 1, 2, 3, ... per call.
Server::Handler Counter()
{
    // The count is shared and atomic, so every call the server handles, on any of its connections,
    // takes the next number.
    auto n = std::make_shared<std::atomic<int>>(0);
    return testwire::Calls([n](const wire::Request &) {
        const int v = ++*n;
        return Reply::Answer(testwire::Result([v](JsonWriter &w) { w.Int(v); }));
    });
}

// Count's only parameter is its return value, so the result is read from index 0.
int CallCount(TSQLConnection &c)
{
    auto cmd = Prepared(c, QStringLiteral("Count"));
    cmd->ExecuteUpdate();
    return cmd->Parameter(0).Value().GetInt32();
}

// Sets an environment variable for the lifetime of the object.
struct EnvScope {
    QByteArray Name;
    EnvScope(const char *name, const QByteArray &value) : Name(name) { qputenv(name, value); }
    // The variable is removed on destruction rather than set back to an earlier value, so a scope
    // leaves it unset.
    ~EnvScope() { qunsetenv(Name.constData()); }
};

// A stock-like table of every cell kind, with nulls, escapes and Turkish text, and its answer.
TClientDataSet MixedTable(int rows)
{
    // Rows where i % 7 is 0 leave STOKADI null. The other names carry quotes, a tab and dotted and
    // dotless I, repeated one to four times, so escaping and row lengths vary.
    TClientDataSet t;
    t.AddColumn(QStringLiteral("STOKNO"), TFieldType::Int32);
    t.AddColumn(QStringLiteral("STOKADI"), TFieldType::String);
    t.AddColumn(QStringLiteral("FIYAT"), TFieldType::Currency);
    t.AddColumn(QStringLiteral("KAMPANYA"), TFieldType::Boolean);
    t.AddColumn(QStringLiteral("SIRA"), TFieldType::Int64);
    t.AddColumn(QStringLiteral("TARIH"), TFieldType::DateTime);
    t.Open();
    for (int i = 0; i < rows; ++i) {
        const int row = t.AppendRow();
        t.SetInt(row, 0, i);
        if (i % 7)
            t.SetString(row, 1, QStringLiteral("Şanzıman \"%1\" dişlisi\tİÇ").arg(i).repeated(1 + i % 4));
        t.SetDouble(row, 2, i * 0.25 - 3);
        t.SetBool(row, 3, i % 3 == 0);
        t.SetInt(row, 4, int64_t(i) * 1000003);
        t.SetDouble(row, 5, 45000.5 + i / 7.0);
    }
    return t;
}

QByteArray TableAnswer(const TClientDataSet &t)
{
    // Used both to build a server answer and to serialize a received table again, so two tables
    // compare byte for byte.
    return testwire::Result([&](JsonWriter &w) { wire::WriteTable(w, t); });
}

// The message of the connection error that calling Rows on a server answering reply raises.
QString RowsFailure(const Reply &reply)
{
    // The server answers every request with reply, the Connect handshake included, and is torn
    // down when this function returns.
    Server server(testwire::Calls([&](const wire::Request &) { return reply; }));
    auto c = ConnectionTo(server.Port());
    c->Open();
    auto cmd = Prepared(*c, QStringLiteral("Rows"));
    try {
        cmd->ExecuteUpdate();
    } catch (const EConnectionError &e) {
        // A connection left open or a reader handed out turns the text into a message the callers'
        // checks do not accept.
        if (c->Connected() || cmd->Parameter(1).Value().GetDBXReader())
            return QStringLiteral("connection left open or a table given: ") + e.Message();
        return e.Message();
    }
    // Also a text the callers' checks do not accept, so a call that succeeds fails the test.
    return QStringLiteral("no error");
}

}  // namespace

class TestDbx : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetServerMethodResolver(&TestMethods); }

    void storedSettings()
    {
        TSQLConnection c;
        QCOMPARE(c.ConnectionName, QStringLiteral("DataSnapCONNECTION"));
        QCOMPARE(c.DriverName, QStringLiteral("DataSnap"));
        QCOMPARE(c.LoginPrompt, false);
        for (const char *line : {"DriverUnit=Data.DBXDataSnap", "DatasnapContext=datasnap/", "DriverName=DataSnap",
                                 "Port=9090", "CommunicationProtocol=tcp/ip", "Filters={}", "DSProxyPort=8090"})
            QVERIFY2(c.Params.contains(QLatin1String(line)), line);
        QCOMPARE(c.Param(QStringLiteral("HostName")), ServerHost());
        // Keys are matched without regard to case, so "hostname" finds the HostName entry.
        QCOMPARE(c.Param(QStringLiteral("hostname")), ServerHost());  // keys are case-insensitive
        QVERIFY(!c.Connected());
        QCOMPARE(c.DBXConnection(), nullptr);

        const qsizetype n = c.Params.size();
        c.SetParam(QStringLiteral("Port"), QStringLiteral("9191"));
        c.SetParam(QStringLiteral("Extra"), QStringLiteral("a=b"));
        // Setting an existing key replaces its line and a new key appends one, so the list grows
        // by exactly one. A value holding '=' such as "a=b" is kept whole.
        QCOMPARE(c.Params.size(), n + 1);
        QCOMPARE(c.Param(QStringLiteral("Port")), QStringLiteral("9191"));
        QCOMPARE(c.Param(QStringLiteral("Extra")), QStringLiteral("a=b"));
        QCOMPARE(c.Param(QStringLiteral("Missing")), QString());
    }

    void configuration()
    {
        // All four variables are cleared so the built-in defaults show.
        qunsetenv("TOLVAR_SERVER_HOST");
        qunsetenv("TOLVAR_SERVER_PORT");
        qunsetenv("TOLVAR_WEB_URL");
        qunsetenv("TOLVAR_UPDATE_URL");
        QVERIFY(!ServerHost().isEmpty());
        QCOMPARE(ServerPort(), 9090);
        QCOMPARE(WebUrl(), QStringLiteral("http://") + ServerHost() + QStringLiteral("/"));
        QVERIFY(UpdateUrl().endsWith(QLatin1String("/exe/TolvarSetup.exe")));
        QCOMPARE(ConnectTimeoutMs(), 10000);
        QCOMPARE(CallTimeoutMs(), 120000);
        {
            EnvScope host("TOLVAR_SERVER_HOST", "127.0.0.1");
            EnvScope port("TOLVAR_SERVER_PORT", "19090");
            EnvScope connect("TOLVAR_CONNECT_TIMEOUT_MS", "250");
            // A value that is not a number is ignored and the default of 120000 stays.
            EnvScope call("TOLVAR_CALL_TIMEOUT_MS", "abc");  // unusable: the default stays
            QCOMPARE(ServerHost(), QStringLiteral("127.0.0.1"));
            QCOMPARE(ServerPort(), 19090);
            QCOMPARE(WebUrl(), QStringLiteral("http://127.0.0.1/"));
            QCOMPARE(ConnectTimeoutMs(), 250);
            QCOMPARE(CallTimeoutMs(), 120000);
            TSQLConnection c;
            QCOMPARE(c.Param(QStringLiteral("HostName")), QStringLiteral("127.0.0.1"));
            QCOMPARE(c.Param(QStringLiteral("Port")), QStringLiteral("19090"));
        }
        {
            EnvScope web("TOLVAR_WEB_URL", "http://localhost:8080");
            // 70000 is outside the port range, so it is ignored and 9090 stays, while the web URL
            // set beside it gets a trailing '/'.
            EnvScope port("TOLVAR_SERVER_PORT", "70000");
            QCOMPARE(WebUrl(), QStringLiteral("http://localhost:8080/"));
            QCOMPARE(ServerPort(), 9090);
        }
    }

    void openCloseAndClone()
    {
        Server server(Counter());
        auto c = ConnectionTo(server.Port());
        c->Open();
        QVERIFY(c->Connected());
        QVERIFY(c->DBXConnection());
        // A second Open on an open connection sends nothing: one socket and one request.
        c->Open();  // an open connection is left as it is
        QCOMPARE(server.Connections(), 1);
        QCOMPARE(server.Requests().size(), 1);
        // The first request on a new socket is the Connect handshake carrying the datasnap/
        // context and the server class.
        QCOMPARE(server.Requests()[0].kind, wire::Request::Connect);
        QCOMPARE(server.Requests()[0].context, QStringLiteral("datasnap/"));
        QCOMPARE(server.Requests()[0].className, QStringLiteral("TServerMethods1"));

        c->LoginPrompt = true;
        c->ConnectionName = QStringLiteral("Diger");
        // The clone copies name, driver, login flag and settings, but is not connected. Opening it
        // makes a second socket on the server.
        auto clone = c->CloneConnection();
        QVERIFY(!clone->Connected());
        QCOMPARE(clone->ConnectionName, QStringLiteral("Diger"));
        QCOMPARE(clone->DriverName, c->DriverName);
        QCOMPARE(clone->LoginPrompt, true);
        QCOMPARE(clone->Params, c->Params);
        clone->Open();
        QCOMPARE(server.Connections(), 2);  // its own socket
        // All sockets share the server's counter, so calls number 1, 2, 3 across the clone and the
        // original. The clone's third call shows that closing the original leaves the clone
        // working.
        QCOMPARE(CallCount(*clone), 1);
        QCOMPARE(CallCount(*c), 2);
        c->Close();
        QVERIFY(!c->Connected());
        QCOMPARE(c->DBXConnection(), nullptr);
        QCOMPARE(CallCount(*clone), 3);  // the clone goes on by itself
        c->Close();                      // harmless when closed
    }

    void openFailures()
    {
        // Nothing listens: refused at once.
        int freePort;
        {
            // The probe's port is taken while the server lives and freed when it goes out of
            // scope, so nothing listens on it afterwards.
            Server probe(Counter());
            freePort = probe.Port();
        }
        auto c = ConnectionTo(freePort);
        QVERIFY_THROWS_EXCEPTION(EConnectionError, c->Open());
        QVERIFY(!c->Connected());

        // The server refuses the handshake with its own text.
        Server refusing([](const wire::Request &) { return Reply::Error(QStringLiteral("Sunucu bakımda")); });
        auto r = ConnectionTo(refusing.Port());
        try {
            r->Open();
            QFAIL("no error");
        } catch (const EConnectionError &e) {
            // The handshake error text from the server is passed on unchanged as the connection
            // error message.
            QCOMPARE(e.Message(), QStringLiteral("Sunucu bakımda"));
        }
        QVERIFY(!r->Connected());

        // Another protocol version.
        Server other([](const wire::Request &) { return Reply::Answer("{\"connected\":{\"protocol\":2}}"); });
        // A handshake answer naming protocol 2 is refused.
        QVERIFY_THROWS_EXCEPTION(EConnectionError, ConnectionTo(other.Port())->Open());

        // Settings that cannot be used.
        TSQLConnection bad;
        // An empty host and a port that is not a number both fail at Open with a connection error,
        // not later.
        bad.SetParam(QStringLiteral("HostName"), QString());
        QVERIFY_THROWS_EXCEPTION(EConnectionError, bad.Open());
        bad.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        bad.SetParam(QStringLiteral("Port"), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(EConnectionError, bad.Open());
    }

    void connectTimeout()
    {
        // The server accepts the socket but never answers the handshake.
        EnvScope env("TOLVAR_CONNECT_TIMEOUT_MS", "300");
        Server silent([](const wire::Request &) { return Reply::Silence(); });
        auto c = ConnectionTo(silent.Port());
        QElapsedTimer t;
        t.start();
        try {
            c->Open();
            QFAIL("no error");
        } catch (const EConnectionError &e) {
            QVERIFY2(e.Message().contains(QLatin1String("300 ms")), e.what());
        }
        // At least about the configured 300 ms with some slack, and far below the ten-second
        // default, so the environment value is what counts.
        QVERIFY(t.elapsed() >= 250);
        QVERIFY(t.elapsed() < 5000);
        QVERIFY(!c->Connected());
    }

    void preparedParameterList()
    {
        Server server(Counter());
        auto c = ConnectionTo(server.Port());
        c->Open();
        auto cmd = Prepared(*c, QStringLiteral("Mixed"));
        QVERIFY(cmd->Prepared());
        QCOMPARE(cmd->ParameterCount(), 9);
        QCOMPARE(cmd->Parameter(1).Name(), QStringLiteral("size"));
        QCOMPARE(cmd->Parameter(1).Direction(), Dir::Out);
        QCOMPARE(cmd->Parameter(8).DataType(), D::Stream);
        QCOMPARE(cmd->Parameter(8).Direction(), Dir::ReturnValue);
        // Index 9 is one past the nine parameters and raises.
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, cmd->Parameter(9));

        // Accessors of another type are refused.
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, cmd->Parameter(0).Value().SetWideString(QStringLiteral("x")));
        // Parameter 1 is an Int64 output, so reading it as Int32 raises just as writing a string
        // into the Int32 input does.
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, cmd->Parameter(1).Value().GetInt32());

        auto unknown = c->DBXConnection()->CreateCommand();
        unknown->CommandType = QStringLiteral("DataSnap.ServerMethod");
        unknown->Text = QStringLiteral("TServerMethods1.Yok");
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, unknown->Prepare());
        auto sql = c->DBXConnection()->CreateCommand();
        sql->CommandType = QStringLiteral("Dbx.SQL");
        sql->Text = QStringLiteral("TServerMethods1.Count");
        // Only DataSnap.ServerMethod commands can be prepared, even when the text names a known
        // method.
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, sql->Prepare());
        auto unprepared = c->DBXConnection()->CreateCommand();
        // A command with no type or text, never prepared, cannot be executed.
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, unprepared->ExecuteUpdate());
    }

    void valuesBothWays()
    {
        Server server(testwire::Calls([](const wire::Request &r) {
            // Mixed gets its outputs in declaration order: size, name, then the stream return
            // value. Every other method, here Outs, gets its four outputs.
            if (r.method == QLatin1String("Mixed"))
                return Reply::Answer(testwire::Result([](JsonWriter &w) {
                    w.Int(5000000000LL).String(QStringLiteral("rapor ğüşiöç.pdf"));
                    wire::WriteStream(w, QByteArray("%PDF-1.4"));
                }));
            return Reply::Answer(testwire::Result([](JsonWriter &w) {
                w.Int(-7).Double(0.1).Bool(true).Raw("{\"type\":\"x\",\"id\":1,\"fields\":{}}");
            }));
        }));
        auto c = ConnectionTo(server.Port());
        c->Open();
        auto cmd = Prepared(*c, QStringLiteral("Mixed"));
        cmd->Parameter(0).Value().SetInt32(-42);
        cmd->Parameter(3).Value().SetJSONValue("{\"type\":\"baglantiu.TSonucBilgisi\",\"id\":1,\"fields\":{}}");
        cmd->Parameter(4).Value().SetDouble(1234.5);
        cmd->Parameter(5).Value().SetBoolean(true);
        cmd->Parameter(6).Value().SetCallbackValue(nullptr);
        cmd->Parameter(7).Value().SetWideString(QStringLiteral("İSTANBUL \"Avrupa\""));
        cmd->ExecuteUpdate();

        // Only the inputs travel, in declaration order; the callback as null.
        const auto calls = server.Calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].method, QStringLiteral("Mixed"));
        // The sent array holds a, rec, price, flag, cb and text in declaration order. The Out
        // parameters size and name are left out, and quotes in the string are escaped.
        QCOMPARE(calls[0].arguments,
                 QStringLiteral("[-42,{\"type\":\"baglantiu.TSonucBilgisi\",\"id\":1,\"fields\":{}},1234.5,true,null,"
                                "\"İSTANBUL \\\"Avrupa\\\"\"]")
                     .toUtf8());
        QCOMPARE(cmd->Parameter(1).Value().GetInt64(), 5000000000LL);
        QCOMPARE(cmd->Parameter(2).Value().GetWideString(), QStringLiteral("rapor ğüşiöç.pdf"));
        QCOMPARE(cmd->Parameter(8).Value().GetStream(), std::optional<QByteArray>("%PDF-1.4"));

        // A null record input.
        cmd->Parameter(3).Value().SetJSONValue("null");
        cmd->ExecuteUpdate();
        // The null record travels as JSON null in the second place.
        QVERIFY(server.Calls()[1].arguments.startsWith("[-42,null,"));

        auto outs = Prepared(*c, QStringLiteral("Outs"));
        outs->ExecuteUpdate();
        QCOMPARE(outs->Parameter(0).Value().GetInt32(), -7);
        QCOMPARE(outs->Parameter(1).Value().GetDouble(), 0.1);
        QCOMPARE(outs->Parameter(2).Value().GetBoolean(), true);
        QCOMPARE(outs->Parameter(3).Value().GetJSONValue(), QByteArray("{\"type\":\"x\",\"id\":1,\"fields\":{}}"));
    }

    void readerResult()
    {
        Server server(testwire::Calls([](const wire::Request &r) {
            // The argument [0] is answered with a null result, which the second part of this test
            // expects as a null reader.
            if (r.arguments == "[0]")
                return Reply::Answer("{\"result\":[null]}");
            TClientDataSet t;
            t.AddColumn(QStringLiteral("STOKNO"), TFieldType::Int32);
            t.AddColumn(QStringLiteral("STOKADI"), TFieldType::String);
            t.Open();
            for (int i = 1; i <= 3; ++i) {
                const int row = t.AppendRow();
                t.SetInt(row, 0, i);
                t.SetString(row, 1, QStringLiteral("Şanzıman %1").arg(i));
            }
            return Reply::Answer(testwire::Result([&](JsonWriter &w) { wire::WriteTable(w, t); }));
        }));
        auto c = ConnectionTo(server.Port());
        c->Open();
        auto cmd = Prepared(*c, QStringLiteral("Rows"));
        cmd->Parameter(0).Value().SetInt32(12);
        cmd->ExecuteUpdate();
        auto table = cmd->Parameter(1).Value().GetDBXReader();
        QVERIFY(table);
        QVERIFY(table->Active());
        QCOMPARE(table->RecordCount(), 3);
        QCOMPARE(table->FieldByName(u"STOKADI").AsString(), QStringLiteral("Şanzıman 1"));
        // GetDBXReader hands the table over, so a second read of the same value gives null.
        QCOMPARE(cmd->Parameter(1).Value().GetDBXReader(), nullptr);  // given up to the caller

        cmd->Parameter(0).Value().SetInt32(0);
        cmd->ExecuteUpdate();
        QVERIFY(cmd->Parameter(1).Value().IsNull());
        // A null table result is no error and leaves the connection open.
        QVERIFY(c->Connected());
    }

    // Several megabytes of rows: the pages behind the parser are handed back as it goes, by the
    // receiving thread while it is ahead, while it waits for more, or once all has come.
    void largeTableReadWhilePagesAreReleased_data()
    {
        QTest::addColumn<int>("piece");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("at once") << 0 << 0;
        QTest::newRow("pieces with pauses") << 64 * 1024 << 1;
    }

    void largeTableReadWhilePagesAreReleased()
    {
        QFETCH(int, piece);
        QFETCH(int, delayMs);
        constexpr int rows = 40000;
        TClientDataSet t;
        t.AddColumn(QStringLiteral("STOKNO"), TFieldType::Int32);
        t.AddColumn(QStringLiteral("STOKADI"), TFieldType::String);
        t.AddColumn(QStringLiteral("FIYAT"), TFieldType::Currency);
        t.Open();
        for (int i = 0; i < rows; ++i) {
            const int row = t.AppendRow();
            t.SetInt(row, 0, i);
            t.SetString(row, 1, QStringLiteral("Debriyaj seti %1 – uzun açıklama metni ile").arg(i).repeated(1 + i % 3));
            t.SetDouble(row, 2, i * 0.25);
        }
        const QByteArray answer = testwire::Result([&](JsonWriter &w) { wire::WriteTable(w, t); });
        // The answer must span several megabytes so that many pages are used and released while
        // parsing.
        QVERIFY(answer.size() > 4 * 1024 * 1024);
        Reply reply = Reply::Answer(answer);
        reply.PieceBytes = piece;
        reply.PieceDelayMs = delayMs;
        Server server(testwire::Calls([&](const wire::Request &) { return reply; }));
        auto c = ConnectionTo(server.Port());
        c->Open();
        auto cmd = Prepared(*c, QStringLiteral("Rows"));
        cmd->ExecuteUpdate();
        auto got = cmd->Parameter(1).Value().GetDBXReader();
        QCOMPARE(got->RecordCount(), rows);
        // The first, second, middle and last rows are compared cell by cell with the table that
        // was sent.
        for (int row : {0, 1, rows / 2, rows - 2, rows - 1}) {
            QCOMPARE(got->GetInt(row, 0), t.GetInt(row, 0));
            QCOMPARE(got->GetString(row, 1), t.GetString(row, 1));
            QCOMPARE(got->GetDouble(row, 2), t.GetDouble(row, 2));
        }
    }

    // The rows of a large answer are read while the frame still arrives. Whatever the pieces it
    // comes in (all at once, pieces cut anywhere in a row or a cell, a slow trickle), the table
    // is the one the server wrote.
    void tableArrivingInPieces_data()
    {
        QTest::addColumn<int>("piece");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("at once") << 0 << 0;
        QTest::newRow("odd pieces, no pause") << 997 << 0;
        QTest::newRow("slow trickle") << 8192 << 2;
        QTest::newRow("a byte now and then") << 1 << 0;
    }

    void tableArrivingInPieces()
    {
        QFETCH(int, piece);
        QFETCH(int, delayMs);
        // The byte-at-a-time row uses 300 rows instead of 3000 to keep the run short.
        const TClientDataSet t = MixedTable(piece == 1 ? 300 : 3000);
        const QByteArray answer = TableAnswer(t);
        Reply reply = Reply::Answer(answer);
        reply.PieceBytes = piece;
        reply.PieceDelayMs = delayMs;
        Server server(testwire::Calls([&](const wire::Request &r) {
            // Count is answered with 9, so a correct count afterwards shows the next answer is
            // read from a clean stream.
            return r.method == QLatin1String("Rows") ? reply : Reply::Answer("{\"result\":[9]}");
        }));
        auto c = ConnectionTo(server.Port());
        c->Open();
        auto cmd = Prepared(*c, QStringLiteral("Rows"));
        cmd->ExecuteUpdate();
        const auto got = cmd->Parameter(1).Value().GetDBXReader();
        QVERIFY(got);
        QCOMPARE(TableAnswer(*got), answer);
        QCOMPARE(CallCount(*c), 9);  // the frame was read to its end, nothing of it is left over
    }

    // Failures while the frame arrives: the error is the one the whole frame read at once gives
    // (the decoding's own, or the cut or time-out of the reading, which wins as it did when the
    // frame was read before decoding), the connection is closed and no table is handed out.
    void failureWhileTheFrameArrives()
    {
        const QByteArray answer = TableAnswer(MixedTable(3000));
        // Position of the "rows" key, used to put an error inside the first rows.
        const qsizetype rowsAt = answer.indexOf("\"rows\"");
        // Sends the frame in 4096-byte pieces 1 ms apart. The flags make the server close after
        // the bytes or leave the socket open without sending more.
        const auto trickled = [](const QByteArray &frame, bool close = false, bool hang = false) {
            Reply r{frame, 0, close, hang};
            r.PieceBytes = 4096;
            r.PieceDelayMs = 1;
            return r;
        };
        // A frame cut in the middle of a row, after many rows have been read.
        const QByteArray frame = wire::Frame(answer);
        // Three fifths of the frame, then the socket closes, so the cut falls inside the rows
        // after many have been parsed.
        const QString cut = RowsFailure(trickled(frame.left(frame.size() * 3 / 5), true));
        QVERIFY2(cut.contains(QStringLiteral("yanıtın ortasında kesildi")), qPrintable(cut));

        // Bad rows late in the frame: the same message, offset included, at once or trickled.
        QByteArray ragged = answer;
        // Removing one ",true," near the end leaves a late row short of cells.
        const qsizetype late = ragged.lastIndexOf(",true,");
        ragged.replace(late, 6, ",");
        QByteArray badCell = answer;
        // A string cell inserted at the start of the last row puts the wrong kind of value in its
        // first column and gives the row one cell too many.
        badCell.replace(badCell.lastIndexOf("],["), 3, "],[\"x\",");
        QByteArray badJson = answer;
        // A brace written 40 bytes before the end breaks the JSON near its close.
        badJson[badJson.size() - 40] = '}';
        for (const QByteArray &bad : {ragged, badCell, badJson}) {
            const QString whole = RowsFailure(Reply::Answer(bad));
            QVERIFY2(whole.contains(QStringLiteral("Geçersiz veri")), qPrintable(whole));
            // The trickled frame must give exactly the message of the frame read whole, offset
            // included.
            QCOMPARE(RowsFailure(trickled(wire::Frame(bad))), whole);
        }

        // Bad JSON early in a frame that is then cut: the cut is what is reported.
        QByteArray early = answer;
        early[rowsAt + 20] = '{';
        // The frame is cut at half the original frame's length after an early bad byte, and the
        // cut is reported rather than the bad JSON.
        const QString earlyCut = RowsFailure(trickled(wire::Frame(early).left(frame.size() / 2), true));
        QVERIFY2(earlyCut.contains(QStringLiteral("yanıtın ortasında kesildi")), qPrintable(earlyCut));

        // The rest of the frame never comes: the call's time-out, counted from its start.
        {
            EnvScope env("TOLVAR_CALL_TIMEOUT_MS", "400");
            QElapsedTimer t;
            t.start();
            // Half the frame arrives and the rest never comes; the 400 ms call time-out ends the
            // read even though pieces kept arriving for a while.
            const QString timedOut = RowsFailure(trickled(frame.left(frame.size() / 2), false, true));
            QVERIFY2(timedOut.contains(QLatin1String("400 ms")), qPrintable(timedOut));
            QVERIFY(t.elapsed() < 3000);
        }
    }

    void hostNameLookup()
    {
        Server server(Counter());
        auto c = ConnectionTo(server.Port());
        c->SetParam(QStringLiteral("HostName"), QStringLiteral("localhost"));
        c->Open();
        QCOMPARE(CallCount(*c), 1);
        auto bad = ConnectionTo(server.Port());
        bad->SetParam(QStringLiteral("HostName"), QStringLiteral("no-such-host.invalid"));
        // A name under the reserved .invalid domain does not resolve, so Open fails with a
        // connection error.
        QVERIFY_THROWS_EXCEPTION(EConnectionError, bad->Open());
    }

    // The error object at once or arriving a few bytes at a time: EServerError with its text, and
    // the connection goes on with the next call.
    void serverErrorKeepsConnection_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("at once") << 0;
        // The error object arrives three bytes at a time, 1 ms apart.
        QTest::newRow("in pieces") << 3;
    }

    void serverErrorKeepsConnection()
    {
        QFETCH(int, piece);
        Server server(testwire::Calls([piece](const wire::Request &r) {
            if (r.method == QLatin1String("Rows")) {
                Reply error = Reply::Error(QStringLiteral("Cari bulunamadı: 12"));
                error.PieceBytes = piece;
                error.PieceDelayMs = 1;
                return error;
            }
            return Reply::Answer("{\"result\":[7]}");
        }));
        auto c = ConnectionTo(server.Port());
        c->Open();
        auto cmd = Prepared(*c, QStringLiteral("Rows"));
        try {
            cmd->ExecuteUpdate();
            QFAIL("no error");
        } catch (const EServerError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Cari bulunamadı: 12"));
        }
        QVERIFY(c->Connected());
        // The same socket answers the next call with 7, so the error answer was read to its end.
        QCOMPARE(CallCount(*c), 7);
    }

    void badInputFromTheWire_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // raw bytes sent as the answer to Outs
        QTest::addColumn<bool>("close");        // the server closes after sending
        const auto framed = [](const char *json) { return wire::Frame(QByteArray(json)); };
        QTest::newRow("malformed json") << framed("{\"result\":[1,") << false;
        QTest::newRow("not json at all") << framed("hello") << false;
        // Each row holds raw bytes sent as the whole answer to Outs, framed or deliberately
        // unframed, and each must end as a connection error.
        QTest::newRow("zero length") << QByteArray(4, '\0') << false;
        QTest::newRow("over the limit") << QByteArray("\x7f\xff\xff\xff", 4) << false;
        QTest::newRow("dropped mid-prefix") << QByteArray("\x00\x00", 2) << true;
        QTest::newRow("dropped mid-answer") << wire::Frame("{\"result\":[1,2.5,true,null]}").left(12) << true;
        QTest::newRow("dropped before answer") << QByteArray() << true;
        QTest::newRow("too few values") << framed("{\"result\":[1,2.5,true]}") << false;
        QTest::newRow("too many values") << framed("{\"result\":[1,2.5,true,null,5]}") << false;
        QTest::newRow("wrong kind") << framed("{\"result\":[\"1\",2.5,true,null]}") << false;
        // A value too large for the Int32 output.
        QTest::newRow("int32 out of range") << framed("{\"result\":[4294967296,2.5,true,null]}") << false;
        QTest::newRow("null for a number") << framed("{\"result\":[null,2.5,true,null]}") << false;
        QTest::newRow("record not an object") << framed("{\"result\":[1,2.5,true,[]]}") << false;
        QTest::newRow("result not an array") << framed("{\"result\":{}}") << false;
        QTest::newRow("neither result nor error") << framed("{\"answer\":[]}") << false;
        QTest::newRow("error without text") << framed("{\"error\":42}") << false;
        QTest::newRow("empty object") << framed("{}") << false;
        QTest::newRow("trailing text") << framed("{\"result\":[1,2.5,true,null]} x") << false;
    }

    void badInputFromTheWire()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, close);
        // Every request, the handshake included, is answered with these bytes, so the handshake
        // must already fail for such input.
        Server server(testwire::Calls([&](const wire::Request &) { return Reply{bytes, 0, close}; }));
        auto c = ConnectionTo(server.Port());
        c->Open();
        auto cmd = Prepared(*c, QStringLiteral("Outs"));
        QElapsedTimer t;
        t.start();
        try {
            cmd->ExecuteUpdate();
            QFAIL("no error");
        } catch (const EConnectionError &e) {
            QVERIFY(!e.Message().isEmpty());
        }
        QVERIFY(t.elapsed() < 5000);  // no waiting for the call time-out
        // After bad input the connection is closed, so no half-read bytes are left to be taken as
        // the next answer.
        QVERIFY(!c->Connected());     // nothing half-read is left for the next call
        // The command on the closed connection raises again instead of reconnecting.
        QVERIFY_THROWS_EXCEPTION(EConnectionError, cmd->ExecuteUpdate());
    }

    void callTimeoutClosesSoLateAnswerIsNeverRead()
    {
        EnvScope env("TOLVAR_CALL_TIMEOUT_MS", "300");
        auto n = std::make_shared<std::atomic<int>>(0);
        Server server(testwire::Calls([n](const wire::Request &) {
            const int v = ++*n;
            // The first answer comes after the client has given up.
            return Reply::Answer(testwire::Result([v](JsonWriter &w) { w.Int(v); }), v == 1 ? 1000 : 0);
        }));
        auto c = ConnectionTo(server.Port());
        c->Open();
        QElapsedTimer t;
        t.start();
        try {
            CallCount(*c);
            QFAIL("no error");
        } catch (const EConnectionError &e) {
            QVERIFY2(e.Message().contains(QLatin1String("300 ms")), e.what());
        }
        QVERIFY(t.elapsed() >= 250);
        // Under 900 ms, so the client gave up at its time-out and did not wait for the late
        // answer.
        QVERIFY(t.elapsed() < 900);
        QVERIFY(!c->Connected());
        c->Open();
        // The reopened connection gets 2, the answer to its own call, because the late answer was
        // lost with the closed socket.
        QCOMPARE(CallCount(*c), 2);  // the answer to this call, not the late one
    }

    void blockingCallOnAWorkerThread()
    {
        Server server(Counter());
        int got = 0;
        QString error;
        // The connection is opened, used and destroyed within the worker. Exceptions are caught
        // inside, since one escaping a std::thread would end the program.
        std::thread worker([&] {
            try {
                auto c = ConnectionTo(server.Port());
                c->Open();
                got = CallCount(*c);
            } catch (const Exception &e) {
                error = e.Message();
            }
        });
        worker.join();
        QCOMPARE(error, QString());
        QCOMPARE(got, 1);
    }
};

QTEST_GUILESS_MAIN(TestDbx)
#include "test_dbx.moc"
