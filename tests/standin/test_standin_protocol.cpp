#include <QtTest>

#include <QImage>

#include "rawclient.h"
#include "standinprocess.h"
#include "standintest.h"

using namespace standintest;

// The stand-in as a client meets it: the handshake, the login record for a computer, the plain
// text operations, clear errors for everything it does not answer, and the call log.
class TestStandinProtocol : public QObject {
    Q_OBJECT

    StandinServer FServer;

    // Returns a client whose calls are answered straight away, as every case except handshake
    // relies on. It returns nullptr if Open fails, and the caller owns the result and checks it
    // with QVERIFY.
    RawClient *Open()
    {
        auto *c = new RawClient;
        if (!c->Open(FServer.Port())) {
            delete c;
            return nullptr;
        }
        return c;
    }

private slots:
    // Started without --db, --seed or --test-control. The demo computers are still known, and the
    // control class stays off, as the last error row expects.
    void initTestCase() { QVERIFY2(FServer.Start(), qPrintable(FServer.LastError())); }

    // Each row is a refused handshake with the exact error text the server must answer with.
    void handshake_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("error");
        QTest::newRow("context") << QByteArray(R"({"connect":{"context":"rest/","class":"TServerMethods1","protocol":1}})")
                                 << "Bilinmeyen bağlam: rest/";
        QTest::newRow("class") << QByteArray(R"({"connect":{"context":"datasnap/","class":"TAdmin","protocol":1}})")
                               << "Bilinmeyen sunucu sınıfı: TAdmin";
        QTest::newRow("protocol") << QByteArray(R"({"connect":{"context":"datasnap/","class":"TServerMethods1","protocol":2}})")
                                  << "Desteklenmeyen protokol sürümü: 2";
        QTest::newRow("neither") << QByteArray(R"({"hello":1})")
                                 << "Geçersiz istek: \"connect\" ya da \"execute\" bekleniyor";
    }
    void handshake()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, error);
        RawClient c;
        // Connect only opens the socket; the handshake is still missing.
        QVERIFY(c.Connect(FServer.Port()));
        // A call before the handshake is refused, the connection stays.
        QCOMPARE(c.Call(QStringLiteral("EchoString"), {QStringLiteral("x")}).value(QStringLiteral("error")).toString(),
                 QStringLiteral("Bağlantı açılmadan işlem çağrıldı"));
        // Ask sends raw bytes and returns the raw answer, or nothing if no answer arrived.
        const auto answer = c.Ask(request);
        QVERIFY(answer);
        QCOMPARE(QJsonDocument::fromJson(*answer).object().value(QStringLiteral("error")).toString(), error);
        // A good handshake afterwards opens the connection.
        QCOMPARE(c.Ask(R"({"connect":{"context":"datasnap/","class":"TServerMethods1","protocol":1}})").value_or(""),
                 QByteArray(R"({"connected":{"protocol":1}})"));
        QCOMPARE(c.Call(QStringLiteral("EchoString"), {QStringLiteral("x")}).value(QStringLiteral("result")).toArray(),
                 QJsonArray{QStringLiteral("x")});
    }

    // Each row gives a demo computer, its user and password, the customer type, the active flag,
    // and whether the account is tied to its own customer.
    void loginRecordOfEveryDemoUser_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("ownAccount");
        QTest::newRow("dealer") << "DEMO-PC" << "BAYI" << "BAYI1" << 0 << 1 << true;
        QTest::newRow("representative") << "DEMO-PC-1" << "TEMSILCI" << "TEMSILCI1" << 1 << 1 << false;
        QTest::newRow("price changer") << "DEMO-PC-2" << "YONETICI" << "YONETICI2" << 2 << 1 << false;
        QTest::newRow("type 3") << "DEMO-PC-3" << "KISITLI" << "KISITLI3" << 3 << 1 << true;
        QTest::newRow("type 4") << "DEMO-PC-4" << "SINIRLI" << "SINIRLI4" << 4 << 1 << true;
        // An inactive user is still found, with FAKTIF 0.
        QTest::newRow("inactive") << "DEMO-PC-PASIF" << "PASIF" << "PASIF6" << 0 << 0 << true;
    }
    void loginRecordOfEveryDemoUser()
    {
        QFETCH(QString, computer);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, type);
        QFETCH(int, active);
        QFETCH(bool, ownAccount);
        std::unique_ptr<RawClient> c(Open());
        QVERIFY(c);
        QByteArray raw;
        // The raw bytes are kept so that the record's key and field order can be checked.
        const QJsonObject answer = c->Call(QStringLiteral("BuyukGetir"), {computer}, &raw);
        QCOMPARE(answer.value(QStringLiteral("result")).toArray().size(), 1);

        // The record JSON form: type, id, fields, with the fields in declaration order.
        const QByteArray record = ResultRaw(raw, 0);
        const RecordShape shape = Shape(record);
        QCOMPARE(shape.Top, (QStringList{"type", "id", "fields"}));
        QCOMPARE(shape.Type, QStringLiteral("baglantiu.TSonucBilgisi"));
        QCOMPARE(shape.Id, qint64(1));
        QCOMPARE(shape.Fields, (QStringList{"FBILGISAYARID", "FSaticiMail", "FSirano", "FCariAdi", "FSIFRE", "FSaticiNo",
                                            "FCARINO", "FAKTIF", "FKullanicimail", "FADI", "FSaticiTelefon", "Fcarikod",
                                            "FVarmi", "FSaticiAdi", "FBilgiSayarAdi", "FDisip", "FIcip",
                                            "FBilgisayarKullanici", "FMusteriTipi", "FVersion"}));

        const QJsonObject f = QJsonDocument::fromJson(record).object().value(QStringLiteral("fields")).toObject();
        QCOMPARE(f.value(QStringLiteral("FBILGISAYARID")).toString(), computer);
        QCOMPARE(f.value(QStringLiteral("FVarmi")).toBool(), true);
        QCOMPARE(f.value(QStringLiteral("FADI")).toString(), name);
        QCOMPARE(f.value(QStringLiteral("FSIFRE")).toString(), password);
        QCOMPARE(f.value(QStringLiteral("FMusteriTipi")).toInt(), type);
        QCOMPARE(f.value(QStringLiteral("FAKTIF")).toInt(), active);
        QCOMPARE(f.value(QStringLiteral("FVersion")).toInt(), 5);
        QVERIFY(f.value(QStringLiteral("FSirano")).toInt() > 0);
        // Every account has its representative; representatives choose a customer at login.
        QVERIFY(!f.value(QStringLiteral("FSaticiAdi")).toString().isEmpty());
        QVERIFY(f.value(QStringLiteral("FSaticiMail")).toString().contains(u'@'));
        // Only accounts tied to their own customer carry a customer number, name and code. The
        // representative and price-changer rows carry none.
        QCOMPARE(f.value(QStringLiteral("FCARINO")).toInt() > 0, ownAccount);
        QCOMPARE(f.value(QStringLiteral("FCariAdi")).toString().isEmpty(), !ownAccount);
        QCOMPARE(f.value(QStringLiteral("Fcarikod")).toString().isEmpty(), !ownAccount);
        // The computer facts are the client's to fill in.
        QCOMPARE(f.value(QStringLiteral("FIcip")).toString(), QString());
        // The start-up listing names the user.
        QVERIFY(FServer.Output().contains(computer + QStringLiteral(" ")));
        QVERIFY(FServer.Output().contains(password));
    }

    void unknownComputer()
    {
        std::unique_ptr<RawClient> c(Open());
        QVERIFY(c);
        QByteArray raw;
        c->Call(QStringLiteral("BuyukGetir"), {QStringLiteral("BİLİNMEYEN-PC")}, &raw);
        const QJsonObject record = QJsonDocument::fromJson(ResultRaw(raw, 0)).object();
        QCOMPARE(record.value(QStringLiteral("type")).toString(), QStringLiteral("baglantiu.TSonucBilgisi"));
        const QJsonObject f = record.value(QStringLiteral("fields")).toObject();
        // An unknown computer still gets all 20 fields, the same count as a known one.
        QCOMPARE(f.size(), 20);
        QCOMPARE(f.value(QStringLiteral("FVarmi")).toBool(true), false);
        QCOMPARE(f.value(QStringLiteral("FBILGISAYARID")).toString(), QStringLiteral("BİLİNMEYEN-PC"));
        QCOMPARE(f.value(QStringLiteral("FADI")).toString(), QString());
        QCOMPARE(f.value(QStringLiteral("FAKTIF")).toInt(), 0);
        // The unknown record uses customer type 1, where the dealer row uses 0.
        QCOMPARE(f.value(QStringLiteral("FMusteriTipi")).toInt(), 1);
        // The client compares the version before it looks at Varmi: an unknown computer must still
        // reach the request form, not the update window.
        QCOMPARE(f.value(QStringLiteral("FVersion")).toInt(), 5);
        // The identifier is matched exactly.
        c->Call(QStringLiteral("BuyukGetir"), {QStringLiteral("demo-pc")}, &raw);
        QCOMPARE(QJsonDocument::fromJson(ResultRaw(raw, 0)).object().value(QStringLiteral("fields")).toObject()
                     .value(QStringLiteral("FVarmi")).toBool(true), false);
    }

    void customerRecord()
    {
        std::unique_ptr<RawClient> c(Open());
        QVERIFY(c);
        QByteArray raw;
        c->Call(QStringLiteral("BuyukGetir"), {QStringLiteral("DEMO-PC")}, &raw);
        const QJsonObject login = QJsonDocument::fromJson(ResultRaw(raw, 0)).object().value(QStringLiteral("fields")).toObject();
        // The first input is 0, and the second is the computer whose customer record is wanted.
        c->Call(QStringLiteral("MobilCariBilgisiGetir"), {0, QStringLiteral("DEMO-PC")}, &raw);
        const QByteArray record = ResultRaw(raw, 0);
        const RecordShape shape = Shape(record);
        QCOMPARE(shape.Type, QStringLiteral("mobilstokunit.TMobilCariBilgisi"));
        QCOMPARE(shape.Fields, (QStringList{"FBILGISAYARID", "FSEHIR", "FFAX1", "FSATICIMAIL", "FSATICIADI", "FCARIADI",
                                            "FEMAIL", "FVERGIDAIRESI", "FYETKILI", "FAltGrup", "FTEL2", "FSIFRE", "FGSM",
                                            "FTEL1", "FADRES2", "FTLBORC", "FTLALACAK", "FADRES1", "FULKE", "FAnaGrup",
                                            "FCARINO", "FTLBAKIYE", "FVERGINO", "FMAIL", "FOzelKod", "FKULLANICIADI",
                                            "FSATICITELEFON", "FCARIKOD", "FFAX2", "FILCE"}));
        const QJsonObject f = QJsonDocument::fromJson(record).object().value(QStringLiteral("fields")).toObject();
        // The customer record must agree with the login record of the same computer on name and
        // number.
        QCOMPARE(f.value(QStringLiteral("FCARIADI")).toString(), login.value(QStringLiteral("FCariAdi")).toString());
        QCOMPARE(f.value(QStringLiteral("FCARINO")).toInt(), login.value(QStringLiteral("FCARINO")).toInt());
        QCOMPARE(f.value(QStringLiteral("FKULLANICIADI")).toString(), QStringLiteral("BAYI"));
        QCOMPARE(f.value(QStringLiteral("FSIFRE")).toString(), QStringLiteral("BAYI1"));
        // What the request and mail forms fill in.
        for (const char *field : {"FADRES1", "FILCE", "FSEHIR", "FTEL1", "FFAX1", "FVERGIDAIRESI", "FVERGINO", "FYETKILI", "FMAIL"})
            QVERIFY2(!f.value(QLatin1StringView(field)).toString().isEmpty(), field);
        // The balance is debit minus credit, rounded to cents. For example, 1500.50 − 300.25 gives
        // 1200.25.
        QCOMPARE(f.value(QStringLiteral("FTLBAKIYE")).toDouble(),
                 std::round((f.value(QStringLiteral("FTLBORC")).toDouble() - f.value(QStringLiteral("FTLALACAK")).toDouble()) * 100) / 100);

        // An unknown computer gets an empty record carrying its identifier.
        c->Call(QStringLiteral("MobilCariBilgisiGetir"), {0, QStringLiteral("YOK-PC")}, &raw);
        const QJsonObject empty = QJsonDocument::fromJson(ResultRaw(raw, 0)).object().value(QStringLiteral("fields")).toObject();
        // The empty record still has all 30 fields.
        QCOMPARE(empty.size(), 30);
        QCOMPARE(empty.value(QStringLiteral("FBILGISAYARID")).toString(), QStringLiteral("YOK-PC"));
        QCOMPARE(empty.value(QStringLiteral("FCARIADI")).toString(), QString());
        QCOMPARE(empty.value(QStringLiteral("FCARINO")).toInt(), 0);
    }

    void echoAndReverse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reversed");
        QTest::newRow("plain") << "Tolvar" << "ravloT";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("turkish") << "Şoför ığdır" << "rıdğı röfoŞ";
        // Quotes, backslashes and a newline must survive JSON escaping both ways.
        QTest::newRow("quotes and breaks") << "a\"b\\c\nd" << "d\nc\\b\"a";
        // A four-byte UTF-8 character becomes a surrogate pair in QString. The expected reversal
        // keeps the pair in order instead of swapping its halves.
        QTest::newRow("outside the BMP") << QString::fromUtf8("x\xF0\x9F\x9A\x97y") << QString::fromUtf8("y\xF0\x9F\x9A\x97x");
    }
    void echoAndReverse()
    {
        QFETCH(QString, text);
        QFETCH(QString, reversed);
        std::unique_ptr<RawClient> c(Open());
        QVERIFY(c);
        QCOMPARE(c->Call(QStringLiteral("EchoString"), {text}).value(QStringLiteral("result")).toArray(), QJsonArray{text});
        QCOMPARE(c->Call(QStringLiteral("ReverseString"), {text}).value(QStringLiteral("result")).toArray(), QJsonArray{reversed});
    }

    // Stocks 10001 to 10029 are asked for their pictures. Each answer carries the announced byte
    // count first, then the base64 stream.
    void pictureStream()
    {
        std::unique_ptr<RawClient> c(Open());
        QVERIFY(c);
        int withPicture = 0;
        for (int stokno = 10001; stokno < 10030; ++stokno) {
            const QJsonArray result = c->Call(QStringLiteral("ResimVer5"), {stokno}).value(QStringLiteral("result")).toArray();
            QCOMPARE(result.size(), 2);  // out boy, then the stream
            const qint64 size = qint64(result[0].toDouble());
            const QByteArray bytes = QByteArray::fromBase64(result[1].toObject().value(QStringLiteral("stream")).toString().toLatin1());
            // The announced size must equal the decoded length, and a stock without a picture
            // announces 0.
            QCOMPARE(qint64(bytes.size()), size);
            if (size > 0) {
                ++withPicture;
                QVERIFY(bytes.startsWith("\xFF\xD8"));  // JPEG
                QImage image;
                QVERIFY(image.loadFromData(bytes, "JPEG"));
            }
        }
        // More than 10 of the 29 stocks must have a picture.
        QVERIFY(withPicture > 10);
        // A stock that does not exist: nothing, announced as 0.
        QCOMPARE(c->Call(QStringLiteral("ResimVer5"), {1}).value(QStringLiteral("result")).toArray(),
                 (QJsonArray{0, QJsonObject{{QStringLiteral("stream"), QString()}}}));
    }

    // Each row is a request the server refuses, with the exact error text it must answer.
    void clearErrorsForWhatIsNotAnswered_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QJsonArray>("inputs");
        QTest::addColumn<QString>("error");
        QTest::newRow("never called") << "TServerMethods1.VersiyonYaz" << QJsonArray{"5"}
                                      << "TServerMethods1.VersiyonYaz bu sunucuda desteklenmiyor";
        QTest::newRow("unknown name") << "TServerMethods1.StokSil" << QJsonArray{}
                                      << "Bilinmeyen işlem: TServerMethods1.StokSil";
        QTest::newRow("wrong letter case") << "TServerMethods1.buyukgetir" << QJsonArray{"DEMO-PC"}
                                           << "Bilinmeyen işlem: TServerMethods1.buyukgetir";
        QTest::newRow("other class") << "TDSAdmin.GetPlatformName" << QJsonArray{}
                                     << "Bilinmeyen sunucu sınıfı: TDSAdmin";
        QTest::newRow("no class") << "EchoString" << QJsonArray{"a"} << "Bilinmeyen sunucu sınıfı: EchoString";
        QTest::newRow("too few inputs") << "TServerMethods1.MobilCariBilgisiGetir" << QJsonArray{0}
                                        << "TServerMethods1.MobilCariBilgisiGetir: 2 girdi bekleniyordu, 1 geldi";
        QTest::newRow("too many inputs") << "TServerMethods1.EchoString" << QJsonArray{"a", "b"}
                                         << "TServerMethods1.EchoString: 1 girdi bekleniyordu, 2 geldi";
        // A numeric string, a fraction and 2^32 all get the same 32-bit integer message.
        QTest::newRow("text for a number") << "TServerMethods1.ResimVer5" << QJsonArray{"12"}
                                           << "TServerMethods1.ResimVer5: 'stokno' parametresi 32 bitlik bir tamsayı olmalı";
        QTest::newRow("fraction for an Integer") << "TServerMethods1.ResimVer5" << QJsonArray{1.5}
                                                 << "TServerMethods1.ResimVer5: 'stokno' parametresi 32 bitlik bir tamsayı olmalı";
        QTest::newRow("beyond 32 bits") << "TServerMethods1.ResimVer5" << QJsonArray{4294967296.0}
                                        << "TServerMethods1.ResimVer5: 'stokno' parametresi 32 bitlik bir tamsayı olmalı";
        QTest::newRow("null for a string") << "TServerMethods1.BuyukGetir" << QJsonArray{QJsonValue()}
                                           << "TServerMethods1.BuyukGetir: 'idsi' parametresi bir metin olmalı";
        // The control class answers only when the server was started with --test-control, which
        // initTestCase does not pass.
        QTest::newRow("control is off") << "TStandinControl.ClearFaults" << QJsonArray{}
                                        << "Denetim işlemleri kapalı (sunucu --test-control ile başlatılmalı)";
    }
    void clearErrorsForWhatIsNotAnswered()
    {
        QFETCH(QString, command);
        QFETCH(QJsonArray, inputs);
        QFETCH(QString, error);
        std::unique_ptr<RawClient> c(Open());
        QVERIFY(c);
        const auto answer = c->Ask(RawClient::ExecutePayload(command, inputs));
        QVERIFY(answer);
        // The answer must be an object holding only the "error" key.
        QCOMPARE(QJsonDocument::fromJson(*answer).object(), (QJsonObject{{QStringLiteral("error"), error}}));
        // The connection carries on.
        QCOMPARE(c->Call(QStringLiteral("EchoString"), {QStringLiteral("ok")}).value(QStringLiteral("result")).toArray(),
                 QJsonArray{QStringLiteral("ok")});
    }

    void callLog()
    {
        std::unique_ptr<RawClient> c(Open());
        QVERIFY(c);
        // Clears earlier cases' calls, so the counts below cover only this case.
        FServer.ClearCallLog();
        const QJsonObject login{{"type", "baglantiu.TSonucBilgisi"}, {"id", 1},
                                {"fields", QJsonObject{{"FCARINO", 1001}, {"FADI", "BAYI"}}}};
        c->Call(QStringLiteral("BuyukGetir"), {QStringLiteral("DEMO-PC")});
        c->Call(QStringLiteral("MobilCariBilgisiGetir"), {0, QStringLiteral("DEMO-PC")});
        c->Call(QStringLiteral("SepetSatirSil"), {login, 7, QStringLiteral("açıklama")});  // not answered, still logged
        c->Call(QStringLiteral("StokSil"), {1.25, true});                                     // unknown, still logged
        // A call to another class is refused and is not logged. This is why the log holds five
        // calls for six requests.
        c->Ask(RawClient::ExecutePayload(QStringLiteral("TDSAdmin.X"), {}));                  // another class: not a call
        c->Call(QStringLiteral("EchoString"), {QStringLiteral("ş\n\"")});

        const QList<StandinCall> calls = FServer.CallLog();
        // The log keeps operation names without the class prefix, in the order the calls arrived.
        // It also keeps calls the server does not answer or does not know.
        QCOMPARE(calls.size(), 5);
        QCOMPARE(calls[0].Operation, QStringLiteral("BuyukGetir"));
        QCOMPARE(calls[0].Inputs, QJsonArray{QStringLiteral("DEMO-PC")});
        QCOMPARE(calls[1].Operation, QStringLiteral("MobilCariBilgisiGetir"));
        QCOMPARE(calls[1].Inputs, (QJsonArray{0, QStringLiteral("DEMO-PC")}));
        QCOMPARE(calls[2].Operation, QStringLiteral("SepetSatirSil"));
        QCOMPARE(calls[2].Inputs, (QJsonArray{login, 7, QStringLiteral("açıklama")}));
        // Inputs are logged as they came, with the fraction and the boolean kept as they are.
        QCOMPARE(calls[3].Inputs, (QJsonArray{1.25, true}));
        QCOMPARE(calls[4].Inputs, QJsonArray{QStringLiteral("ş\n\"")});
        QCOMPARE(FServer.Calls(QStringLiteral("BuyukGetir")).size(), 1);

        // One line per call, each a JSON object, inputs as they came.
        QFile log(FServer.CallLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        // Each line of the log file is one compact JSON object with "operation" before "inputs".
        // The test compares one whole line exactly.
        QVERIFY(lines.contains(QByteArrayLiteral(R"({"operation":"MobilCariBilgisiGetir","inputs":[0,"DEMO-PC"]})")));
    }

    // Stopping must succeed; otherwise the server's last error is reported.
    void cleanupTestCase() { QVERIFY2(FServer.Stop(), qPrintable(FServer.LastError())); }
};

QTEST_GUILESS_MAIN(TestStandinProtocol)
#include "test_standin_protocol.moc"
