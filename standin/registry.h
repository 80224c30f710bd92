#pragma once
// The operations the stand-in server answers: operation name -> handler. A handler is a lambda
// whose parameters are the operation's parameters in declaration order and whose return value is
// the operation's result:
//
//   int, QString, double, bool        Integer, string, Double, Boolean inputs
//   const RecordIn &                  a record argument (the login record copy) or TObject
//   Callback                          a callback argument (always null)
//   qint64 &, QString &, int &, ...   out parameters (non-const references)
//   returns int/QString/double/bool, Table (reader or data packet), Stream, JsonArray,
//   RecordOut, or void for an operation without a result
//
// Add() checks the handler's signature against the operation catalogue and throws
// std::logic_error on any mismatch, so a wrong handler fails at start-up, not at the first call.
#include "catalogue.h"
#include "values.h"

#include <QHash>
#include <typeinfo>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <vector>

namespace standin {

// An answer as JSON value texts: the out parameters in declaration order, then the result.
struct Answer {
    std::vector<QByteArray> Values;
    int ResultIndex = -1;    // index of the result in Values; -1 without a result
    int SizeIndex = -1;      // index of the Int64 out parameter that announces a stream's size
    qint64 StreamSize = -1;  // the byte count of a stream result
};

namespace detail {

template <class T> struct ParamKind { static constexpr bool Supported = false; };
template <> struct ParamKind<int> { static constexpr bool Supported = true; static constexpr TParamType Type = TParamType::Integer; };
template <> struct ParamKind<QString> { static constexpr bool Supported = true; static constexpr TParamType Type = TParamType::String; };
template <> struct ParamKind<double> { static constexpr bool Supported = true; static constexpr TParamType Type = TParamType::Double; };
template <> struct ParamKind<bool> { static constexpr bool Supported = true; static constexpr TParamType Type = TParamType::Boolean; };
template <> struct ParamKind<long> { static constexpr bool Supported = true; static constexpr TParamType Type = TParamType::Int64; };
template <> struct ParamKind<long long> { static constexpr bool Supported = true; static constexpr TParamType Type = TParamType::Int64; };
template <> struct ParamKind<RecordIn> { static constexpr bool Supported = true; static constexpr TParamType Type = TParamType::Record; };
template <> struct ParamKind<Callback> { static constexpr bool Supported = true; static constexpr TParamType Type = TParamType::Callback; };

template <class P> constexpr bool IsOut = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

template <class R> struct ResultKind { static constexpr bool Supported = false; };
template <> struct ResultKind<void> { static constexpr bool Supported = true; };
template <> struct ResultKind<int> { static constexpr bool Supported = true; };
template <> struct ResultKind<QString> { static constexpr bool Supported = true; };
template <> struct ResultKind<double> { static constexpr bool Supported = true; };
template <> struct ResultKind<bool> { static constexpr bool Supported = true; };
template <> struct ResultKind<Table> { static constexpr bool Supported = true; };
template <> struct ResultKind<Stream> { static constexpr bool Supported = true; };
template <> struct ResultKind<JsonArray> { static constexpr bool Supported = true; };
template <> struct ResultKind<RecordOut> { static constexpr bool Supported = true; };

// Whether a declared result type may carry the C++ result type.
bool ResultMatches(TResultType declared, const std::type_info &cpp);
bool ParamMatches(const TParamDecl &declared, TParamType cpp, bool out);
[[noreturn]] void Mismatch(const TOperationDecl &op, const QString &what);

// Decoding an input (raw JSON text) into its C++ value; Failure names the parameter.
void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, int &v);
void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, QString &v);
void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, double &v);
void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, bool &v);
void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, long &v);
void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, long long &v);
void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, RecordIn &v);
void Decode(const TOperationDecl &op, const TParamDecl &p, const QByteArray &raw, Callback &v);
template <class T> void Decode(const TOperationDecl &, const TParamDecl &, const QByteArray &, T &) = delete;

QByteArray Encode(int v);
QByteArray Encode(long v);
QByteArray Encode(long long v);
QByteArray Encode(const QString &v);
QByteArray Encode(double v);
QByteArray Encode(bool v);
QByteArray Encode(const Table &v);
QByteArray Encode(const Stream &v);
QByteArray Encode(const JsonArray &v);
QByteArray EncodeRecord(const TOperationDecl &op, const RecordOut &v);

template <class F> struct Signature : Signature<decltype(&F::operator())> {};
template <class C, class R, class... A> struct Signature<R (C::*)(A...) const> { using Ret = R; using Args = std::tuple<A...>; };
template <class C, class R, class... A> struct Signature<R (C::*)(A...)> { using Ret = R; using Args = std::tuple<A...>; };
template <class R, class... A> struct Signature<R (*)(A...)> { using Ret = R; using Args = std::tuple<A...>; };

}  // namespace detail

class Registry {
public:
    using Invoker = std::function<Answer(const std::vector<QByteArray> &inputs)>;

    template <class F>
    void Add(const char *name, F handler)
    {
        const TOperationDecl &op = Find(name);
        using Sig = detail::Signature<std::decay_t<F>>;
        Check<typename Sig::Ret>(op, static_cast<typename Sig::Args *>(nullptr));
        Store(op, MakeInvoker(op, std::move(handler), static_cast<typename Sig::Ret *>(nullptr),
                              static_cast<typename Sig::Args *>(nullptr)));
    }

    bool Has(QStringView name) const { return FHandlers.contains(name.toString()); }

    // Runs an operation with its input values (raw JSON texts, inputs only, in declaration order).
    // Throws Failure for an operation without a handler, a wrong number of inputs, an input of
    // the wrong kind or a refusal of the handler itself.
    Answer Run(const TOperationDecl &op, const std::vector<QByteArray> &inputs) const;

    // The number of inputs (parameters that are not out) of an operation.
    static int InputCount(const TOperationDecl &op);

private:
    static const TOperationDecl &Find(const char *name);
    void Store(const TOperationDecl &op, Invoker invoker);

    template <class R, class... A>
    static void Check(const TOperationDecl &op, std::tuple<A...> *)
    {
        static_assert(detail::ResultKind<R>::Supported, "unsupported result type of a stand-in handler");
        static_assert((detail::ParamKind<std::remove_cvref_t<A>>::Supported && ...),
                      "unsupported parameter type of a stand-in handler");
        if (op.Params.size() != sizeof...(A))
            detail::Mismatch(op, QStringLiteral("%1 parametre bildirilmiş, işleyici %2 alıyor")
                                     .arg(op.Params.size()).arg(sizeof...(A)));
        size_t i = 0;
        ((detail::ParamMatches(op.Params[i], detail::ParamKind<std::remove_cvref_t<A>>::Type, detail::IsOut<A>)
              ? void(++i)
              : detail::Mismatch(op, QStringLiteral("parametre '%1' uyuşmuyor").arg(QLatin1StringView(op.Params[i].Name)))),
         ...);
        if (!detail::ResultMatches(op.Result, typeid(R)))
            detail::Mismatch(op, QStringLiteral("sonuç türü uyuşmuyor"));
    }

    template <class F, class R, class... A>
    static Invoker MakeInvoker(const TOperationDecl &op, F handler, R *, std::tuple<A...> *)
    {
        return [&op, handler = std::move(handler)](const std::vector<QByteArray> &inputs) mutable {
            std::tuple<std::remove_cvref_t<A>...> values;
            Answer answer;
            [&]<size_t... I>(std::index_sequence<I...>) {
                [[maybe_unused]] size_t in = 0;
                (In<A>(op, op.Params[I], inputs, in, std::get<I>(values)), ...);
            }(std::index_sequence_for<A...>{});
            auto writeOuts = [&]<size_t... I>(std::index_sequence<I...>) {
                (Out<A>(answer, op.Params[I], std::get<I>(values)), ...);
            };
            if constexpr (std::is_void_v<R>) {
                std::apply(handler, values);
                writeOuts(std::index_sequence_for<A...>{});
            } else {
                R result = std::apply(handler, values);
                writeOuts(std::index_sequence_for<A...>{});
                answer.ResultIndex = int(answer.Values.size());
                if constexpr (std::is_same_v<R, Stream>)
                    answer.StreamSize = result.Null ? 0 : result.Bytes.size();
                if constexpr (std::is_same_v<R, RecordOut>)
                    answer.Values.push_back(detail::EncodeRecord(op, result));
                else
                    answer.Values.push_back(detail::Encode(result));
            }
            return answer;
        };
    }

    template <class P, class T>
    static void In(const TOperationDecl &op, const TParamDecl &p, const std::vector<QByteArray> &inputs, size_t &in, T &v)
    {
        if constexpr (!detail::IsOut<P>)
            detail::Decode(op, p, inputs[in++], v);
    }

    template <class P, class T>
    static void Out(Answer &answer, const TParamDecl &p, const T &v)
    {
        if constexpr (detail::IsOut<P>) {
            static_assert(detail::ParamKind<T>::Type != TParamType::Record &&
                              detail::ParamKind<T>::Type != TParamType::Callback,
                          "records and callbacks cannot be out parameters");
            if (p.Type == TParamType::Int64 && answer.SizeIndex < 0)
                answer.SizeIndex = int(answer.Values.size());
            answer.Values.push_back(detail::Encode(v));
        }
    }

    QHash<QString, std::pair<const TOperationDecl *, Invoker>> FHandlers;
};

}  // namespace standin
