/*
 * Implements the client proxy for the application server's operations. Each public method passes
 * its arguments and its 1-based catalogue number to the templated Call. Call checks the arguments
 * against that operation's declaration, writes the inputs, executes, reads back the out values and
 * converts the result. Command creates commands lazily by operation number, stores them in
 * FCommands and reuses them, so a proxy prepares each server method at most once while it lives.
 * The constructor registers the catalogue before any command can be prepared, and Put/Get
 * overloads move values between C++ types and TDBXValue slots.
 */
#include "proxim.h"

#include "baglantiu.h"
#include "catalogue.h"
#include "clientdataset.h"
#include "dbxconnection.h"
#include "errors.h"
#include "mobilstokunit.h"
#include "recordjson.h"

#include <QJsonDocument>
#include <cstring>
#include <type_traits>

// Accepts a streamed payload only when the reported byte count is positive and equals the number
// of bytes actually received. For example, 10 bytes with size 10 are returned, while 10 bytes with
// size 12, or any stream with size 0, give nullopt. An empty or truncated download therefore never
// comes back as data.
std::optional<QByteArray> ReadServerStream(const QByteArray &stream, int64_t size)
{
    if (size <= 0 || stream.size() != size)
        return std::nullopt;
    return stream;
}

namespace {

// An out argument: filled from the answer after the call.
template <class T>
struct OutArg {
    // Refers to the caller's variable, so the wrapper must not outlive it; Call's read pass
    // assigns through this reference after ExecuteUpdate.
    T &Ref;
};
// Wraps a caller variable as an out argument. Call tells out from in by the wrapper's type, not by
// its value, and never sends the variable's current value to the server.
template <class T>
OutArg<T> Out(T &ref)
{
    return {ref};
}

// Compile-time flag that tells OutArg wrappers from input arguments; Call compares it with each
// parameter's declared direction.
template <class T>
struct IsOut : std::false_type {};
template <class T>
struct IsOut<OutArg<T>> : std::true_type {};

// Marks the result types that go through Call's record branch: any unique_ptr except the client
// dataset, which has its own branch. The static_assert there uses this flag to reject result types
// that Call cannot produce.
template <class T>
struct IsRecordPtr : std::false_type {};
template <class T>
struct IsRecordPtr<std::unique_ptr<T>> : std::bool_constant<!std::is_same_v<T, TClientDataSet>> {};

// Put overloads write one input into its parameter slot, and the argument's C++ type picks the
// setter: an int goes as Int32 and a double as Double. Call checks each parameter's direction
// against the argument but not its type.
void Put(TDBXValue &v, int x) { v.SetInt32(x); }
void Put(TDBXValue &v, const QString &x) { v.SetWideString(x); }
void Put(TDBXValue &v, double x) { v.SetDouble(x); }
void Put(TDBXValue &v, bool x) { v.SetBoolean(x); }
void Put(TDBXValue &v, TDBXCallback *x) { v.SetCallbackValue(x); }
// Record arguments, including those passed for Object parameters, are sent as the JSON value that
// MarshalRecord produces.
void Put(TDBXValue &v, const TRecordObject *x) { v.SetJSONValue(MarshalRecord(x)); }

// Get overloads copy an out value back into the caller's variable. There is no Get for records or
// callbacks, so an Out() of those types would not compile.
void Get(const TDBXValue &v, int &x) { x = v.GetInt32(); }
void Get(const TDBXValue &v, int64_t &x) { x = v.GetInt64(); }
void Get(const TDBXValue &v, QString &x) { x = v.GetWideString(); }
void Get(const TDBXValue &v, double &x) { x = v.GetDouble(); }
void Get(const TDBXValue &v, bool &x) { x = v.GetBoolean(); }

// Raised whenever a call's arguments disagree with the catalogue. QString::arg fills the
// lowest-numbered marker first, so the ordinal lands in %1 and the command text in %2, even though
// they appear in the opposite order in the text.
[[noreturn]] void Mismatch(const TDBXCommand &c, int ordinal)
{
    throw EInvalidOperation(QStringLiteral("\"%2\" işleminin %1. değişkeni tanımına uymuyor").arg(ordinal).arg(c.Text));
}

}  // namespace

// Refuses a null connection before doing anything else. It then registers the catalogue so that
// Command's Prepare can resolve server methods; calling this again from every proxy is harmless
// because registration is idempotent.
TServerMethods1Client::TServerMethods1Client(TDBXConnection *ADBXConnection) : FDBXConnection(ADBXConnection)
{
    if (!ADBXConnection)
        throw EInvalidOperation(QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
    RegisterServerMethodCatalogue();
}

// Defaulted: the prepared commands in FCommands are held by unique_ptr and are destroyed with the
// proxy.
TServerMethods1Client::~TServerMethods1Client() = default;

// Lookup with no side effects. It returns null for a number outside 1..FCommands.size(), and for
// an operation not yet called or whose preparation failed, where Command would instead prepare it.
const TDBXCommand *TServerMethods1Client::CommandOf(int no) const
{
    return no >= 1 && no <= int(FCommands.size()) ? FCommands[size_t(no - 1)].get() : nullptr;
}

// Precondition: no lies in 1..FCommands.size() and within Operations(), because unlike CommandOf
// there is no range check here. On first use of a number it builds, names and prepares the
// command; later calls return the cached one.
TDBXCommand &TServerMethods1Client::Command(int no)
{
    std::unique_ptr<TDBXCommand> &slot = FCommands[size_t(no - 1)];
    if (!slot) {
        // Stored only once prepared: a command whose preparation failed is not kept.
        auto command = FDBXConnection->CreateCommand();
        command->CommandType = QStringLiteral("DataSnap.ServerMethod");
        // The text comes from the catalogue entry at the same 1-based position, so FCommands slots
        // and catalogue entries must stay in the same order.
        command->Text = CommandText(Operations()[size_t(no - 1)]);
        // If Prepare throws, the local unique_ptr destroys the command and the slot stays empty,
        // so the next call for this operation starts again from scratch.
        command->Prepare();
        slot = std::move(command);
    }
    return *slot;
}

// Core of every operation. R chooses how the result is read, and A are the operation's arguments
// in declaration order, with Out(...) around out parameters. For example, BelgeIndir2 passes
// sirano, Out(size), Out(adi) and bilgi: ordinal 0 is written, ordinals 1 and 2 are read after
// execution, ordinal 3 is written, and the QByteArray result is read from ordinal 4.
template <class R, class... A>
R TServerMethods1Client::Call(int no, A &&...args)
{
    const TOperationDecl &op = Operations()[size_t(no - 1)];
    TDBXCommand &c = Command(no);
    const int declared = int(op.Params.size());
    // A wrong argument count fails before anything is written, and the ordinal reported in that
    // case is the declared count.
    if (int(sizeof...(A)) != declared)
        Mismatch(c, declared);

    // Inputs in declaration order, each at its ordinal.
    int ordinal = 0;
    auto write = [&](auto &&arg) {
        // ordinal advances once per argument. A comma fold is evaluated left to right, so each
        // argument meets the parameter at its own position.
        TDBXParameter &p = c.Parameter(ordinal);
        using Arg = std::remove_cvref_t<decltype(arg)>;
        // Checks direction only: an Out() wrapper must meet an out parameter and a plain value an
        // input parameter, otherwise Mismatch reports that ordinal before execution. Out slots are
        // never written.
        if (IsOut<Arg>::value != (p.Direction() == TDBXParameterDirection::Out))
            Mismatch(c, ordinal);
        if constexpr (!IsOut<Arg>::value)
            Put(p.Value(), arg);
        ++ordinal;
    };
    (write(args), ...);
    (void)write;  // operations without parameters never call it

    // Runs only after every input is in place; nothing is read back before it returns.
    c.ExecuteUpdate();

    // Out values first, then the result.
    ordinal = 0;
    // Walks the same arguments again, counting the inputs as well, so that each out value is taken
    // from its own ordinal. For example, KurlariAl reads usd from ordinal 0 and eur from ordinal
    // 1, then its int result from ordinal 2.
    auto read = [&](auto &&arg) {
        using Arg = std::remove_cvref_t<decltype(arg)>;
        if constexpr (IsOut<Arg>::value)
            Get(c.Parameter(ordinal).Value(), arg.Ref);
        ++ordinal;
    };
    (read(args), ...);
    (void)read;

    // Operations called with a void R read nothing further.
    if constexpr (std::is_void_v<R>) {
        return;
    } else {
        // The result slot comes right after the parameters, at the ordinal that ResultOrdinal
        // gives.
        TDBXValue &result = c.Parameter(declared).Value();
        // Reports a missing result through the connection's Fail, naming the command text; only
        // the dataset and JSON-array branches use it.
        auto noData = [&]() {
            FDBXConnection->Fail(QStringLiteral("Sunucudan veri gelmedi (%1)").arg(c.Text));
        };
        if constexpr (std::is_same_v<R, int>) {
            return result.GetInt32();
        } else if constexpr (std::is_same_v<R, QString>) {
            return result.GetWideString();
        } else if constexpr (std::is_same_v<R, double>) {
            return result.GetDouble();
        } else if constexpr (std::is_same_v<R, bool>) {
            return result.GetBoolean();
        } else if constexpr (std::is_same_v<R, QByteArray>) {
            // A null stream becomes an empty byte array, so callers judge a download by its size
            // and by the out byte count rather than by a null.
            return result.GetStream().value_or(QByteArray());
        } else if constexpr (std::is_same_v<R, std::unique_ptr<TClientDataSet>>) {
            // One C++ type serves two wire forms: the catalogue's result kind decides whether a
            // row reader or a data packet is read.
            auto table = op.Result == TResultType::Reader ? result.GetDBXReader() : result.GetDataPacket();
            if (!table)
                noData();
            return table;
        } else if constexpr (std::is_same_v<R, QJsonArray>) {
            // A null JSON value is reported through noData, separately from a value that parses
            // but is not an array.
            if (result.IsNull())
                noData();
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson(result.GetJSONValue(), &err);
            // A parse error or a non-array document goes to Fail; doc.array() of such a document
            // is an empty array.
            if (err.error != QJsonParseError::NoError || !doc.isArray())
                FDBXConnection->Fail(QStringLiteral("Sunucudan gelen JSON dizisi okunamadı (%1)").arg(c.Text));
            return doc.array();
        } else {
            // Only a record pointer R reaches this branch; any other unsupported type is a compile
            // error.
            static_assert(IsRecordPtr<R>::value, "unsupported result type");
            using Record = typename R::element_type;
            // The catalogue's ResultClass must spell exactly the requested record class's name.
            // For example, operation 109 declares TMobilStoklar, and MobilStokara asks for
            // TMobilStoklar; a wrong number or type fails here before anything is read.
            if (std::strcmp(op.ResultClass, Record::StaticClassName()) != 0)
                Mismatch(c, declared);
            // A null record result gives an empty pointer rather than a failure, unlike datasets
            // and JSON arrays.
            if (result.IsNull())
                return R();
            try {
                // A JSON error while unmarshalling becomes a connection failure carrying both the
                // command text and the parser's message.
                return UnmarshalRecord<Record>(result.GetJSONValue());
            } catch (const EJsonError &e) {
                FDBXConnection->Fail(QStringLiteral("Sunucudan gelen kayıt okunamadı (%1): %2").arg(c.Text, e.Message()));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The operations, in catalogue order

void TServerMethods1Client::DSServerModuleCreate(const TRecordObject *Sender)
{
    // Sender travels as the Object parameter through Put's record overload.
    Call<void>(1, Sender);
}

int TServerMethods1Client::EnVer(int stokno)
{
    // Each number here must match the operation's position in Operations(). A wrong number lands
    // on another declaration and is caught only if the count, the directions or the record class
    // differ.
    return Call<int>(2, stokno);
}

QString TServerMethods1Client::DisIpAdresiGetir()
{
    // No parameters, so the result is read directly from ordinal 0.
    return Call<QString>(3);
}

QString TServerMethods1Client::FirmaYoluGetir()
{
    return Call<QString>(4);
}

void TServerMethods1Client::GetirBak(const QString &value)
{
    Call<void>(5, value);
}

QString TServerMethods1Client::VersiyonYaz(const QString &value)
{
    return Call<QString>(6, value);
}

QString TServerMethods1Client::sqlcalistir(const QString &value)
{
    return Call<QString>(7, value);
}

QString TServerMethods1Client::EchoString(const QString &value)
{
    return Call<QString>(8, value);
}

QString TServerMethods1Client::ReverseString(const QString &value)
{
    return Call<QString>(9, value);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAra(const QString &kod, const QString &carino, int satici)
{
    // Three inputs at ordinals 0 to 2, then the dataset result at 3, read as a reader or a packet
    // according to the catalogue.
    return Call<std::unique_ptr<TClientDataSet>>(10, kod, carino, satici);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::SepetVer(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(11, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::SepetVer2(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(12, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::SepetVerPelund(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(13, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::SepetVerHarvik(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(14, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::OncekiSiparisler(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(15, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::OncekiSiparisler2(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(16, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::CariEkstreVer(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(17, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::CariEkstreVerClevrin(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(18, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::CariEkstreVer2(int carino, double TARIH1, double TARIH2)
{
    // TARIH1 and TARIH2 go as doubles, the day-number form in which the catalogue says dates
    // travel.
    return Call<std::unique_ptr<TClientDataSet>>(19, carino, TARIH1, TARIH2);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::CariEkstreVer2Baslik(int carino, double tarih1)
{
    return Call<std::unique_ptr<TClientDataSet>>(20, carino, tarih1);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::YenilerVer(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(21, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::AmbriskYenilerVer(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(22, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::YenilerVerMobile(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(23, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::KampanyaliVer(int cario, int satici)
{
    return Call<std::unique_ptr<TClientDataSet>>(24, cario, satici);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::KampanyaliVer2(int cario, int satici)
{
    return Call<std::unique_ptr<TClientDataSet>>(25, cario, satici);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::KampanyaliVer2Resimli(int cario, int satici)
{
    return Call<std::unique_ptr<TClientDataSet>>(26, cario, satici);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::KampanyaliVer2Harvik(int cario, int satici)
{
    return Call<std::unique_ptr<TClientDataSet>>(27, cario, satici);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::AmbriskKampanyaliVer(int cario, int satici)
{
    return Call<std::unique_ptr<TClientDataSet>>(28, cario, satici);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::KampanyaliVermMobil(int cario, int satici)
{
    return Call<std::unique_ptr<TClientDataSet>>(29, cario, satici);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::DuyuruVer()
{
    return Call<std::unique_ptr<TClientDataSet>>(30);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::DuyuruVer2()
{
    return Call<std::unique_ptr<TClientDataSet>>(31);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::BakiyelerVer(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(32, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::BakiyelerVer2(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(33, carino);
}

std::unique_ptr<TSonucBilgisi> TServerMethods1Client::BuyukGetir(const QString &idsi)
{
    // Record result: TSonucBilgisi must be the ResultClass of operation 34, otherwise Call reports
    // a mismatch.
    return Call<std::unique_ptr<TSonucBilgisi>>(34, idsi);
}

QByteArray TServerMethods1Client::ResimVer5(int stokno, int64_t &boy)
{
    // boy receives the server's byte count for the stream; the returned bytes are empty when the
    // server sent a null stream.
    return Call<QByteArray>(35, stokno, Out(boy));
}

QByteArray TServerMethods1Client::SAnalPosPdfVer(int sirano, int64_t &boy)
{
    return Call<QByteArray>(36, sirano, Out(boy));
}

QJsonArray TServerMethods1Client::ResimVer6(int stokno, int64_t &boy)
{
    // Returns the same out byte count as ResimVer5, but the payload arrives as a JSON array
    // instead of a stream.
    return Call<QJsonArray>(37, stokno, Out(boy));
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraPelund(const QString &kod, const TSonucBilgisi *bilgi)
{
    // bilgi is written as a record at ordinal 1, after the search text.
    return Call<std::unique_ptr<TClientDataSet>>(38, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetir(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(39, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirZobrin(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(40, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirQuimbel(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(41, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirWentra(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(42, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirFolmek(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(43, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirGundor(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(44, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirPazlo(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(45, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirLisomber(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(46, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirHarvik(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(47, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirDavlin(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(48, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirKolrid(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(49, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirNibrol(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(50, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirTrelkon(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(51, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirJorvaneDepoAyri(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(52, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirSkellit(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(53, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirVundra(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(54, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirVundraDepartmanli(const QString &kod, const TSonucBilgisi *bilgi, const QString &depapartman)
{
    // The department text follows the record and is written at ordinal 2.
    return Call<std::unique_ptr<TClientDataSet>>(55, kod, bilgi, depapartman);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirOstrel(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(56, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGrelmo2(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(57, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirPlinsker(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(58, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirDastevin(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(59, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirYarrik(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(60, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::ClevrinStokAraGetir(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(61, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::Tolvar(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(62, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::YenilerVer2(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(63, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::YenilerVer2Resimli(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(64, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::YenilerVer2Harvik(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(65, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::Tandrick(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(66, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::PelundStokAra(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(67, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraAmbrisk(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(68, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGrelmo(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(69, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirPrandel(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(70, kod, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::TeslimVer()
{
    return Call<std::unique_ptr<TClientDataSet>>(71);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::KargoVer()
{
    return Call<std::unique_ptr<TClientDataSet>>(72);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::KargolarVer(int gn)
{
    return Call<std::unique_ptr<TClientDataSet>>(73, gn);
}

int TServerMethods1Client::SepetEkle(const TSonucBilgisi *bilgim, int carino, int stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double indirim, int verenid, int k)
{
    // Eleven inputs occupy ordinals 0 to 10, and the int result is read from ordinal 11.
    return Call<int>(74, bilgim, carino, stokno, barkod, stokadi, miktar, kdv, fiyat, indirim, verenid, k);
}

int TServerMethods1Client::SepetEkle2(const TSonucBilgisi *bilgim, int carino, int stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double ind1, int verenid, int k, double ind2, double ind3, double ind4)
{
    // Fourteen inputs: ind2 to ind4 come after k, so argument order follows the declaration, not
    // the grouping of the discounts.
    return Call<int>(75, bilgim, carino, stokno, barkod, stokadi, miktar, kdv, fiyat, ind1, verenid, k, ind2, ind3, ind4);
}

int TServerMethods1Client::SepetGuncelle(const TSonucBilgisi *bilgim, int carino, int stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double indirim, int verenid, int _sepetsirano)
{
    return Call<int>(76, bilgim, carino, stokno, barkod, stokadi, miktar, kdv, fiyat, indirim, verenid, _sepetsirano);
}

int TServerMethods1Client::SepetGuncelle2(const TSonucBilgisi *bilgim, int carino, int stokno, const QString &barkod, const QString &stokadi, double miktar, double kdv, double fiyat, double ind1, int verenid, int _sepetsirano, double ind2, double ind3, double ind4)
{
    return Call<int>(77, bilgim, carino, stokno, barkod, stokadi, miktar, kdv, fiyat, ind1, verenid, _sepetsirano, ind2, ind3, ind4);
}

int TServerMethods1Client::SepetHepsiniSil(const TSonucBilgisi *bilgi)
{
    return Call<int>(78, bilgi);
}

void TServerMethods1Client::CikisGonder(const TSonucBilgisi *bilgi)
{
    Call<void>(79, bilgi);
}

int TServerMethods1Client::SepetSatirSil(const TSonucBilgisi *bilgi, int satirno, const QString &aciklamam)
{
    return Call<int>(80, bilgi, satirno, aciklamam);
}

bool TServerMethods1Client::SiparisKaydet(const TSonucBilgisi *BB, int _carino, int _teslim, int _kargo, const QString &_aciklama, int _verenid, int _kargoyeni)
{
    // Seven inputs, so the bool result is read from ordinal 7.
    return Call<bool>(81, BB, _carino, _teslim, _kargo, _aciklama, _verenid, _kargoyeni);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::Oncekiler(int carino)
{
    return Call<std::unique_ptr<TClientDataSet>>(82, carino);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::SiparisAyrintisi(int carino, int idnosu)
{
    return Call<std::unique_ptr<TClientDataSet>>(83, carino, idnosu);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::SiparisAyrintisi2(int carino, int idnosu)
{
    return Call<std::unique_ptr<TClientDataSet>>(84, carino, idnosu);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::FaturaGetir(int carino, int idnosu)
{
    return Call<std::unique_ptr<TClientDataSet>>(85, carino, idnosu);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::FaturaAltGetir(int idnosu)
{
    return Call<std::unique_ptr<TClientDataSet>>(86, idnosu);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::Tahsilat(int idnosu)
{
    return Call<std::unique_ptr<TClientDataSet>>(87, idnosu);
}

int TServerMethods1Client::SanalposSiranoVer(int idnosu)
{
    return Call<int>(88, idnosu);
}

int TServerMethods1Client::BakiyeDuzenle(const TSonucBilgisi *k, int stokno, int sepetsirano, int siparissirano, double Adet, double Bakiye, const QString &barkod)
{
    return Call<int>(89, k, stokno, sepetsirano, siparissirano, Adet, Bakiye, barkod);
}

int TServerMethods1Client::BakiyeDegistir(const TSonucBilgisi *k, int stokno, int sepetsirano, int siparissirano, double Adet, double Bakiye, const QString &barkod)
{
    return Call<int>(90, k, stokno, sepetsirano, siparissirano, Adet, Bakiye, barkod);
}

int TServerMethods1Client::BakiyeFiyatDegistir(const TSonucBilgisi *k, int stokno, int sepetsirano, int siparissirano, double Adet, double Bakiye, const QString &barkod, double fiyat, double ind)
{
    return Call<int>(91, k, stokno, sepetsirano, siparissirano, Adet, Bakiye, barkod, fiyat, ind);
}

std::unique_ptr<TSiparisDipAyrinti> TServerMethods1Client::SiparisAytintisiDip(int carino, int siranosu)
{
    // Record result of class TSiparisDipAyrinti, or an empty pointer when the server sends null.
    return Call<std::unique_ptr<TSiparisDipAyrinti>>(92, carino, siranosu);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::CariAra(const TSonucBilgisi *bil, const QString &aranan)
{
    return Call<std::unique_ptr<TClientDataSet>>(93, bil, aranan);
}

int TServerMethods1Client::SepetSayisi(const TSonucBilgisi *bil)
{
    return Call<int>(94, bil);
}

std::unique_ptr<TTusSonuclari> TServerMethods1Client::TusSonuclariVer(const TSonucBilgisi *bil)
{
    return Call<std::unique_ptr<TTusSonuclari>>(95, bil);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::CariSepetVer(const TSonucBilgisi *bil, int n)
{
    return Call<std::unique_ptr<TClientDataSet>>(96, bil, n);
}

QByteArray TServerMethods1Client::DosyaIndir(int64_t &size)
{
    // The only parameter is an out one: ordinal 0 is skipped on write and read back after
    // execution, and the stream comes from ordinal 1.
    return Call<QByteArray>(97, Out(size));
}

QByteArray TServerMethods1Client::BelgeIndir(int sirano, int64_t &size, QString &adi)
{
    // size and adi are out values at ordinals 1 and 2, and adi is filled through the QString Get.
    return Call<QByteArray>(98, sirano, Out(size), Out(adi));
}

QByteArray TServerMethods1Client::BelgeIndir2(int sirano, int64_t &size, QString &adi, const TSonucBilgisi *bilgi)
{
    return Call<QByteArray>(99, sirano, Out(size), Out(adi), bilgi);
}

QString TServerMethods1Client::KayanYaziGetir()
{
    return Call<QString>(100);
}

QByteArray TServerMethods1Client::BannerResimVer(int64_t &size)
{
    return Call<QByteArray>(101, Out(size));
}

QByteArray TServerMethods1Client::BannerResimVer2(int64_t &size)
{
    return Call<QByteArray>(102, Out(size));
}

QByteArray TServerMethods1Client::BannerResimVer3(int64_t &size)
{
    return Call<QByteArray>(103, Out(size));
}

QByteArray TServerMethods1Client::RaporGetir(int raporno, int bolum, int idno, int carino, const QString &saticiadi, double tarih1, double tarih2, int64_t &size)
{
    // The out size comes last, at ordinal 7, and the stream result is read from ordinal 8.
    return Call<QByteArray>(104, raporno, bolum, idno, carino, saticiadi, tarih1, tarih2, Out(size));
}

int TServerMethods1Client::KurlariAl(double &usd, double &eur)
{
    return Call<int>(105, Out(usd), Out(eur));
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::BalonGetir(const TSonucBilgisi *bil)
{
    return Call<std::unique_ptr<TClientDataSet>>(106, bil);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::TumSiparislerVer(int carino, int stokno)
{
    return Call<std::unique_ptr<TClientDataSet>>(107, carino, stokno);
}

void TServerMethods1Client::SepetSecimGuncelle(int sirano, int secim)
{
    Call<void>(108, sirano, secim);
}

std::unique_ptr<TMobilStoklar> TServerMethods1Client::MobilStokara(const QString &kod, const TSonucBilgisi *bilgi, int neresi, int nekadar)
{
    return Call<std::unique_ptr<TMobilStoklar>>(109, kod, bilgi, neresi, nekadar);
}

std::unique_ptr<TMobilStok> TServerMethods1Client::MobilStokNoAra(int stokno, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TMobilStok>>(110, stokno, bilgi);
}

std::unique_ptr<TMobilSepetler> TServerMethods1Client::SepetMobilVer(int carino)
{
    return Call<std::unique_ptr<TMobilSepetler>>(111, carino);
}

int TServerMethods1Client::MailGonserCari(const QString &idsi, const QString &baslik, const QString &firmaadi, const QString &adres1, const QString &adres2, const QString &ilce, const QString &sehir, const QString &telefon, const QString &fax, const QString &vd, const QString &vn, const QString &yetkili, const QString &kullaniciadi, const QString &sifre, const QString &mail, const QString &kargoambar)
{
    return Call<int>(112, idsi, baslik, firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili, kullaniciadi, sifre, mail, kargoambar);
}

int TServerMethods1Client::MailGonserCariNormal(const QString &idsi, const QString &baslik, const QString &firmaadi, const QString &adres1, const QString &adres2, const QString &ilce, const QString &sehir, const QString &telefon, const QString &fax, const QString &vd, const QString &vn, const QString &yetkili, const QString &kullaniciadi, const QString &sifre, const QString &mail, const QString &kargoambar, const QString &konu)
{
    return Call<int>(113, idsi, baslik, firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili, kullaniciadi, sifre, mail, kargoambar, konu);
}

std::unique_ptr<TMobilCariBilgisi> TServerMethods1Client::MobilCariBilgisiGetir(int sirano, const QString &_idsi)
{
    return Call<std::unique_ptr<TMobilCariBilgisi>>(114, sirano, _idsi);
}

int TServerMethods1Client::AcilisReklamAdet()
{
    return Call<int>(115);
}

std::unique_ptr<TAcilisEkran> TServerMethods1Client::AcilisREklamVer(int sira)
{
    return Call<std::unique_ptr<TAcilisEkran>>(116, sira);
}

std::unique_ptr<TAcilisEkranlar> TServerMethods1Client::AcilisEkranlarVer()
{
    return Call<std::unique_ptr<TAcilisEkranlar>>(117);
}

std::unique_ptr<TAcilisEkranlariki> TServerMethods1Client::AcilisEkranlarVer2()
{
    return Call<std::unique_ptr<TAcilisEkranlariki>>(118);
}

int TServerMethods1Client::MobilStokaraGeri(const QString &kod, const TSonucBilgisi *bilgi, int neresi, int nekadar, TDBXCallback *geri)
{
    // geri is written as a callback input at ordinal 4.
    return Call<int>(119, kod, bilgi, neresi, nekadar, geri);
}

std::unique_ptr<TMobilStoklar> TServerMethods1Client::MobilStokaraAdimli(const QString &kod, const TSonucBilgisi *bilgi, int neresi, int nekadar, int ilk, int Adet, bool &kalan, int &toplam)
{
    // kalan (bool) and toplam (int) come back from ordinals 6 and 7, and the record list from
    // ordinal 8.
    return Call<std::unique_ptr<TMobilStoklar>>(120, kod, bilgi, neresi, nekadar, ilk, Adet, Out(kalan), Out(toplam));
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::DepartmanlariGetir()
{
    return Call<std::unique_ptr<TClientDataSet>>(121);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::AmbriskdeAra(const QString &s)
{
    return Call<std::unique_ptr<TClientDataSet>>(122, s);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::DosyaListesi()
{
    return Call<std::unique_ptr<TClientDataSet>>(123);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::DosyaListesi2()
{
    return Call<std::unique_ptr<TClientDataSet>>(124);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::AcilisEkranlariVerData()
{
    return Call<std::unique_ptr<TClientDataSet>>(125);
}

QString TServerMethods1Client::BuyukResimVer(int stokno, int &boy)
{
    // boy here is an int out parameter, read with the int Get rather than as Int64.
    return Call<QString>(126, stokno, Out(boy));
}

void TServerMethods1Client::HttpResimVer(int stokno)
{
    Call<void>(127, stokno);
}

void TServerMethods1Client::HttpResimVer2(int stokno)
{
    Call<void>(128, stokno);
}

void TServerMethods1Client::HttpResimVer3(int stokno)
{
    Call<void>(129, stokno);
}

QString TServerMethods1Client::KucukResimVer(int stokno)
{
    return Call<QString>(130, stokno);
}

bool TServerMethods1Client::SifremiUnuttum(const QString &idsi, int &mailvarmi)
{
    return Call<bool>(131, idsi, Out(mailvarmi));
}

int TServerMethods1Client::BalonGetir2(int carino, int &sepet, int &yenistok, int &kampnayali, int &duyuru, int &Bakiye, int &dosya)
{
    // Six out counters at ordinals 1 to 6 are filled after execution, and the int result comes
    // from ordinal 7.
    return Call<int>(132, carino, Out(sepet), Out(yenistok), Out(kampnayali), Out(duyuru), Out(Bakiye), Out(dosya));
}

int TServerMethods1Client::MobilSiparisKaydet(int idnosu)
{
    return Call<int>(133, idnosu);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::RaporAlinanSiparisler(const TSonucBilgisi *bilgi, double tarih1, double tarih2)
{
    return Call<std::unique_ptr<TClientDataSet>>(134, bilgi, tarih1, tarih2);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::RaporEnCokSatilanStoklar(const TSonucBilgisi *bilgi, double tarih1, double tarih2)
{
    return Call<std::unique_ptr<TClientDataSet>>(135, bilgi, tarih1, tarih2);
}

QString TServerMethods1Client::CariDurumVer(int carino)
{
    return Call<QString>(136, carino);
}

QString TServerMethods1Client::CariOdemeVer(int carino)
{
    return Call<QString>(137, carino);
}

void TServerMethods1Client::AramaGonderAl(const TSonucBilgisi *b, const QString &kod, int Adet)
{
    Call<void>(138, b, kod, Adet);
}

QJsonArray TServerMethods1Client::CarileriVer()
{
    // A JSON-array result with no parameters, read from ordinal 0.
    return Call<QJsonArray>(139);
}

QByteArray TServerMethods1Client::WelmoraVer()
{
    // Stream result without an out size; an empty array when the server sent null.
    return Call<QByteArray>(140);
}

QString TServerMethods1Client::SiparisAlinirmi(int carino)
{
    return Call<QString>(141, carino);
}

QString TServerMethods1Client::CariVadeGunGecmismiBul(int carino)
{
    return Call<QString>(142, carino);
}

QString TServerMethods1Client::CariVadeGunGecmismiSivello(int carino)
{
    return Call<QString>(143, carino);
}

QString TServerMethods1Client::DepartmanlariVer()
{
    return Call<QString>(144);
}

QString TServerMethods1Client::AnaGrupVer()
{
    return Call<QString>(145);
}

QString TServerMethods1Client::AltGrupVer(const QString &anagrup)
{
    return Call<QString>(146, anagrup);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokAraGetirKelvo(const QString &kod, const QString &_deparman, const QString &_anagrup, const QString &_altgrup, bool _kampanya, bool _yeni, bool _var, bool _resim, const TSonucBilgisi *bilgi)
{
    // The four bool filters go through the bool Put at ordinals 4 to 7, and bilgi at ordinal 8.
    return Call<std::unique_ptr<TClientDataSet>>(147, kod, _deparman, _anagrup, _altgrup, _kampanya, _yeni, _var, _resim, bilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::RubeshStokAraGetir(const QString &kod, const TSonucBilgisi *bilgi)
{
    return Call<std::unique_ptr<TClientDataSet>>(148, kod, bilgi);
}

QString TServerMethods1Client::EkfiyatIndirimVer()
{
    return Call<QString>(149);
}

bool TServerMethods1Client::SiparisKaydetKolrid(const TSonucBilgisi *BB, int _carino, int _teslim, int _kargo, const QString &_aciklama, int _verenid, int _kargoyeni, double ekindirim, const QString &ebilgi)
{
    // Adds ekindirim and ebilgi to SiparisKaydet's seven inputs, so the bool result moves to
    // ordinal 9.
    return Call<bool>(150, BB, _carino, _teslim, _kargo, _aciklama, _verenid, _kargoyeni, ekindirim, ebilgi);
}

std::unique_ptr<TClientDataSet> TServerMethods1Client::StokHareketVer(int carino, int stokno)
{
    // Last catalogue entry, number 151; FCommands must hold at least this many slots for Command
    // to reach it.
    return Call<std::unique_ptr<TClientDataSet>>(151, carino, stokno);
}
