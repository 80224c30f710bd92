#pragma once
// The catalogue of the application server's operations: one declarative table of every operation
// in the proxy's order, with its parameters (direction and type, in ordinal order) and its result.
// It drives the proxy's parameter lists and the stand-in server's dispatch.
#include <QString>
#include <cstdint>
#include <span>

enum class TParamType : uint8_t {
    Integer,     // 32-bit signed
    String,
    Double,      // dates travel as day numbers since 1899-12-30
    Boolean,
    Int64,       // only as out parameter (byte counts of streams)
    Callback,    // only as input; travels as null
    Record,      // a TSonucBilgisi copy (or null) in the record JSON form
    Object       // TObject (DSServerModuleCreate): null or a record JSON object
};

enum class TResultType : uint8_t {
    None, Integer, String, Double, Boolean,
    Reader,      // row reader: {"table":...}
    DataPacket,  // client-dataset data packet: {"table":...}
    Stream,      // {"stream":"<base64>"} or null
    JsonArray,
    Record       // a record object or list (ResultClass names its class) or null
};

struct TParamDecl {
    const char *Name;
    TParamType Type;
    bool Out;
};

struct TOperationDecl {
    int No;                       // 1-based position in the proxy
    const char *Name;             // the server method's name, exactly as the server spells it
    std::span<const TParamDecl> Params;  // ordinal order; the result follows at Params.size()
    TResultType Result;
    const char *ResultClass;      // for Record results: "TSonucBilgisi", "TMobilStoklar", ...; else ""
};

// Every operation, in the proxy's order (151 entries).
std::span<const TOperationDecl> Operations();
// The operation of that exact name, or nullptr.
const TOperationDecl *FindOperation(QStringView name);
// "TServerMethods1." + name.
QString CommandText(const TOperationDecl &op);

// The ordinal of the result (the number of declared parameters); only meaningful with a result.
inline int ResultOrdinal(const TOperationDecl &op) { return int(op.Params.size()); }
// Makes the connection layer prepare server-method commands from this catalogue. Idempotent and
// thread-safe; the proxy calls it on construction.
void RegisterServerMethodCatalogue();
