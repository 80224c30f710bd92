// The HTML subset's document model, parser, entities and colours.
#include "MiniHTML.h"

#include <QColor>
#include <QtTest>

namespace {

// A compact picture of a tree: "text" for a text node, TAG[attr=value,...] for an element,
// followed by ="own text" or {children}.
QString Dump(const TMiniHTMLNode *Node)
{
    QString s;
    // A node with no tag name is a text node and prints as its quoted text. The document root
    // prints as HTML, as the expected trees show.
    if (Node->TagName().isEmpty())
        return u'"' + Node->Text() + u'"';
    s = Node->TagName();
    const QStringList attributes = Node->AttributeLines();
    if (!attributes.isEmpty())
        s += u'[' + attributes.join(u',') + u']';
    // An element with children lists them, and its own Text() is not printed; only a childless
    // element shows its text. So "<b>x<i>y</i>z</b>" dumps as HTML{B{"x",I="y","z"}}, while
    // "<b>kalın</b>" dumps as HTML{B="kalın"}.
    if (Node->HasChildren()) {
        QStringList children;
        for (int i = 0; i < Node->ChildCount(); ++i)
            children << Dump(Node->GetChildren(i));
        s += u'{' + children.join(u',') + u'}';
    } else if (!Node->Text().isEmpty()) {
        s += QStringLiteral("=\"") + Node->Text() + u'"';
    }
    return s;
}

// Builds Depth opening b tags, an x and Depth closing tags; Nested(2) is "<b><b>x</b></b>", and
// each level adds one element to the tree.
QString Nested(int Depth)
{
    return QString(QStringLiteral("<b>")).repeated(Depth) + u'x' + QString(QStringLiteral("</b>")).repeated(Depth);
}

} // namespace

class TestMiniHTML : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void excessNestingKeepsText_data();
    void excessNestingKeepsText();
    void innerTextJoinsChildren();
    void attributesAreFoundInAnyCase();
    void nodeOperations();
    void longInputsStayLinear();
    void outerHtml();
    void innerHtmlSurvivesReparse_data();
    void innerHtmlSurvivesReparse();
    void cutByCharactersShown_data();
    void cutByCharactersShown();
    void decodeEntity_data();
    void decodeEntity();
    void decodeEntities();
    void everyEntityBothWays();
    void encodeEntities();
    void parseHtmlColor_data();
    void parseHtmlColor();
    void everyColourName();
    void systemColoursFollowThePalette();
};

void TestMiniHTML::parse_data()
{
    // Each row gives input text, whether the parse should succeed, and the expected Dump of the
    // result; an empty tree column asks for the validity check only.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("tree");

    QTest::newRow("plain text") << "Yeni ürünler geldi" << true << "HTML=\"Yeni ürünler geldi\"";
    QTest::newRow("white space kept") << " a \r\n b\t" << true << "HTML=\" a \r\n b\t\"";
    // The expected trees show ASCII tag names upper-cased on parsing.
    QTest::newRow("lower-case tag") << "<b>kalın</b>" << true << "HTML{B=\"kalın\"}";
    QTest::newRow("mixed children") << "<b>x<i>y</i>z</b>" << true << "HTML{B{\"x\",I=\"y\",\"z\"}}";
    // A comment leaves no node but ends the text before it, so "a" and "b" become two text nodes.
    QTest::newRow("comment splits text") << "a<!-- not shown -->b" << true << "HTML{\"a\",\"b\"}";
    QTest::newRow("shortest comment") << "<!---->x" << true << "HTML=\"x\"";
    // The dashes of the opener cannot also close the comment, so "<!--->" is unterminated and the
    // parse fails, keeping the text before it.
    QTest::newRow("comment needs two dashes of its own") << "x<!--->" << false << "HTML{\"x\"}";
    QTest::newRow("unclosed comment") << "<!-- a -- >" << false << "HTML";
    QTest::newRow("comment cut at the end") << "x<!-" << false << "HTML{\"x\"}";
    QTest::newRow("comment opener alone at the end") << "x<!--" << false << "HTML{\"x\"}";
    QTest::newRow("empty element") << "<br/>" << true << "HTML{BR}";
    QTest::newRow("empty element with blank") << "<br />" << true << "HTML{BR}";
    // An unquoted value runs up to a blank or >, so the slash joins the value and the element
    // stays open until a matching close tag.
    QTest::newRow("unquoted value takes the slash") << "<img src=a.png/>" << false << "HTML{IMG[src=a.png/]}";
    QTest::newRow("unquoted value with slash closed") << "<img src=a.png/></img>" << true << "HTML{IMG[src=a.png/]}";
    QTest::newRow("unquoted value keeps tabs") << "<a href=x/y\tz>t</a>" << true << "HTML{A[href=x/y\tz]=\"t\"}";
    QTest::newRow("quoted values") << "<a x='1 \"2\"' y=\"3 '4'\">t</a>" << true << "HTML{A[x=1 \"2\",y=3 '4']=\"t\"}";
    QTest::newRow("blanks around =") << "<a href = \"u\" >t</a>" << true << "HTML{A[href=u]=\"t\"}";
    QTest::newRow("attribute without value") << "<a href>t</a>" << true << "HTML{A=\"t\"}";
    QTest::newRow("empty quoted value") << "<a href=\"\">t</a>" << true << "HTML{A=\"t\"}";
    // A repeated attribute, matched without regard to case, keeps the first one's position but
    // takes the later spelling and value. An empty value removes the attribute altogether.
    QTest::newRow("repeated attribute") << "<font color=red size=2 COLOR=blue>t</font>" << true
                                        << "HTML{FONT[COLOR=blue,size=2]=\"t\"}";
    QTest::newRow("empty value removes") << "<font color=red size=2 color=''>t</font>" << true << "HTML{FONT[size=2]=\"t\"}";
    // A failed parse keeps the tree built so far, but that need not hold all the text read: the
    // unclosed b here loses its x.
    QTest::newRow("unclosed element") << "<b>x" << false << "HTML{B}";
    QTest::newRow("closing html at top level") << "a</html>" << false << "HTML=\"a\"";
    QTest::newRow("wrong closing tag") << "<b>x</i>" << false << "HTML{B=\"x\"}";
    QTest::newRow("blank in closing tag") << "<b>x</b >" << true << "HTML{B=\"x\"}";
    QTest::newRow("junk in closing tag") << "<b>x</b x>" << false << "HTML{B=\"x\"}";
    // A < not followed by a tag name fails the parse; the text before it survives.
    QTest::newRow("lone <") << "a < b" << false << "HTML{\"a \"}";
    QTest::newRow("empty tag") << "<>" << false << "HTML";
    QTest::newRow("blank before name") << "< b>x</b>" << false << "HTML";
    QTest::newRow("doctype") << "<!DOCTYPE html>" << false << "HTML";
    QTest::newRow("hyphenated attribute") << "<a data-x=1>t</a>" << false << "HTML";
    QTest::newRow("= then >") << "<a href= >t</a>" << false << "HTML";
    QTest::newRow("= then end") << "<a href=" << false << "HTML";
    QTest::newRow("unquoted value to the end") << "<a href=x" << false << "HTML";
    QTest::newRow("quote never closed") << "<a href=\"x>t</a>" << false << "HTML";
    QTest::newRow("slash not before >") << "<br/ >" << false << "HTML";
    QTest::newRow("end inside tag") << "<b x" << false << "HTML";
    // ı is kept as written rather than upper-cased, while the h before the Arabic-Indic digit
    // below is upper-cased.
    QTest::newRow("non-ASCII tag name kept") << "<ı>x</ı>" << true << "HTML{ı=\"x\"}";
    // Characters after the first in a tag name may be Unicode decimal digits. Superscript two is a
    // number but not a decimal digit, so that tag fails.
    QTest::newRow("Arabic-Indic digit is a decimal digit") << "<h\u0661>x</h\u0661>" << true << "HTML{H\u0661=\"x\"}";
    QTest::newRow("superscript two is no digit") << "<h\u00B2>" << false << "HTML";
    // Entities in text.
    QTest::newRow("amp") << "a&amp;b" << true << "HTML=\"a&b\"";
    // Text produced by decoding is not scanned again, so &amp;lt; gives the literal &lt;.
    QTest::newRow("decoded & starts no entity") << "&amp;lt;" << true << "HTML=\"&lt;\"";
    QTest::newRow("unknown entity stays") << "x&foo;y" << true << "HTML=\"x&foo;y\"";
    // When an &...; candidate is rejected, scanning resumes just after its &, so the later &amp;
    // is still decoded.
    QTest::newRow("rejected sequence goes on after &") << "&x&amp;" << true << "HTML=\"&x&\"";
    QTest::newRow("decimal reference") << "&#65;" << true << "HTML=\"A\"";
    // Decimal references wrap to 16 bits: 65601 - 65536 = 65, which is A.
    QTest::newRow("16-bit wrap") << "&#65601;" << true << "HTML=\"A\"";
    QTest::newRow("hexadecimal reference stays") << "&#x41;" << true << "HTML=\"&#x41;\"";
    // A reference whose value is 0, directly or after wrapping as 65536 does, is left in the text
    // as written, as hexadecimal ones are.
    QTest::newRow("reference 0 stays") << "&#0;" << true << "HTML=\"&#0;\"";
    QTest::newRow("reference wrapping to 0 stays") << "&#65536;" << true << "HTML=\"&#65536;\"";
    QTest::newRow("& without ;") << "a & b" << true << "HTML=\"a & b\"";
    QTest::newRow("entities inside elements") << "<b>&lt;&gt;</b>&copy;" << true << "HTML{B=\"<>\",\"©\"}";
    // Entities in attribute values: unknown ones disappear.
    QTest::newRow("attribute entities") << "<a title=\"&foo;x&amp;lt;&#65;\">t</a>" << true
                                        << "HTML{A[title=x&lt;A]=\"t\"}";
    // The input ends at the first NUL character, so the unfinished <b after it cannot fail the
    // parse.
    QTest::newRow("NUL ends the input") << QStringLiteral("ab") + QChar(0) + QStringLiteral("<b") << true << "HTML=\"ab\"";
    // Nesting just at and just past the cap must both parse as valid; only validity is checked.
    QTest::newRow("256 levels") << Nested(256) << true << QString();
    QTest::newRow("257 levels") << Nested(257) << true << QString();
}

// Elements below the nesting cap are left out, their text is kept where the deepest element
// holds it; their tags must still pair up.
void TestMiniHTML::excessNestingKeepsText_data()
{
    // The rows open cap levels of b first, so anything nested inside them falls below the cap.
    const int cap = TMiniHTML::MaxDepth;
    const QString open = QStringLiteral("<b>").repeated(cap), close = QStringLiteral("</b>").repeated(cap);
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("innerText");
    // Nested(cap + 1) puts one b below the cap; it is dropped and its x lands in the deepest kept
    // element, leaving inner text "x".
    QTest::newRow("one level too deep") << Nested(cap + 1) << true << "x";
    QTest::newRow("far too deep") << QStringLiteral("Kampanya") + Nested(20000) + QStringLiteral("sürüyor") << true
                                  << "Kampanya x sürüyor";
    QTest::newRow("text around dropped elements") << open + QStringLiteral("a<i>b<u>c</u>d</i>e") + close << true
                                                  << "a b c d e";
    // The br at the cap stays as an empty element, as the depth bound below allows, and gives an
    // empty piece to the inner text. Joining the pieces with spaces therefore puts two spaces
    // between a and b.
    QTest::newRow("empty element at the cap") << open + QStringLiteral("a<br/>b") + close << true << "a  b";
    // Dropped elements are still matched against their closing tags, so one left open or closed
    // with the wrong tag fails the parse.
    QTest::newRow("dropped element left open") << open + QStringLiteral("<i>a") + close << false << QString();
    QTest::newRow("dropped element closed wrongly") << open + QStringLiteral("<i>a</u>") + close << false << QString();
}

void TestMiniHTML::excessNestingKeepsText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, innerText);
    TMiniHTML document(text);
    QCOMPARE(document.IsValid(), valid);
    // Counts element levels along the deepest path, with text nodes adding none; std::function
    // lets the lambda call itself.
    const std::function<int(const TMiniHTMLNode *)> depth = [&depth](const TMiniHTMLNode *node) {
        int deepest = 0;
        for (int i = 0; i < node->ChildCount(); ++i)
            deepest = std::max(deepest, depth(node->GetChildren(i)));
        return deepest + (node->TagName().isEmpty() ? 0 : 1);
    };
    QVERIFY(depth(&document) <= TMiniHTML::MaxDepth + 2); // the document, the cap, an empty element
    if (valid) {
        QCOMPARE(document.InnerText(), innerText);
        // Dropped tags must not reappear as escaped text in the serialised document.
        QVERIFY(!document.OuterHTML().contains(QStringLiteral("&lt;")));
    }
}

void TestMiniHTML::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, tree);
    TMiniHTML document(text);
    QCOMPARE(document.IsValid(), valid);
    if (!tree.isEmpty())
        QCOMPARE(Dump(&document), tree);
}

void TestMiniHTML::innerTextJoinsChildren()
{
    // A document of plain text has no child nodes and keeps its own text, blanks included.
    TMiniHTML plain(QStringLiteral(" düz  metin "));
    QCOMPARE(plain.ChildCount(), 0);
    QCOMPARE(plain.InnerText(), QStringLiteral(" düz  metin "));

    // The comment splits the text into two nodes, and InnerText joins the pieces with one space.
    TMiniHTML split(QStringLiteral("a<!-- -->b"));
    QCOMPARE(split.InnerText(), QStringLiteral("a b"));

    TMiniHTML nested(QStringLiteral("<b>x<i>y</i>z</b>"));
    QCOMPARE(nested.InnerText(), QStringLiteral("x y z"));
    QCOMPARE(nested.GetChildren(0)->GetChildren(1)->Index(), 1);
    QCOMPARE(nested.GetChildren(0)->GetChildren(1)->Document(), &nested);
    QCOMPARE(nested.Index(), 0);
}

void TestMiniHTML::attributesAreFoundInAnyCase()
{
    TMiniHTML document(QStringLiteral("<font CoLoR=red Size=3>t</font>"));
    const TMiniHTMLNode *font = document.GetChildren(0);
    // Attribute names match without regard to case, while AttributeLines keeps the spelling as
    // written; a missing attribute reads as an empty string.
    QVERIFY(font->HasAttribute(QStringLiteral("color")));
    QVERIFY(font->HasAttribute(QStringLiteral("SIZE")));
    QCOMPARE(font->GetAttributes(QStringLiteral("COLOR")), QStringLiteral("red"));
    QCOMPARE(font->AttributeLines(), QStringList({QStringLiteral("CoLoR=red"), QStringLiteral("Size=3")}));
    QVERIFY(!font->HasAttribute(QStringLiteral("FACE")));
    QCOMPARE(font->GetAttributes(QStringLiteral("FACE")), QString());
    QVERIFY(!document.HasAttribute(QStringLiteral("x")));
}

void TestMiniHTML::nodeOperations()
{
    TMiniHTML document(QStringLiteral("<b>1</b><i>2</i><u>3</u>"));
    QCOMPARE(document.ChildCount(), 3);
    // Removing the middle child leaves the others in order.
    document.RemoveChild(1);
    QCOMPARE(Dump(&document), QStringLiteral("HTML{B=\"1\",U=\"3\"}"));
    // AddChild adds an element under B and returns it, keeping the tag name exactly as given,
    // unlike the parser.
    TMiniHTMLNode *added = document.GetChildren(0)->AddChild(QStringLiteral("sup"));
    QCOMPARE(added->TagName(), QStringLiteral("sup")); // no case change here
    QCOMPARE(added->Parent(), document.GetChildren(0));
    document.RemoveAllChildren();
    QCOMPARE(document.ChildCount(), 0);
    QVERIFY(!document.HasChildren());
}

void TestMiniHTML::longInputsStayLinear()
{
    // Many "&" before a single ";" far away, and a deep but legal nesting: both finish at once
    // (a quadratic search would run for minutes).
    const QString ampersands = QString(1000000, u'&') + u';';
    // The parser keeps the unknown run unchanged, so Text() is as long as the input.
    // DecodeEntities instead drops everything from the first & to the ; as a single unknown
    // sequence.
    TMiniHTML a(ampersands);
    QVERIFY(a.IsValid());
    QCOMPARE(a.Text().size(), ampersands.size());
    QCOMPARE(DecodeEntities(ampersands), QString()); // one unknown sequence, removed

    // This is 200000 copies of "&#1" and a final ;. Only the last "&#1;" is a complete reference
    // and becomes one character, so 600001 input characters leave 599998.
    const QString references = QStringLiteral("&#1").repeated(200000) + u';';
    TMiniHTML b(references);
    QCOMPARE(b.Text().size(), references.size() - 4 + 1);

    // 100000 unclosed b tags reach far past the nesting cap and must still be rejected quickly.
    TMiniHTML deep(QStringLiteral("<b>").repeated(100000));
    QVERIFY(!deep.IsValid()); // left open
}

void TestMiniHTML::outerHtml()
{
    // Serialisation upper-cases tag names and writes every attribute value in double quotes with &
    // and " encoded. It also writes a childless element as a self-closing tag and encodes < in
    // text as &lt;.
    TMiniHTML document(QStringLiteral("<img src=\"a&amp;b.png\" alt='\"x\"'/><b>a<i>b</i></b>&lt;"));
    QCOMPARE(document.GetChildren(0)->OuterHTML(), QStringLiteral("<IMG src=\"a&amp;b.png\" alt=\"&quot;x&quot;\"/>"));
    QCOMPARE(document.InnerHTML(),
             QStringLiteral("<IMG src=\"a&amp;b.png\" alt=\"&quot;x&quot;\"/><B>a<I>b</I></B>&lt;"));
    TMiniHTML empty(QStringLiteral("<b></b>"));
    // An element with nothing inside comes back as a self-closing tag even though it was written
    // with a closing tag.
    QCOMPARE(empty.InnerHTML(), QStringLiteral("<B/>"));
}

void TestMiniHTML::innerHtmlSurvivesReparse_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "Kampanya: %20 indirim & hediye";
    QTest::newRow("news line")
        << "<font color=#C00000 size=+2><b>DUYURU</b></font> Yeni <a href=\"http://tolvar.example/k?a=1&amp;b=2\">"
           "kampanya</a> &raquo; <img src=logo.png width=20 hspace=4 /> <sup>1</sup><sub>2</sub> &#x41;";
    QTest::newRow("comments and entities") << "a<!-- c -->b &lt;&gt; &nbsp;&euro;&frac12; &unknown; \r\n";
    QTest::newRow("direction") << "<span dir=rtl>שלום <b>עולם</b></span><dur/>";
}

void TestMiniHTML::innerHtmlSurvivesReparse()
{
    QFETCH(QString, text);
    TMiniHTML first(text);
    QVERIFY(first.IsValid());
    // After one round the HTML is a fixed point: parsing InnerHTML and serialising it again gives
    // the same string.
    const QString html = first.InnerHTML();
    TMiniHTML second(html);
    QVERIFY(second.IsValid());
    QCOMPARE(second.InnerHTML(), html);
    // Inner text is compared without blanks because InnerText joins nodes with spaces, and the way
    // text is split into nodes need not survive the round trip.
    QCOMPARE(second.InnerText().remove(u' '), first.InnerText().remove(u' '));
}

void TestMiniHTML::cutByCharactersShown_data()
{
    // Each row gives the text, a bound on characters shown, the expected cut HTML and whether the
    // bound was reached.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("cut");
    QTest::addColumn<bool>("full");
    QTest::newRow("plain text") << "abcdef" << 4 << "abcd" << true;
    // With 3 characters shown and a bound of 10, nothing is cut and the bound is not reached; a
    // bound of exactly 3 counts as reached.
    QTest::newRow("shorter than the bound") << "<b>ab</b>c" << 10 << "<B>ab</B>c" << false;
    QTest::newRow("exactly the bound") << "<b>ab</b>c" << 3 << "<B>ab</B>c" << true;
    QTest::newRow("inside an element") << "x<font color=red>abcdef</font>y" << 3 << "x<FONT color=\"red\">ab</FONT>" << true;
    QTest::newRow("inside nested elements") << "<a href=\"http://t.example/?a=1&amp;b=2\"><b>ab<i>cd</i>e</b>f</a>" << 3
                                            << "<A href=\"http://t.example/?a=1&amp;b=2\"><B>ab<I>c</I></B></A>" << true;
    // An entity shows as one character, so a bound of 2 keeps &lt;&amp; and drops the rest.
    QTest::newRow("an entity is one character") << "&lt;&amp;&gt;&euro;" << 2 << "&lt;&amp;" << true;
    // A picture counts no characters: the one before the cut stays, and the one after it goes.
    QTest::newRow("a picture before the cut stays") << "a<img src=\"x.png\"/>bc<img src=\"y.png\"/>" << 2
                                                    << "a<IMG src=\"x.png\"/>b" << true;
    // Once the bound is reached nothing further is written, not even an element that shows no
    // characters.
    QTest::newRow("nothing after the cut") << "<b>ab</b><i>cd</i><dur/>" << 2 << "<B>ab</B>" << true;
}

void TestMiniHTML::cutByCharactersShown()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QString, cut);
    QFETCH(bool, full);
    const TMiniHTML document(text);
    QVERIFY(document.IsValid());
    // reached starts at the opposite of the expected value, so the check proves that
    // HTMLShowingAtMost writes it.
    bool reached = !full;
    QCOMPARE(document.HTMLShowingAtMost(max, &reached), cut);
    QCOMPARE(reached, full);
    // The cut must close every element it opened, so it parses as valid on its own.
    QVERIFY(TMiniHTML(cut).IsValid());
}

void TestMiniHTML::decodeEntity_data()
{
    // Names are given without the & and the ;.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("code");
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("#") << "#" << false << 0;
    QTest::newRow("#65") << "#65" << true << 65;
    // Leading zeros are allowed and values wrap to 16 bits. Zero is rejected, as are hexadecimal
    // forms, letters among the digits and blanks.
    QTest::newRow("#0065") << "#0065" << true << 65;
    QTest::newRow("#65601 wraps") << "#65601" << true << 65;
    QTest::newRow("#0") << "#0" << false << 0;
    QTest::newRow("#x41") << "#x41" << false << 0;
    QTest::newRow("#6a") << "#6a" << false << 0;
    QTest::newRow("# 65") << "# 65" << false << 0;
    QTest::newRow("amp") << "amp" << true << 0x26;
    // Named entities match case-sensitively, so Dagger and dagger are different characters.
    QTest::newRow("AMP is case-sensitive") << "AMP" << false << 0;
    QTest::newRow("Dagger") << "Dagger" << true << 0x2021;
    QTest::newRow("dagger") << "dagger" << true << 0x2020;
    QTest::newRow("unknown") << "apos" << false << 0;
}

void TestMiniHTML::decodeEntity()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(int, code);
    // ch starts as ?, so a decode that reports success without writing would show; ch is checked
    // only on success.
    QChar ch(u'?');
    QCOMPARE(DecodeEntity(name, ch), accepted);
    if (accepted)
        QCOMPARE(int(ch.unicode()), code);
}

void TestMiniHTML::decodeEntities()
{
    // Unlike the parser, DecodeEntities removes an unknown sequence from its & to the next ;, so
    // x&foo&amp;y loses foo&amp; as well. An & with no ; after it stays, including a lone & at the
    // end.
    QCOMPARE(DecodeEntities(QStringLiteral("a&amp;lt;b")), QStringLiteral("a&lt;b"));
    QCOMPARE(DecodeEntities(QStringLiteral("x&foo;y")), QStringLiteral("xy"));
    QCOMPARE(DecodeEntities(QStringLiteral("x&foo&amp;y")), QStringLiteral("xy"));
    QCOMPARE(DecodeEntities(QStringLiteral("a & b")), QStringLiteral("a & b"));
    QCOMPARE(DecodeEntities(QStringLiteral("&#65;&#66;&")), QStringLiteral("AB&"));
}

void TestMiniHTML::everyEntityBothWays()
{
    const auto &entities = HtmlEntities();
    QCOMPARE(int(entities.size()), 60);
    QSet<QString> names;
    // Each name must be unique, decode to its character, be the name FindEntityName gives back for
    // that character, be what EncodeEntities writes for it, and decode the same way in parsed
    // text.
    for (const auto &[name, ch] : entities) {
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
        QChar decoded;
        QVERIFY2(DecodeEntity(name, decoded), qPrintable(name));
        QCOMPARE(decoded, ch);
        QString found;
        QVERIFY(FindEntityName(ch, found));
        QCOMPARE(found, name);
        QCOMPARE(EncodeEntities(QString(ch)), u'&' + name + u';');
        TMiniHTML document(u'&' + name + u';');
        QCOMPARE(document.Text(), QString(ch));
    }
    // A few published code points, as a check on the table itself.
    QChar c;
    QVERIFY(DecodeEntity(u"euro", c) && c.unicode() == 0x20AC);
    QVERIFY(DecodeEntity(u"loz", c) && c.unicode() == 0x25CA);
    QVERIFY(DecodeEntity(u"circ", c) && c.unicode() == 0x02C6);
    QVERIFY(DecodeEntity(u"micro", c) && c.unicode() == 0x00B5);
    // On failure FindEntityName empties the output string; it starts as "x" so the clearing is
    // visible.
    QString none = QStringLiteral("x");
    QVERIFY(!FindEntityName(u'A', none));
    QVERIFY(none.isEmpty());
}

void TestMiniHTML::encodeEntities()
{
    // <, >, " and & are encoded, as is any character with a table name; characters without one,
    // such as Ş, pass through.
    QCOMPARE(EncodeEntities(QStringLiteral("<a>")), QStringLiteral("&lt;a&gt;"));
    QCOMPARE(EncodeEntities(QString(QChar(0x00AB))), QStringLiteral("&laquo;"));
    QCOMPARE(EncodeEntities(QString(QChar(0x00AA))), QStringLiteral("&ordf;"));
    QCOMPARE(EncodeEntities(QStringLiteral("Şube \"1\" & 2")), QStringLiteral("Şube &quot;1&quot; &amp; 2"));
}

void TestMiniHTML::parseHtmlColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // def is the fallback that ParseHtmlColor returns when the text is not a colour.
    const int def = 0x123456;
    QTest::newRow("#FF0000") << "#FF0000" << int(RGBColor(255, 0, 0));
    // A three-digit form doubles each digit, so #f80 gives FF, 88 and 00.
    QTest::newRow("#F00") << "#F00" << int(RGBColor(255, 0, 0));
    QTest::newRow("#f80") << "#f80" << int(RGBColor(255, 0x88, 0));
    QTest::newRow("#0a0B0c") << "#0a0B0c" << int(RGBColor(10, 11, 12));
    QTest::newRow("bad digit") << "#FF00G0" << def;
    QTest::newRow("bad short digit") << "#FG0" << def;
    // Only six or three digits are accepted; five digits, a lone # and empty text all give the
    // fallback.
    QTest::newRow("five digits") << "#FF000" << def;
    QTest::newRow("lone #") << "#" << def;
    QTest::newRow("empty") << "" << def;
    QTest::newRow("red") << "red" << int(RGBColor(255, 0, 0));
    QTest::newRow("Red") << "Red" << int(RGBColor(255, 0, 0));
    QTest::newRow("RED") << "RED" << int(RGBColor(255, 0, 0));
    QTest::newRow("skyblue") << "skyblue" << int(RGBColor(0xA6, 0xCA, 0xF0));
    QTest::newRow("orange") << "orange" << int(RGBColor(0xFF, 0xA5, 0x00));
    QTest::newRow("cl prefix is not part of the name") << "clRed" << def;
    QTest::newRow("blank around name") << " red" << def;
    QTest::newRow("dotted capital I is no ASCII I") << "Wh\u0130te" << def;
    // none and Default map to the special values clNone and clDefault.
    QTest::newRow("none") << "none" << int(clNone);
    QTest::newRow("default") << "Default" << int(clDefault);
    // System colour names map to clSystemColor combined with their index; counting from zero,
    // btnface is at 15 in the list of system names.
    QTest::newRow("btnface") << "BtnFace" << int(clSystemColor | 15);
}

void TestMiniHTML::parseHtmlColor()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(ParseHtmlColor(text, 0x123456)), expected);
}

void TestMiniHTML::everyColourName()
{
    const auto &names = HtmlColorNames();
    QCOMPARE(int(names.size()), 186);

    // The CSS keywords carry the published values (Qt knows them as SVG colour names);
    // skyblue alone keeps the older light blue.
    const QHash<QString, TColor> extra = {
        {QStringLiteral("skyblue"), RGBColor(0xA6, 0xCA, 0xF0)},
        {QStringLiteral("moneygreen"), RGBColor(0xC0, 0xDC, 0xC0)},
        {QStringLiteral("cream"), RGBColor(0xFF, 0xFB, 0xF0)},
        {QStringLiteral("medgray"), RGBColor(0xA0, 0xA0, 0xA4)},
        {QStringLiteral("ltgray"), RGBColor(0xC0, 0xC0, 0xC0)},
        {QStringLiteral("dkgray"), RGBColor(0x80, 0x80, 0x80)},
        {QStringLiteral("legacyskyblue"), RGBColor(0xA6, 0xCA, 0xF0)},
        {QStringLiteral("null"), RGBColor(0, 0, 0)},
        {QStringLiteral("default"), clDefault},
        {QStringLiteral("none"), clNone},
    };
    // A name's position in this list is the index combined with clSystemColor; the empty entry
    // keeps the names after it on their indices.
    const QStringList systemNames = {
        "scrollbar", "background", "activecaption", "inactivecaption", "menu", "window", "windowframe",
        "menutext", "windowtext", "captiontext", "activeborder", "inactiveborder", "appworkspace", "highlight",
        "highlighttext", "btnface", "btnshadow", "graytext", "btntext", "inactivecaptiontext", "btnhighlight",
        "3ddkshadow", "3dlight", "infotext", "infobk", "", "hotlight", "gradientactivecaption",
        "gradientinactivecaption", "menuhighlight", "menubar"};
    int css = 0;
    // Each table name falls into one of three groups: the extra table, the system names, or else a
    // colour name Qt knows, converted through ColorFromQColor. Every name must parse in both lower
    // and upper case.
    for (const auto &[name, value] : names) {
        TColor expected;
        if (extra.contains(name)) {
            expected = extra.value(name);
        } else if (systemNames.contains(name)) {
            expected = clSystemColor | int(systemNames.indexOf(name));
        } else {
            const QColor svg = QColor::fromString(name);
            QVERIFY2(svg.isValid(), qPrintable(name));
            expected = ColorFromQColor(svg);
            ++css;
        }
        QCOMPARE(ParseHtmlColor(name, 0x123456), expected);
        QCOMPARE(ParseHtmlColor(name.toUpper(), 0x123456), expected);
    }
    // 146 names come from Qt's list, and skyblue, which keeps its own value in the extra table,
    // brings the count to 147.
    QCOMPARE(css + 1, 147); // with skyblue
    QVERIFY(!QColor::colorNames().isEmpty());
    // Every colour name Qt knows except transparent must parse; -1 as the fallback makes a miss
    // show.
    for (const QString &name : QColor::colorNames())
        if (name != u"transparent")
            QVERIFY2(ParseHtmlColor(name, -1) != -1, qPrintable(name));
}

void TestMiniHTML::systemColoursFollowThePalette()
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Highlight, QColor(4, 5, 6));
    palette.setColor(QPalette::WindowText, QColor(7, 8, 9));
    // System colours resolve through the palette passed in, btnface to Button and highlight to
    // Highlight; the role argument does not matter for them.
    QCOMPARE(ColorToQColor(ParseHtmlColor(QStringLiteral("btnface"), 0), palette, QPalette::Base), QColor(1, 2, 3));
    QCOMPARE(ColorToQColor(ParseHtmlColor(QStringLiteral("highlight"), 0), palette, QPalette::Base), QColor(4, 5, 6));
    // clDefault takes the palette colour of the role passed in, clNone comes out fully
    // transparent, and plain RGB colours ignore the palette.
    QCOMPARE(ColorToQColor(clDefault, palette, QPalette::WindowText), QColor(7, 8, 9));
    QCOMPARE(ColorToQColor(clNone, palette, QPalette::WindowText).alpha(), 0);
    QCOMPARE(ColorToQColor(RGBColor(10, 20, 30), palette, QPalette::WindowText), QColor(10, 20, 30));
}

QTEST_MAIN(TestMiniHTML)
#include "test_minihtml.moc"
