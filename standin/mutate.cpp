/*
 * Applies one fault from mutate.h to the JSON texts of an answer. Mutate parses each value into a
 * JNode tree, and the Mutator constructor walks every tree once to collect the changeable leaves,
 * tables and records. Apply then changes them in place, and Write turns each tree back into text.
 * One std::mt19937 seeded with the seed makes every choice, and seed % 3 == 0 changes every
 * candidate instead of one, so the same seed and answer always give the same output.
 */
#include "mutate.h"

#include "jsontext.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace standin {

namespace {

// A JSON value as a small tree that keeps member order and number texts as they were written.
struct JMember;

// Members are kept in a vector, so their order survives the round trip; a Raw node holds ready
// JSON text that Write copies unchanged, which is how deep and kind put in values that no parse
// produced.
struct JNode {
    enum Kind : uint8_t { Null, True, False, Number, String, Array, Object, Raw } K = Null;
    QByteArray Text;  // Number: its text; String: UTF-8; Raw: ready JSON text
    std::vector<JNode> Items;
    // A vector may hold a type not yet complete, a std::pair may not: the members are a struct
    // of their own, named like a pair's halves.
    std::vector<JMember> Members;

    JNode *Member(const char *name);
};

struct JMember {
    QByteArray first;  // the member's name
    JNode second;      // its value
};

JNode *JNode::Member(const char *name)
{
    for (auto &m : Members)
        if (m.first == name)
            return &m.second;
    return nullptr;
}

// Reads the value that begins with token t, recursing for members and items. An object ends at the
// first token that is not a key, and any token that begins no value goes to r.Fail.
JNode Parse(JsonReader &r, JsonReader::Token t)
{
    JNode n;
    switch (t) {
    case JsonReader::BeginObject:
        n.K = JNode::Object;
        while (r.Next() == JsonReader::Key) {
            QByteArray key(r.Utf8().data(), qsizetype(r.Utf8().size()));
            JNode value = Parse(r, r.Next());
            n.Members.push_back({std::move(key), std::move(value)});
        }
        break;
    case JsonReader::BeginArray:
        n.K = JNode::Array;
        while ((t = r.Next()) != JsonReader::EndArray)
            n.Items.push_back(Parse(r, t));
        break;
    case JsonReader::String:
        n.K = JNode::String;
        n.Text = QByteArray(r.Utf8().data(), qsizetype(r.Utf8().size()));
        break;
    case JsonReader::Number:
        n.K = JNode::Number;
        n.Text = QByteArray(r.NumberText().data(), qsizetype(r.NumberText().size()));
        break;
    case JsonReader::True: n.K = JNode::True; break;
    case JsonReader::False: n.K = JNode::False; break;
    case JsonReader::Null: n.K = JNode::Null; break;
    default: r.Fail("value expected");
    }
    return n;
}

// Writes compact JSON with no spaces; numbers keep their original text, and strings and member
// names are escaped by JsonAppendStringUtf8.
void Write(QByteArray &out, const JNode &n)
{
    switch (n.K) {
    case JNode::Null: out += "null"; break;
    case JNode::True: out += "true"; break;
    case JNode::False: out += "false"; break;
    case JNode::Number:
    case JNode::Raw: out += n.Text; break;
    case JNode::String: JsonAppendStringUtf8(out, std::string_view(n.Text.constData(), size_t(n.Text.size()))); break;
    case JNode::Array:
        out += '[';
        for (size_t i = 0; i < n.Items.size(); ++i) {
            if (i)
                out += ',';
            Write(out, n.Items[i]);
        }
        out += ']';
        break;
    case JNode::Object:
        out += '{';
        for (size_t i = 0; i < n.Members.size(); ++i) {
            if (i)
                out += ',';
            JsonAppendStringUtf8(out, std::string_view(n.Members[i].first.constData(), size_t(n.Members[i].first.size())));
            out += ':';
            Write(out, n.Members[i].second);
        }
        out += '}';
        break;
    }
}

// A value the fault may change: a plain value, a table cell, a record field or a stream's text.
struct Leaf {
    // Points into the parsed tree, so a change made through it edits the answer itself.
    JNode *Node;
    bool Binary;       // a stream's text or a blob cell (base64)
    QByteArray Column; // a table cell: its column's type
};

// What an answer holds: its values, and the tables ("table" objects) and records ("fields"
// objects) among them.
struct Found {
    std::vector<Leaf> Leaves;
    std::vector<JNode *> Tables;
    std::vector<JNode *> Records;
};

// Each row cell becomes a leaf typed by the column at its position; a cell past the last column
// gets no type, and only "blob" marks it binary. Cells are not walked further. The table is listed
// even without columns or rows; ShortRows and Half look those members up again.
void WalkTable(JNode &t, Found &f)
{
    f.Tables.push_back(&t);
    JNode *cols = t.Member("columns");
    JNode *rows = t.Member("rows");
    if (!cols || !rows)
        return;
    std::vector<QByteArray> types;
    for (JNode &c : cols->Items) {
        JNode *type = c.Member("type");
        types.push_back(type ? type->Text : QByteArray());
    }
    for (JNode &row : rows->Items)
        for (size_t i = 0; i < row.Items.size(); ++i) {
            const QByteArray type = i < types.size() ? types[i] : QByteArray();
            f.Leaves.push_back({&row.Items[i], type == "blob", type});
        }
}

// An object whose only member is "table" or "stream" is that wrapper. An object with a "type"
// member and a "fields" object is a record, and its field values are walked. Other objects and
// arrays are walked through; everything else, null included, is a leaf.
void Walk(JNode &n, Found &f)
{
    if (n.K == JNode::Object) {
        if (n.Members.size() == 1 && n.Members[0].first == "table" && n.Members[0].second.K == JNode::Object)
            return WalkTable(n.Members[0].second, f);
        if (n.Members.size() == 1 && n.Members[0].first == "stream") {
            if (n.Members[0].second.K == JNode::String)
                f.Leaves.push_back({&n.Members[0].second, true, {}});
            return;
        }
        JNode *fields = n.Member("fields");
        if (fields && fields->K == JNode::Object && n.Member("type")) {
            f.Records.push_back(fields);
            for (auto &m : fields->Members)
                Walk(m.second, f);
            return;
        }
        for (auto &m : n.Members)
            Walk(m.second, f);
        return;
    }
    if (n.K == JNode::Array) {
        for (JNode &i : n.Items)
            Walk(i, f);
        return;
    }
    f.Leaves.push_back({&n, false, {}});
}

// Growth of the answer by "long" stops here, so that the stand-in never builds a frame the
// protocol refuses to carry; the client then still meets strings 2000 times their size.
constexpr qsizetype kLongBudget = 48 * 1024 * 1024;
constexpr int kLongFactor = 2000;
constexpr int kDepth = 100000;

// Number text for swap: text that parses as a finite number is rewritten in JSON form (" 12.5"
// becomes 12.5), and anything else becomes its byte length ("abc" becomes 3), so the output stays
// valid JSON.
QByteArray NumberText(const QByteArray &s)
{
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    if (ok && std::isfinite(d))
        return JsonFormatDouble(d);
    return QByteArray::number(s.size());
}

class Mutator {
public:
    // FAll: seeds 3 and 6 change every candidate, seeds 4 and 5 change only one, chosen by
    // FRandom.
    Mutator(std::vector<JNode> &values, int resultIndex, quint32 seed)
        : FValues(values), FResult(resultIndex), FSeed(seed), FRandom(seed), FAll(seed % 3 == 0)
    {
        for (JNode &v : FValues)
            Walk(v, FFound);
    }

    // False when the answer has nothing this fault can change.
    bool Apply(Mutation m)
    {
        switch (m) {
        case Mutation::Swap:
            // A number keeps its text and is then written quoted (42 becomes "42"); a string
            // becomes a number through NumberText.
            return OnLeaves([](const Leaf &l) { return l.Node->K == JNode::Number || l.Node->K == JNode::String; },
                            [](JNode &n) {
                                if (n.K == JNode::Number) {
                                    n.K = JNode::String;
                                } else {
                                    n.K = JNode::Number;
                                    n.Text = NumberText(n.Text);
                                }
                            });
        case Mutation::Extreme:
            // One number: any of the extremes. Every number: the extremes that fit each table
            // column's type (so that the table itself still holds), any of them elsewhere.
            return OnLeafList([](const Leaf &l) { return l.Node->K == JNode::Number; }, [this](const Leaf &l) {
                static const char *const extremes[] = {"1e308", "9223372036854775808", "-1", "-1e308",
                                                       "-9223372036854775809"};
                static const char *const fractional[] = {"1e308", "-1e308"};
                static const QByteArray integral[] = {"int32", "int64"};
                // Only the text changes, and the node stays a Number; each draw from a list uses
                // one FRandom call, so the draws follow the order of the leaves.
                if (!FAll || l.Column.isEmpty())
                    l.Node->Text = extremes[FRandom() % std::size(extremes)];
                else if (std::find(std::begin(integral), std::end(integral), l.Column) != std::end(integral))
                    l.Node->Text = "-1";
                else
                    l.Node->Text = fractional[FRandom() % std::size(fractional)];
            });
        case Mutation::Null:
            // Assigning a default JNode sets the kind to Null and drops the text and the children.
            return OnLeaves([](const Leaf &l) { return l.Node->K != JNode::Null; }, [](JNode &n) { n = JNode(); });
        case Mutation::NotBase64:
            return OnLeaves([](const Leaf &l) { return l.Binary && l.Node->K == JNode::String; },
                            [](JNode &n) { n.Text = "*** bu bir base64 metni değil ***" + n.Text.left(16); });
        case Mutation::Long: {
            qsizetype budget = kLongBudget;
            // The budget is shared by all strings changed in this call. Each string grows to 2000
            // copies, or to just past what is left of the budget, and once the budget is spent,
            // later strings stay as they are: with 10 bytes left and a 4-byte text, times is 1 +
            // 10 / 4 = 3. An empty string repeats "Ş" instead.
            return OnLeaves([](const Leaf &l) { return l.Node->K == JNode::String; }, [&budget](JNode &n) {
                const QByteArray unit = n.Text.isEmpty() ? QByteArray("Ş") : n.Text;
                if (budget <= 0)
                    return;
                const int times = int(std::min<qsizetype>(kLongFactor, 1 + budget / unit.size()));
                n.Text = unit.repeated(times);
                budget -= n.Text.size();
            });
        }
        case Mutation::Control:
            return OnLeaves([](const Leaf &l) { return !l.Binary && l.Node->K == JNode::String; }, [](JNode &n) {
                // Right-to-left override and mark, NUL, bell, an escape sequence, line breaks and a
                // tab, and an isolate left open.
                static const QByteArray before = QString(QChar(0x202E)).toUtf8() + QString(QChar(0x200F)).toUtf8();
                static const QByteArray after = QByteArray("\0\a\x1b[2J\r\n\t\b\x7f", 11) + QString(QChar(0x2067)).toUtf8();
                // "abcd" becomes the prefix, "ab", the bytes 0x01 0x1F, "cd" and then the suffix.
                const qsizetype mid = n.Text.size() / 2;
                n.Text = before + n.Text.left(mid) + QByteArray("\x01\x1f", 2) + n.Text.mid(mid) + after;
            });
        case Mutation::Deep: {
            auto deepen = [](JNode &n) {
                n = JNode();
                n.K = JNode::Raw;
                n.Text = QByteArray(kDepth, '[') + QByteArray(kDepth, ']');
            };
            // In the every-value mode the result, or the last value when there is no result, is
            // replaced whole; otherwise one leaf of any kind is chosen.
            if (FAll && !FValues.empty()) {
                deepen(FValues[size_t(FResult >= 0 ? FResult : int(FValues.size()) - 1)]);
                return true;
            }
            return OnLeaves([](const Leaf &) { return true; }, deepen);
        }
        case Mutation::ShortRow: return ShortRows();
        case Mutation::Half: return Half();
        case Mutation::Kind: return WrongKind();
        case Mutation::Count: return Count();
        }
        return false;
    }

    // An even seed, or an answer with no values, appends the number 0; an odd seed drops the last
    // value. It always reports a change, which is why Mutate can fall back to it.
    bool Count()
    {
        if (FSeed % 2 == 0 || FValues.empty()) {
            JNode extra;
            extra.K = JNode::Number;
            extra.Text = "0";
            FValues.push_back(extra);
        } else {
            FValues.pop_back();
        }
        return true;
    }

private:
    // Changes every leaf that pick chooses, or one of them chosen by the seed.
    template <class Pick, class Change>
    bool OnLeafList(Pick pick, Change change)
    {
        // Candidates keep the order of the walk, so FRandom() % count picks the same leaf for the
        // same answer and seed; when there are none, it returns false without a draw.
        std::vector<const Leaf *> chosen;
        for (const Leaf &l : FFound.Leaves)
            if (pick(l))
                chosen.push_back(&l);
        if (chosen.empty())
            return false;
        if (FAll) {
            for (const Leaf *l : chosen)
                change(*l);
        } else {
            change(*chosen[FRandom() % chosen.size()]);
        }
        return true;
    }
    template <class Pick, class Change>
    bool OnLeaves(Pick pick, Change change)
    {
        return OnLeafList(pick, [&change](const Leaf &l) { change(*l.Node); });
    }

    bool ShortRows()
    {
        std::vector<JNode *> rows;
        for (JNode *t : FFound.Tables)
            if (JNode *r = t->Member("rows"))
                for (JNode &row : r->Items)
                    if (!row.Items.empty())
                        rows.push_back(&row);
        // Rows without cells are skipped, since the modulo below would otherwise divide by zero.
        if (rows.empty())
            return false;
        // One draw fixes the cell position for every row, reduced modulo each row's length: a draw
        // of 7 removes cell 1 from a 3-cell row and cell 3 from a 4-cell row.
        const size_t cell = FRandom();
        auto cut = [cell](JNode *row) { row->Items.erase(row->Items.begin() + qsizetype(cell % row->Items.size())); };
        if (FAll)
            std::for_each(rows.begin(), rows.end(), cut);
        else
            cut(rows[FRandom() % rows.size()]);
        return true;
    }

    // Indices of half (rounded up) of n members, chosen by the seed.
    std::vector<size_t> HalfOf(size_t n)
    {
        // For n = 5, indices 0 to 4 are shuffled, three are kept and they are sorted from the
        // largest down, so each erase leaves the indices still to come where they were.
        std::vector<size_t> idx(n);
        std::iota(idx.begin(), idx.end(), size_t(0));
        std::shuffle(idx.begin(), idx.end(), FRandom);
        idx.resize((n + 1) / 2);
        std::sort(idx.rbegin(), idx.rend());  // erased from the back
        return idx;
    }

    bool Half()
    {
        std::vector<std::pair<JNode *, bool>> targets;  // (fields object, false) or (table, true)
        for (JNode *r : FFound.Records)
            if (!r->Members.empty())
                targets.emplace_back(r, false);
        for (JNode *t : FFound.Tables)
            if (JNode *c = t->Member("columns"); c && !c->Items.empty())
                targets.emplace_back(t, true);
        if (targets.empty())
            return false;
        auto halve = [this](const std::pair<JNode *, bool> &t) {
            if (!t.second) {
                for (size_t i : HalfOf(t.first->Members.size()))
                    t.first->Members.erase(t.first->Members.begin() + qsizetype(i));
                return;
            }
            JNode *cols = t.first->Member("columns");
            JNode *rows = t.first->Member("rows");
            // Each removed column also takes the cell at the same index from every row long enough
            // to have one.
            for (size_t i : HalfOf(cols->Items.size())) {
                cols->Items.erase(cols->Items.begin() + qsizetype(i));
                if (rows)
                    for (JNode &row : rows->Items)
                        if (i < row.Items.size())
                            row.Items.erase(row.Items.begin() + qsizetype(i));
            }
        };
        if (FAll)
            std::for_each(targets.begin(), targets.end(), halve);
        else
            halve(targets[FRandom() % targets.size()]);
        return true;
    }

    bool WrongKind()
    {
        if (FValues.empty())
            return false;
        // In the every-value mode, or with no result index, the result (or value 0) is replaced;
        // otherwise FRandom picks any value, out parameters included.
        const size_t at = FAll || FResult < 0 ? size_t(FResult >= 0 ? FResult : 0) : FRandom() % FValues.size();
        JNode &v = FValues[at];
        const bool isTable = v.K == JNode::Object && v.Member("table");
        JNode other;
        other.K = JNode::Raw;
        // A record stands in for a table, and a one-column table stands in for anything else.
        other.Text = isTable ? QByteArray(R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":1001}})")
                             : QByteArray(R"({"table":{"columns":[{"name":"ID","type":"int32"}],"rows":[[1],[2]]}})");
        v = other;
        return true;
    }

    std::vector<JNode> &FValues;
    int FResult;
    quint32 FSeed;
    std::mt19937 FRandom;
    bool FAll;
    Found FFound;
};

}  // namespace

// These names are what MutationByName matches and MutationName returns; the static list is built
// once, on first use.
const std::vector<std::pair<Mutation, const char *>> &Mutations()
{
    static const std::vector<std::pair<Mutation, const char *>> all = {
        {Mutation::Swap, "swap"},       {Mutation::Extreme, "extreme"}, {Mutation::Null, "null"},
        {Mutation::ShortRow, "shortrow"}, {Mutation::Half, "half"},     {Mutation::NotBase64, "base64"},
        {Mutation::Long, "long"},       {Mutation::Deep, "deep"},       {Mutation::Control, "control"},
        {Mutation::Count, "count"},     {Mutation::Kind, "kind"}};
    return all;
}

std::optional<Mutation> MutationByName(QStringView name)
{
    for (const auto &[m, n] : Mutations())
        if (name == QLatin1StringView(n))
            return m;
    return std::nullopt;
}

QString MutationName(Mutation m)
{
    for (const auto &[k, n] : Mutations())
        if (k == m)
            return QString::fromLatin1(n);
    return {};
}

std::vector<QByteArray> Mutate(const std::vector<QByteArray> &values, int resultIndex, Mutation m, quint32 seed)
{
    std::vector<JNode> tree;
    tree.reserve(values.size());
    for (const QByteArray &v : values) {
        JsonReader r(v);
        tree.push_back(Parse(r, r.Next()));
    }
    Mutator mutator(tree, resultIndex, seed);
    // When Apply returns false it has changed nothing, so count works on the untouched trees.
    if (!mutator.Apply(m))
        mutator.Count();
    std::vector<QByteArray> out;
    out.reserve(tree.size());
    for (const JNode &n : tree) {
        QByteArray text;
        Write(text, n);
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace standin
