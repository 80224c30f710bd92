#pragma once
// The exception types of the program. Every error carries a Turkish or server-given text; what()
// gives the same text in UTF-8. The server's own texts (EServerError) are shown as they stand;
// the others are technical detail, which the error box turns into a sentence for the user
// (UserErrorText, uiservices.h) and writes to the log.
#include <QString>
#include <exception>
#include <utility>

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A data-set error: a field that does not exist, a closed data set, a bad value for a column.
class EDatabaseError : public Exception { using Exception::Exception; };
// An operation that the object's state does not allow (for example a proxy on no connection).
class EInvalidOperation : public Exception { using Exception::Exception; };
// The connection to the application server failed, timed out or carried a malformed frame.
// Message() is the technical detail (host, operation, what was wrong) for the log; the kind is
// what the user is told.
class EConnectionError : public Exception {
public:
    enum TKind {
        Unreachable,   // no connection, refused, or lost on the way
        TimedOut,      // no answer within the time-out
        BadAnswer,     // an answer that cannot be read or has the wrong shape
        Busy           // the connection is waiting for another call of this program
    };
    explicit EConnectionError(QString message, TKind kind = Unreachable)
        : Exception(std::move(message)), FKind(kind) {}
    TKind Kind() const noexcept { return FKind; }

private:
    TKind FKind;
};
// The application server answered the call with an error; Message() is the server's text.
class EServerError : public Exception { using Exception::Exception; };
// A record's JSON form could not be written or read.
class EJsonError : public Exception { using Exception::Exception; };
