// The character entities and the named colours of the HTML subset.
#include "MiniHTML.h"

#include <QHash>

namespace {

// One row of the entity table: the name written between the ampersand and the semicolon, and the
// single UTF-16 code unit it stands for.
struct TEntity {
    // Null-terminated UTF-16 literal; compared against a QStringView in DecodeEntity and copied
    // into a QString for the name index and the public list.
    const char16_t *Name;
    // A single code unit, so every entity here decodes to exactly one QChar.
    char16_t Code;
};

// Names are case-sensitive; the first entry wins when a character is encoded.
constexpr TEntity Entities[] = {
    {u"nbsp", 0x00A0},  {u"copy", 0x00A9},   {u"reg", 0x00AE},    {u"trade", 0x2122},
    {u"sup1", 0x00B9},  {u"sup2", 0x00B2},   {u"sup3", 0x00B3},   {u"quot", 0x0022},
    {u"amp", 0x0026},   {u"lt", 0x003C},     {u"gt", 0x003E},     {u"ndash", 0x2013},
    {u"mdash", 0x2014}, {u"lsquo", 0x2018},  {u"rsquo", 0x2019},  {u"ldquo", 0x201C},
    {u"rdquo", 0x201D}, {u"bull", 0x2022},   {u"dagger", 0x2020}, {u"Dagger", 0x2021},
    {u"prime", 0x2032}, {u"Prime", 0x2033},  {u"lsaquo", 0x2039}, {u"rsaquo", 0x203A},
    {u"tilde", 0x02DC}, {u"circ", 0x02C6},   {u"spades", 0x2660}, {u"clubs", 0x2663},
    {u"hearts", 0x2665}, {u"diams", 0x2666}, {u"loz", 0x25CA},    {u"larr", 0x2190},
    {u"rarr", 0x2192},  {u"uarr", 0x2191},   {u"darr", 0x2193},   {u"harr", 0x2194},
    {u"not", 0x00AC},   {u"frac14", 0x00BC}, {u"frac12", 0x00BD}, {u"frac34", 0x00BE},
    {u"plusmn", 0x00B1}, {u"laquo", 0x00AB}, {u"raquo", 0x00BB},  {u"deg", 0x00B0},
    {u"ordf", 0x00AA},  {u"ordm", 0x00BA},   {u"iexcl", 0x00A1},  {u"iquest", 0x00BF},
    {u"euro", 0x20AC},  {u"cent", 0x00A2},   {u"pound", 0x00A3},  {u"yen", 0x00A5},
    {u"curren", 0x00A4}, {u"sect", 0x00A7},  {u"para", 0x00B6},   {u"macr", 0x00AF},
    {u"middot", 0x00B7}, {u"micro", 0x00B5}, {u"times", 0x00D7},  {u"divide", 0x00F7},
};
// Length of the longest names in Entities (for example "dagger", "frac14" and "middot"), so
// DecodeEntity can reject longer names without scanning the table; it must grow if a longer name
// is added.
constexpr qsizetype LongestEntityName = 6;

// One row of the colour table: a lower-case name as written in attributes and its TColor value.
struct TNamedColor {
    // Plain ASCII; ColorIndex and HtmlColorNames turn it into a QString through QLatin1String.
    const char *Name;
    TColor Value;
};

// Turns a colour written the usual way, 0xRRGGBB, into TColor byte order with red in the low byte.
// For example, Hex(0xFF8000) splits into red 255, green 128 and blue 0, and RGBColor gives
// 0x0080FF.
constexpr TColor Hex(quint32 RGB) { return RGBColor(int(RGB >> 16) & 0xFF, int(RGB >> 8) & 0xFF, int(RGB) & 0xFF); }
// Marks a system colour index by setting the high byte, so Sys(5) is 0xFF000005; ColorToQColor
// later reads the low byte back as an index into SystemColorRoles.
constexpr TColor Sys(int Index) { return clSystemColor | Index; }

// Several names share a value (gray and grey, aqua and cyan, skyblue and legacyskyblue). The
// lookup and the public list both keep every row, so a name's value is fixed by this table alone.
constexpr TNamedColor NamedColors[] = {
    // The CSS colour keywords, except skyblue, which keeps the older light blue.
    {"aliceblue", Hex(0xF0F8FF)}, {"antiquewhite", Hex(0xFAEBD7)}, {"aqua", Hex(0x00FFFF)},
    {"aquamarine", Hex(0x7FFFD4)}, {"azure", Hex(0xF0FFFF)}, {"beige", Hex(0xF5F5DC)},
    {"bisque", Hex(0xFFE4C4)}, {"black", Hex(0x000000)}, {"blanchedalmond", Hex(0xFFEBCD)},
    {"blue", Hex(0x0000FF)}, {"blueviolet", Hex(0x8A2BE2)}, {"brown", Hex(0xA52A2A)},
    {"burlywood", Hex(0xDEB887)}, {"cadetblue", Hex(0x5F9EA0)}, {"chartreuse", Hex(0x7FFF00)},
    {"chocolate", Hex(0xD2691E)}, {"coral", Hex(0xFF7F50)}, {"cornflowerblue", Hex(0x6495ED)},
    {"cornsilk", Hex(0xFFF8DC)}, {"crimson", Hex(0xDC143C)}, {"cyan", Hex(0x00FFFF)},
    {"darkblue", Hex(0x00008B)}, {"darkcyan", Hex(0x008B8B)}, {"darkgoldenrod", Hex(0xB8860B)},
    {"darkgray", Hex(0xA9A9A9)}, {"darkgreen", Hex(0x006400)}, {"darkgrey", Hex(0xA9A9A9)},
    {"darkkhaki", Hex(0xBDB76B)}, {"darkmagenta", Hex(0x8B008B)}, {"darkolivegreen", Hex(0x556B2F)},
    {"darkorange", Hex(0xFF8C00)}, {"darkorchid", Hex(0x9932CC)}, {"darkred", Hex(0x8B0000)},
    {"darksalmon", Hex(0xE9967A)}, {"darkseagreen", Hex(0x8FBC8F)}, {"darkslateblue", Hex(0x483D8B)},
    {"darkslategray", Hex(0x2F4F4F)}, {"darkslategrey", Hex(0x2F4F4F)}, {"darkturquoise", Hex(0x00CED1)},
    {"darkviolet", Hex(0x9400D3)}, {"deeppink", Hex(0xFF1493)}, {"deepskyblue", Hex(0x00BFFF)},
    {"dimgray", Hex(0x696969)}, {"dimgrey", Hex(0x696969)}, {"dodgerblue", Hex(0x1E90FF)},
    {"firebrick", Hex(0xB22222)}, {"floralwhite", Hex(0xFFFAF0)}, {"forestgreen", Hex(0x228B22)},
    {"fuchsia", Hex(0xFF00FF)}, {"gainsboro", Hex(0xDCDCDC)}, {"ghostwhite", Hex(0xF8F8FF)},
    {"gold", Hex(0xFFD700)}, {"goldenrod", Hex(0xDAA520)}, {"gray", Hex(0x808080)},
    {"green", Hex(0x008000)}, {"greenyellow", Hex(0xADFF2F)}, {"grey", Hex(0x808080)},
    {"honeydew", Hex(0xF0FFF0)}, {"hotpink", Hex(0xFF69B4)}, {"indianred", Hex(0xCD5C5C)},
    {"indigo", Hex(0x4B0082)}, {"ivory", Hex(0xFFFFF0)}, {"khaki", Hex(0xF0E68C)},
    {"lavender", Hex(0xE6E6FA)}, {"lavenderblush", Hex(0xFFF0F5)}, {"lawngreen", Hex(0x7CFC00)},
    {"lemonchiffon", Hex(0xFFFACD)}, {"lightblue", Hex(0xADD8E6)}, {"lightcoral", Hex(0xF08080)},
    {"lightcyan", Hex(0xE0FFFF)}, {"lightgoldenrodyellow", Hex(0xFAFAD2)}, {"lightgray", Hex(0xD3D3D3)},
    {"lightgreen", Hex(0x90EE90)}, {"lightgrey", Hex(0xD3D3D3)}, {"lightpink", Hex(0xFFB6C1)},
    {"lightsalmon", Hex(0xFFA07A)}, {"lightseagreen", Hex(0x20B2AA)}, {"lightskyblue", Hex(0x87CEFA)},
    {"lightslategray", Hex(0x778899)}, {"lightslategrey", Hex(0x778899)}, {"lightsteelblue", Hex(0xB0C4DE)},
    {"lightyellow", Hex(0xFFFFE0)}, {"lime", Hex(0x00FF00)}, {"limegreen", Hex(0x32CD32)},
    {"linen", Hex(0xFAF0E6)}, {"magenta", Hex(0xFF00FF)}, {"maroon", Hex(0x800000)},
    {"mediumaquamarine", Hex(0x66CDAA)}, {"mediumblue", Hex(0x0000CD)}, {"mediumorchid", Hex(0xBA55D3)},
    {"mediumpurple", Hex(0x9370DB)}, {"mediumseagreen", Hex(0x3CB371)}, {"mediumslateblue", Hex(0x7B68EE)},
    {"mediumspringgreen", Hex(0x00FA9A)}, {"mediumturquoise", Hex(0x48D1CC)}, {"mediumvioletred", Hex(0xC71585)},
    {"midnightblue", Hex(0x191970)}, {"mintcream", Hex(0xF5FFFA)}, {"mistyrose", Hex(0xFFE4E1)},
    {"moccasin", Hex(0xFFE4B5)}, {"navajowhite", Hex(0xFFDEAD)}, {"navy", Hex(0x000080)},
    {"oldlace", Hex(0xFDF5E6)}, {"olive", Hex(0x808000)}, {"olivedrab", Hex(0x6B8E23)},
    {"orange", Hex(0xFFA500)}, {"orangered", Hex(0xFF4500)}, {"orchid", Hex(0xDA70D6)},
    {"palegoldenrod", Hex(0xEEE8AA)}, {"palegreen", Hex(0x98FB98)}, {"paleturquoise", Hex(0xAFEEEE)},
    {"palevioletred", Hex(0xDB7093)}, {"papayawhip", Hex(0xFFEFD5)}, {"peachpuff", Hex(0xFFDAB9)},
    {"peru", Hex(0xCD853F)}, {"pink", Hex(0xFFC0CB)}, {"plum", Hex(0xDDA0DD)},
    {"powderblue", Hex(0xB0E0E6)}, {"purple", Hex(0x800080)}, {"red", Hex(0xFF0000)},
    {"rosybrown", Hex(0xBC8F8F)}, {"royalblue", Hex(0x4169E1)}, {"saddlebrown", Hex(0x8B4513)},
    {"salmon", Hex(0xFA8072)}, {"sandybrown", Hex(0xF4A460)}, {"seagreen", Hex(0x2E8B57)},
    {"seashell", Hex(0xFFF5EE)}, {"sienna", Hex(0xA0522D)}, {"silver", Hex(0xC0C0C0)},
    {"skyblue", Hex(0xA6CAF0)}, {"slateblue", Hex(0x6A5ACD)}, {"slategray", Hex(0x708090)},
    {"slategrey", Hex(0x708090)}, {"snow", Hex(0xFFFAFA)}, {"springgreen", Hex(0x00FF7F)},
    {"steelblue", Hex(0x4682B4)}, {"tan", Hex(0xD2B48C)}, {"teal", Hex(0x008080)},
    {"thistle", Hex(0xD8BFD8)}, {"tomato", Hex(0xFF6347)}, {"turquoise", Hex(0x40E0D0)},
    {"violet", Hex(0xEE82EE)}, {"wheat", Hex(0xF5DEB3)}, {"white", Hex(0xFFFFFF)},
    {"whitesmoke", Hex(0xF5F5F5)}, {"yellow", Hex(0xFFFF00)}, {"yellowgreen", Hex(0x9ACD32)},
    // Further colour names of the desktop.
    {"moneygreen", Hex(0xC0DCC0)}, {"cream", Hex(0xFFFBF0)}, {"medgray", Hex(0xA0A0A4)},
    {"ltgray", Hex(0xC0C0C0)}, {"dkgray", Hex(0x808080)}, {"legacyskyblue", Hex(0xA6CAF0)},
    {"null", Hex(0x000000)},
    // System colours (Windows colour indices), drawn from the palette.
    {"scrollbar", Sys(0)}, {"background", Sys(1)}, {"activecaption", Sys(2)},
    {"inactivecaption", Sys(3)}, {"menu", Sys(4)}, {"window", Sys(5)}, {"windowframe", Sys(6)},
    {"menutext", Sys(7)}, {"windowtext", Sys(8)}, {"captiontext", Sys(9)},
    {"activeborder", Sys(10)}, {"inactiveborder", Sys(11)}, {"appworkspace", Sys(12)},
    {"highlight", Sys(13)}, {"highlighttext", Sys(14)}, {"btnface", Sys(15)},
    {"btnshadow", Sys(16)}, {"graytext", Sys(17)}, {"btntext", Sys(18)},
    {"inactivecaptiontext", Sys(19)}, {"btnhighlight", Sys(20)}, {"3ddkshadow", Sys(21)},
    {"3dlight", Sys(22)}, {"infotext", Sys(23)}, {"infobk", Sys(24)}, {"hotlight", Sys(26)},
    {"gradientactivecaption", Sys(27)}, {"gradientinactivecaption", Sys(28)},
    {"menuhighlight", Sys(29)}, {"menubar", Sys(30)},
    // The two special values.
    {"default", clDefault}, {"none", clNone},
};

// Palette role of each system colour index (index 25 is unused).
constexpr QPalette::ColorRole SystemColorRoles[] = {
    QPalette::Button,          // scroll bar
    QPalette::Dark,            // desktop background
    QPalette::Highlight,       // active caption
    QPalette::Mid,             // inactive caption
    QPalette::Window,          // menu
    QPalette::Base,            // window
    QPalette::Shadow,          // window frame
    QPalette::WindowText,      // menu text
    QPalette::Text,            // window text
    QPalette::HighlightedText, // caption text
    QPalette::Button,          // active border
    QPalette::Button,          // inactive border
    QPalette::Mid,             // application workspace
    QPalette::Highlight,       // highlight
    QPalette::HighlightedText, // highlighted text
    QPalette::Button,          // button face
    QPalette::Dark,            // button shadow
    QPalette::PlaceholderText, // grey text
    QPalette::ButtonText,      // button text
    QPalette::WindowText,      // inactive caption text
    QPalette::Light,           // button highlight
    QPalette::Shadow,          // 3D dark shadow
    QPalette::Midlight,        // 3D light
    QPalette::ToolTipText,     // tooltip text
    QPalette::ToolTipBase,     // tooltip background
    QPalette::Window,          // (unused)
    QPalette::Link,            // hot-tracked item
    QPalette::Highlight,       // gradient of the active caption
    QPalette::Mid,             // gradient of the inactive caption
    QPalette::Highlight,       // menu highlight
    QPalette::Window,          // menu bar
};

// Lower-cases only the ASCII letters A to Z and leaves every other character as it is, so colour
// names match in any ASCII case while non-ASCII text never matches a name.
QString AsciiLower(const QString &Text)
{
    QString s = Text;
    for (QChar &c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

// Value of one hexadecimal digit in either case, or -1 for any other character, which callers
// treat as a parse failure.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Name-to-value map built once, on first use, from NamedColors; C++ guarantees the static is
// initialised once even when several threads arrive together. If a name ever appeared twice, the
// first row would be kept.
const QHash<QString, TColor> &ColorIndex()
{
    static const QHash<QString, TColor> index = [] {
        QHash<QString, TColor> h;
        for (const TNamedColor &c : NamedColors)
            if (!h.contains(QLatin1String(c.Name)))
                h.insert(QLatin1String(c.Name), c.Value);
        return h;
    }();
    return index;
}

// Reverse map from character to entity name used for encoding; when two rows share a code, the
// contains check keeps the first.
const QHash<char16_t, QString> &EntityNameIndex()
{
    static const QHash<char16_t, QString> index = [] {
        QHash<char16_t, QString> h;
        for (const TEntity &e : Entities)
            if (!h.contains(e.Code))
                h.insert(e.Code, QString::fromUtf16(e.Name));
        return h;
    }();
    return index;
}

} // namespace

// Built once and kept in table order, system colours and the two special values included, for
// callers that need every name.
const std::vector<std::pair<QString, TColor>> &HtmlColorNames()
{
    static const std::vector<std::pair<QString, TColor>> names = [] {
        std::vector<std::pair<QString, TColor>> v;
        for (const TNamedColor &c : NamedColors)
            v.emplace_back(QLatin1String(c.Name), c.Value);
        return v;
    }();
    return names;
}

// Every entity in table order, built once; unlike EntityNameIndex, it keeps every row, so it can
// hold several names for one character.
const std::vector<std::pair<QString, QChar>> &HtmlEntities()
{
    static const std::vector<std::pair<QString, QChar>> list = [] {
        std::vector<std::pair<QString, QChar>> v;
        for (const TEntity &e : Entities)
            v.emplace_back(QString::fromUtf16(e.Name), QChar(e.Code));
        return v;
    }();
    return list;
}

// Keeps only red, green and blue; alpha is dropped, so the result is always a plain colour with a
// zero high byte.
TColor ColorFromQColor(const QColor &Color)
{
    return RGBColor(Color.red(), Color.green(), Color.blue());
}

// The two special values are tested before the system-colour check. Neither has the 0xFF high
// byte, so without these tests they would be read as plain RGB.
QColor ColorToQColor(TColor Color, const QPalette &Palette, QPalette::ColorRole DefaultRole)
{
    if (Color == clNone)
        return QColor(Qt::transparent);
    if (Color == clDefault)
        return Palette.color(DefaultRole);
    const quint32 c = quint32(Color);
    // Any value whose high byte is 0xFF is a system colour; its index is taken from the low byte
    // only.
    if ((c & 0xFF000000u) == 0xFF000000u) {
        const quint32 index = c & 0xFFu;
        // Indices 0 to 30 map to a palette role, and index 25 maps to Window. Anything past the
        // table draws black rather than reading beyond it.
        if (index < std::size(SystemColorRoles))
            return Palette.color(SystemColorRoles[index]);
        return QColor(Qt::black);
    }
    // Plain colour: red from the low byte, green from the next, blue from the third. For example,
    // 0x0080FF gives QColor(255, 128, 0).
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Accepts only "#" followed by exactly 6 or 3 hex digits, or a known name; a lone "#", other
// lengths or a bad digit give Default. There is no whitespace trimming, so " red" is not found.
TColor ParseHtmlColor(const QString &Text, TColor Default)
{
    if (Text.startsWith(u'#')) {
        int digits[6];
        if (Text.size() == 7) {
            for (int i = 0; i < 6; ++i)
                if ((digits[i] = HexDigit(Text[i + 1])) < 0)
                    return Default;
            // Each pair of digits makes one byte. For example, "#FF8000" gives RGBColor(255, 128,
            // 0), which is 0x0080FF.
            return RGBColor(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
        }
        if (Text.size() == 4) {
            for (int i = 0; i < 3; ++i)
                if ((digits[i] = HexDigit(Text[i + 1])) < 0)
                    return Default;
            // Times 17 repeats each digit, so F becomes 0xFF. For example, "#F80" gives
            // RGBColor(255, 136, 0).
            return RGBColor(digits[0] * 17, digits[1] * 17, digits[2] * 17);
        }
        return Default;
    }
    const auto &index = ColorIndex();
    const auto it = index.constFind(AsciiLower(Text));
    return it == index.constEnd() ? Default : it.value();
}

// Name is the text between the ampersand and the semicolon. "#" followed by decimal digits gives
// that code unit; otherwise the name must match a table row exactly, case included.
bool DecodeEntity(QStringView Name, QChar &Ch)
{
    if (Name.isEmpty())
        return false;
    if (Name[0] == u'#') {
        // A bare "#" has no digits and is rejected. A hex form such as "#x41" fails at the digit
        // check.
        if (Name.size() < 2)
            return false;
        quint16 value = 0;
        for (qsizetype i = 1; i < Name.size(); ++i) {
            const char16_t c = Name[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = quint16(value * 10 + (c - u'0')); // 16-bit, so it wraps
        }
        // A result of zero is refused, whether it came from "#0" or from a value that wrapped to
        // zero, such as "#65536".
        if (value == 0)
            return false;
        Ch = QChar(value);
        return true;
    }
    // Cheap length test before the linear table scan; longer names can never match.
    if (Name.size() > LongestEntityName)
        return false;
    for (const TEntity &e : Entities)
        if (Name == QStringView(e.Name)) {
            Ch = QChar(e.Code);
            return true;
        }
    return false;
}

// On failure Name is cleared, so callers never see a stale name left over from an earlier call.
bool FindEntityName(QChar Ch, QString &Name)
{
    const auto &index = EntityNameIndex();
    const auto it = index.constFind(Ch.unicode());
    if (it == index.constEnd()) {
        Name.clear();
        return false;
    }
    Name = it.value();
    return true;
}

// Replaces each character that has an entity with "&name;" and copies all others unchanged.
// Because '&', '<', '>' and '"' are in the table, the output has none of them bare.
QString EncodeEntities(const QString &Text)
{
    const auto &index = EntityNameIndex();
    QString out;
    out.reserve(Text.size());
    for (const QChar c : Text) {
        const auto it = index.constFind(c.unicode());
        if (it == index.constEnd()) {
            out += c;
        } else {
            out += u'&';
            out += it.value();
            out += u';';
        }
    }
    return out;
}

// Each '&' that has a ';' somewhere after it starts an entity, and the text up to that ';' is
// consumed. A known name is replaced by its character, while an unknown one is removed along with
// its ampersand and semicolon. An '&' with no ';' after it stays as written.
QString DecodeEntities(const QString &Text)
{
    const QStringView text(Text);
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    qsizetype begin = 0;
    // Caches the next semicolon position. Once a search finds none, the value stays -1 and no
    // later ampersand triggers another search, which keeps long texts with many ampersands linear.
    qsizetype semicolon = -2; // -2: not looked for yet; -1: none further on
    for (qsizetype i = 0; i < n;) {
        if (text[i] == u'&') {
            // Searches again only on the first ampersand, or when the cached semicolon has already
            // been consumed and lies at or before i.
            if (semicolon == -2 || (semicolon >= 0 && semicolon <= i))
                semicolon = text.indexOf(u';', i + 1);
            if (semicolon >= 0) {
                // Flushes the plain text gathered since the last entity, then decodes the name.
                // For example, "a&amp;b" with i = 1 and the semicolon at 5 copies "a", decodes
                // "amp" to '&' and resumes at 6.
                out += text.mid(begin, i - begin);
                QChar ch;
                if (DecodeEntity(text.mid(i + 1, semicolon - i - 1), ch))
                    out += ch;
                i = semicolon + 1;
                begin = i;
                continue;
            }
        }
        ++i;
    }
    // Copies the plain text after the last entity, including any ampersand that has no semicolon
    // after it.
    out += text.mid(begin);
    return out;
}
