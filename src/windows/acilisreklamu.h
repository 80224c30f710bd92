#pragma once
// The opening adverts and the decoding of the pictures that adverts and announcements carry.
#include "errors.h"

#include <QByteArray>
#include <QString>

// A text that is not a number.
class EConvertError : public Exception {
    using Exception::Exception;
};

// A picture sent as text, two hexadecimal digits per byte (most significant first, either case),
// back to its bytes. A text of odd length ends with a one-digit byte. Raises EConvertError on a
// pair that is not hexadecimal.
QByteArray HexToStream(const QString &text);
