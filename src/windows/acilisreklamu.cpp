/*
 * Turns hexadecimal text into bytes, one byte per two characters, using a digit lookup that
 * returns -1 for any character that is not a hexadecimal digit.
 */
#include "acilisreklamu.h"

#include "errors.h"

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

}  // namespace

QByteArray HexToStream(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2 + 1);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const QString piece = text.mid(i, 2);
        int value = 0;
        // The inner loop runs once for a final single character: "1FA" gives the bytes 31 and 10.
        for (QChar c : piece) {
            const int d = HexDigit(c);
            if (d < 0)
                throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(piece));
            value = value * 16 + d;
        }
        bytes.append(char(value & 0xFF));
    }
    return bytes;
}
