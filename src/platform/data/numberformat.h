#pragma once
// Number texts for display formats and money rounding.
//
// Every number is first turned into its decimal text with 15 significant digits (so 1.005, stored
// as 1.00499999..., reads as 1.005) and rounded half away from zero on that text. Where 15 digits
// do not reach the decimals asked for (values from 1e12 up), up to 17 digits are taken, which is
// the exact text of any double: large amounts keep their cents instead of losing them.
//
// Patterns are the "#,###,##0.00" kind: '0' a digit that is always shown, '#' a digit shown when
// needed, ',' anywhere in the integer part groups thousands, '.' the decimal separator; up to three
// sections "positive;negative;zero"; text before and after the digits (quoted or not) is kept.
// The group and decimal characters are the current QLocale()'s; the minus sign is '-'.
#include <QLocale>
#include <QString>
#include <QStringView>

// The decimal digits of a number: value = 0.Digits[0..Count) x 10^IntLen, so IntLen digits stand
// before the decimal point (none when IntLen <= 0). Count 0 means the value is zero.
struct TDecimalDigits {
    bool Negative = false;
    int Count = 0;
    int IntLen = 0;
    char Digits[24] = {};
    char At(int i) const { return i >= 0 && i < Count ? Digits[i] : '0'; }
};

// |value| as 15 significant digits (widened as described above), rounded half away from zero to
// `decimals` decimals; trailing zeros dropped. value must be finite.
void RoundedDigits(double value, int decimals, TDecimalDigits &out);

// The group and decimal characters of QLocale(), looked up once per locale change.
struct TLocaleSymbols {
    QString Decimal;
    QString Group;
};
const TLocaleSymbols &CurrentLocaleSymbols();

// Plain text with up to 15 significant digits and no grouping ("1234567,5" under tr_TR);
// exponent form ("1E20", "1,5E-7") for very large or small values.
QString GeneralFloatText(double value, QStringView decimal);

// A pattern parsed once and applied many times (a column's display format).
class TNumberFormat {
public:
    TNumberFormat() = default;
    explicit TNumberFormat(QStringView pattern);
    bool IsEmpty() const { return FCount == 0; }
    QString Format(double value) const;  // under QLocale(); empty pattern = GeneralFloatText
    QString Format(double value, const TLocaleSymbols &symbols) const;

private:
    struct Section {
        QString Prefix, Suffix;
        bool HasDigits = false;
        bool Group = false;
        int MinInt = 0;
        int MinFrac = 0;
        int MaxFrac = 0;
    };
    void AppendSection(const Section &s, const TDecimalDigits &dd, bool minus, const TLocaleSymbols &sym,
                       QString &out) const;
    Section FSections[3];
    int FCount = 0;
};
