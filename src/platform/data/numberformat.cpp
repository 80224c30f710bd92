/*
 * Turns doubles into decimal digit strings and formats them with Delphi-style patterns.
 * ScientificDigits extracts significant digits with std::to_chars, RoundAt rounds them half away
 * from zero, and RoundedDigits combines the two for a fixed number of decimals. TNumberFormat
 * parses a pattern into up to three sections (positive, negative, zero). Format picks a section
 * and lays out the rounded digits with the group and decimal characters that CurrentLocaleSymbols
 * caches per thread. An empty pattern falls back to GeneralFloatText.
 */
#include "numberformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// |value| (finite, not zero) as `sig` significant digits, trailing zeros dropped.
void ScientificDigits(double value, int sig, TDecimalDigits &out)
{
    char buf[48];
    // A precision of sig - 1 after the point gives sig significant digits in d.ddd…e±NN form; the
    // point is skipped and the exponent parsed, so 0.0123 yields digits "123" with IntLen -1.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, sig - 1);
    const char *p = buf;
    const char *end = res.ptr;
    out.Count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            out.Digits[out.Count++] = *p;
    int exponent = 0;
    if (p < end) {
        ++p;  // 'e'
        if (p < end && *p == '+')
            ++p;
        std::from_chars(p, end, exponent);
    }
    // IntLen is the count of digits before the decimal point: 3 for 123.4, 0 for 0.5, negative for
    // smaller values.
    out.IntLen = exponent + 1;
    while (out.Count > 0 && out.Digits[out.Count - 1] == '0')
        --out.Count;
}

void ZeroDigits(TDecimalDigits &out)
{
    out.Count = 0;
    out.IntLen = 0;
}

// Keeps the first `keep` digits, rounding half away from zero on the digit that follows.
void RoundAt(TDecimalDigits &out, int keep)
{
    if (keep >= out.Count)
        return;
    // The rounding position lies above the first digit, so the value is below half a unit there
    // and becomes zero.
    if (keep < 0) {
        ZeroDigits(out);
        return;
    }
    const bool up = out.Digits[keep] >= '5';
    out.Count = keep;
    if (up) {
        int i = out.Count - 1;
        while (i >= 0 && out.Digits[i] == '9')
            --i;
        // Every kept digit was 9, so the carry adds a new leading digit: 9.996 to two decimals
        // gives digits "1" with IntLen 2, that is 10.
        if (i < 0) {
            out.Digits[0] = '1';
            out.Count = 1;
            ++out.IntLen;
        } else {
            ++out.Digits[i];
            out.Count = i + 1;
        }
    }
    while (out.Count > 0 && out.Digits[out.Count - 1] == '0')
        --out.Count;
    if (out.Count == 0)
        ZeroDigits(out);
}

bool AppendNonFinite(double value, QString &out)
{
    if (std::isnan(value))
        out += QLatin1String("NAN");
    else if (std::isinf(value))
        out += value > 0 ? QLatin1String("INF") : QLatin1String("-INF");
    else
        return false;
    return true;
}

}  // namespace

void RoundedDigits(double value, int decimals, TDecimalDigits &out)
{
    out.Negative = value < 0;
    if (value == 0 || !std::isfinite(value)) {
        ZeroDigits(out);
        return;
    }
    ScientificDigits(value, 15, out);
    // need counts the digits up to the one that decides the rounding. Past 15 they are extracted
    // again, at most 17, so 12345678901234.56 (IntLen 14, need 17) keeps its cents.
    const int need = out.IntLen + decimals + 1;
    if (need > 15)
        ScientificDigits(value, std::min(need, 17), out);
    RoundAt(out, out.IntLen + decimals);
}

const TLocaleSymbols &CurrentLocaleSymbols()
{
    struct Cache {
        QLocale Locale;
        TLocaleSymbols Symbols;
        bool Valid = false;
    };
    thread_local Cache cache;
    const QLocale current;
    // Comparing with QLocale() on each call picks up a change of the default locale without any
    // explicit invalidation.
    if (!cache.Valid || !(current == cache.Locale)) {
        cache.Locale = current;
        cache.Symbols = {current.decimalPoint(), current.groupSeparator()};
        cache.Valid = true;
    }
    return cache.Symbols;
}

QString GeneralFloatText(double value, QStringView decimal)
{
    QString out;
    if (AppendNonFinite(value, out))
        return out;
    if (value == 0)
        return QStringLiteral("0");
    TDecimalDigits dd;
    dd.Negative = value < 0;
    ScientificDigits(value, 15, dd);
    out.reserve(24);
    if (dd.Negative)
        out += QLatin1Char('-');
    // Exponent form is used beyond 15 integer digits or below 0.0001: 0.00005 gives "5E-5", while
    // 0.0005 still gives "0.0005".
    if (dd.IntLen > 15 || dd.IntLen < -3) {
        out += QLatin1Char(dd.Digits[0]);
        if (dd.Count > 1) {
            out += decimal;
            out += QLatin1String(dd.Digits + 1, dd.Count - 1);
        }
        out += QLatin1Char('E');
        out += QString::number(dd.IntLen - 1);
    } else if (dd.IntLen <= 0) {
        out += QLatin1Char('0');
        out += decimal;
        out += QString(-dd.IntLen, QLatin1Char('0'));
        out += QLatin1String(dd.Digits, dd.Count);
    } else {
        for (int i = 0; i < dd.IntLen; ++i)
            out += QLatin1Char(dd.At(i));
        if (dd.Count > dd.IntLen) {
            out += decimal;
            out += QLatin1String(dd.Digits + dd.IntLen, dd.Count - dd.IntLen);
        }
    }
    return out;
}

TNumberFormat::TNumberFormat(QStringView pattern)
{
    if (pattern.isEmpty())
        return;
    FCount = 1;
    Section *s = &FSections[0];
    bool afterPoint = false;
    int intDigits = 0;
    int firstZero = -1;
    QString pending;  // text after the last digit seen so far
    QChar quote;
    // Literal text before a section's first digit placeholder becomes its prefix. Text after a
    // digit is collected in pending and is kept as the suffix only if no later digit clears it.
    auto literal = [&](QChar c) {
        if (s->HasDigits)
            pending += c;
        else
            s->Prefix += c;
    };
    auto finish = [&] {
        // MinInt counts the integer places from the first '0' on: "#,###,##0.00" gives 7 - 6 = 1,
        // and "#,###,##00.00" gives 2.
        s->MinInt = firstZero < 0 ? 0 : intDigits - firstZero;
        s->Suffix = pending;
    };
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal(c);
            continue;
        }
        switch (c.unicode()) {
        case '\'':
        case '"':
            quote = c;
            break;
        case ';':
            finish();
            // A third ';' ends parsing, and the text after it is ignored.
            if (FCount == 3)
                return;
            s = &FSections[FCount++];
            afterPoint = false;
            intDigits = 0;
            firstZero = -1;
            pending.clear();
            break;
        case '0':
        case '#':
            pending.clear();  // text between digits is not kept
            s->HasDigits = true;
            if (!afterPoint) {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = intDigits;
                ++intDigits;
            } else {
                ++s->MaxFrac;
                if (c == QLatin1Char('0'))
                    s->MinFrac = s->MaxFrac;
            }
            break;
        case '.':
            if (afterPoint)
                literal(c);
            afterPoint = true;
            break;
        case ',':
            // Any comma before the point turns on grouping by threes and its position is not kept;
            // commas after the point are dropped.
            if (!afterPoint)
                s->Group = true;
            break;
        default:
            literal(c);
        }
    }
    finish();
}

static bool SectionEmpty(const QString &prefix, bool hasDigits) { return !hasDigits && prefix.isEmpty(); }

QString TNumberFormat::Format(double value) const
{
    return Format(value, CurrentLocaleSymbols());
}

QString TNumberFormat::Format(double value, const TLocaleSymbols &symbols) const
{
    if (FCount == 0)
        return GeneralFloatText(value, symbols.Decimal);
    QString out;
    if (AppendNonFinite(value, out))
        return out;
    const Section *s = &FSections[0];
    bool minus = value < 0;
    // A negative value uses a non-empty second section without an added minus sign, so the
    // section's own prefix or suffix is all that marks it.
    if (minus && FCount >= 2 && !SectionEmpty(FSections[1].Prefix, FSections[1].HasDigits)) {
        s = &FSections[1];
        minus = false;
    }
    TDecimalDigits dd;
    RoundedDigits(value, s->MaxFrac, dd);
    if (dd.Count == 0) {
        // What shows as zero is zero: no minus sign, and the zero section when there is one.
        minus = false;
        // -0.001 with "0.00" rounds to no digits and so shows "0.00" from the first section.
        s = FCount == 3 && !SectionEmpty(FSections[2].Prefix, FSections[2].HasDigits) ? &FSections[2]
                                                                                         : &FSections[0];
    }
    out.reserve(32);
    AppendSection(*s, dd, minus, symbols, out);
    return out;
}

void TNumberFormat::AppendSection(const Section &s, const TDecimalDigits &dd, bool minus,
                                  const TLocaleSymbols &sym, QString &out) const
{
    if (minus && s.HasDigits)
        out += QLatin1Char('-');
    out += s.Prefix;
    if (s.HasDigits) {
        const int intDigits = dd.Count ? std::max(dd.IntLen, 0) : 0;
        const int width = std::max(intDigits, s.MinInt);
        for (int i = 0; i < width; ++i) {
            // A separator goes before each position whose remaining count is a multiple of three:
            // width 7 puts separators before positions 1 and 4, giving 1,234,567.
            if (s.Group && i > 0 && (width - i) % 3 == 0)
                out += sym.Group;
            // Positions left of the value's own integer digits are padding zeros from MinInt: 0.25
            // with "00.00" gives src -2 and -1, so "00".
            const int src = i - (width - intDigits);
            out += QLatin1Char(src < 0 ? '0' : dd.At(src));
        }
        int fracLen = s.MaxFrac;
        // Optional '#' decimal places are dropped while they hold zeros, down to MinFrac, which is
        // the place of the last '0' after the point.
        while (fracLen > s.MinFrac && dd.At(dd.IntLen + fracLen - 1) == '0')
            --fracLen;
        if (fracLen > 0) {
            out += sym.Decimal;
            for (int j = 0; j < fracLen; ++j)
                out += QLatin1Char(dd.At(dd.IntLen + j));
        }
    }
    out += s.Suffix;
}
