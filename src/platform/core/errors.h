#pragma once
// The exception types of the program. Every error carries a Turkish or server-given text, which
// is what the user is shown; what() gives the same text in UTF-8.
#include <QString>
#include <exception>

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
// The connection to the application server could not be opened, failed, timed out or carried an
// answer that cannot be read; Message() says which, in plain Turkish.
class EConnectionError : public Exception { using Exception::Exception; };
// The application server answered the call with an error; Message() is the server's text.
class EServerError : public Exception { using Exception::Exception; };
// A record's JSON form could not be written or read.
class EJsonError : public Exception { using Exception::Exception; };
