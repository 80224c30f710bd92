/*
 * Parses a small HTML-like markup into a tree of TMiniHTMLNode under a TMiniHTML root, then
 * measures (Extend) and draws (DrawNode) that tree on one line onto a TMiniCanvas, which paints
 * into a QImage or, without one, only measures. Each node applies its tag's style to the shared
 * canvas through ApplyTagStyle, and a TCanvasSaver restores the canvas when that node is done, so
 * a style reaches only the node's own subtree. Pictures come through the document's GetImage
 * cache, either from a callback or from a file. Link regions can be gathered into TMiniLinks while
 * drawing, and a DUR tag pauses painting in a way a TMiniPause can cut short. The helpers convert
 * between points and pixels at 96 pixels per inch.
 */
#include "MiniHTML.h"

#include "gifresim.h"
#include "picturedecode.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <thread>

namespace {

// IntAttribute clamps picture sizes to at most MaxPictureSide and HSPACE/VSPACE to at most
// MaxPictureSpace, and font sizes in points are held between MinFontPoints and MaxFontPoints.
constexpr int MaxPictureSide = 4096;
constexpr int MaxPictureSpace = 256;
constexpr int MinFontPoints = 1;
constexpr int MaxFontPoints = 200;

bool IsLetterOrDigit(QChar c)
{
    return c.isLetter() || c.isDigit(); // decimal digits only, not other numerals
}

bool IsWhite(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Only a to z are changed, so letters such as 'ı' or 'é' stay as they are, and names compare by
// ASCII case alone.
QString AsciiUpper(QStringView Text)
{
    QString s = Text.toString();
    for (QChar &c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

bool SameAscii(const QString &A, const QString &B)
{
    // AsciiUpper keeps the length, so the size test can reject most mismatches before any copies
    // are made.
    return A.size() == B.size() && AsciiUpper(A) == AsciiUpper(B);
}

// CR and LF take the place of a blank: a run is one line.
QString Blanked(const QString &Text)
{
    QString s = Text;
    for (QChar &c : s)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return s;
}

// Accepts a leading sign, as in "+2". On failure Qt sets Value to 0.
bool ToInt(const QString &Text, qint64 &Value)
{
    bool ok = false;
    Value = Text.toLongLong(&ok, 10);
    return ok;
}

// Text that does not parse gives 0, and so does an absent attribute, which GetAttributes returns
// as empty. For example "abc" gives 0, "99999" with High 4096 gives 4096, and "-5" with Low 0
// gives 0.
int IntAttribute(const QString &Text, int Low, int High)
{
    qint64 v = 0;
    if (!ToInt(Text, v))
        return 0;
    return int(std::clamp<qint64>(v, Low, High));
}

// The format of a picture file by its extension, from the program's picture-format registry.
QByteArray PictureFormatForFile(const QString &FileName)
{
    const QString suffix = QFileInfo(FileName).suffix();
    // A name without an extension has no format, which makes LoadPictureFile fail.
    if (suffix.isEmpty())
        return {};
    return PictureFormatForExtension(suffix).toLatin1();
}

} // namespace

// ---------------------------------------------------------------------------------------------

int MulDiv(int Number, int Numerator, int Denominator)
{
    // A zero denominator gives -1 instead of dividing.
    if (Denominator == 0)
        return -1;
    // The product is formed in 64 bits, so no pair of int operands can overflow it.
    const qint64 product = qint64(Number) * Numerator;
    qint64 d = Denominator;
    qint64 p = product;
    // The sign of a negative denominator is moved onto the product, so the rounding below only
    // ever divides by a positive d.
    if (d < 0) {
        d = -d;
        p = -p;
    }
    // Rounds halves away from zero. For example 7*1/2 gives (7+1)/2 = 4, and -7*1/2 gives -4.
    const qint64 q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
    return int(std::clamp<qint64>(q, INT_MIN, INT_MAX));
}

// A font that is sized in points (pixel size <= 0) becomes pixel-sized at 96/72. For example 9 pt
// gives 12 px and 10 pt gives qRound(13.33) = 13 px. A font with no point size is taken as 9 pt,
// and the result is at least 1 px.
QFont PixelSizedFont(const QFont &Font)
{
    QFont f = Font;
    if (f.pixelSize() <= 0) {
        const qreal points = f.pointSizeF() > 0 ? f.pointSizeF() : 9;
        f.setPixelSize(std::max(1, qRound(points * 96.0 / 72.0)));
    }
    return f;
}

int FontSize(const QFont &Font)
{
    // Converts pixels back to points with rounding. For example 13 px gives (936+48)/96 = 10 pt.
    return MulDiv(PixelSizedFont(Font).pixelSize(), 72, 96);
}

// Always leaves the font pixel-sized. For example 10 pt gives MulDiv(10,96,72) = 13 px, and 0 or
// 500 points are first clamped to 1 or 200.
void SetFontSize(QFont &Font, int Points)
{
    Points = std::clamp(Points, MinFontPoints, MaxFontPoints);
    Font.setPixelSize(std::max(1, MulDiv(Points, 96, 72)));
}

// Image is only assigned when every step succeeds, so on any failure it keeps its former content.
// Any exception from decoding also ends in false.
bool LoadPictureFile(const QString &FileName, QImage &Image)
{
    try {
        if (FileName.isEmpty())
            return false;
        const QFileInfo info(FileName);
        // Only regular files within MaxPictureFileSize that have a known extension are opened at
        // all.
        if (!info.isFile() || info.size() > MaxPictureFileSize)
            return false;
        const QByteArray format = PictureFormatForFile(FileName);
        if (format.isEmpty())
            return false;
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // One byte beyond the limit is read, so a file that grew after the size check is still
        // rejected.
        const QByteArray data = file.read(MaxPictureFileSize + 1);
        if (data.size() > MaxPictureFileSize)
            return false;
        const QImage picture = DecodePicture(data, format);
        if (picture.isNull())
            return false;
        Image = picture;
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------

bool TMiniPause::Wait(std::chrono::milliseconds Duration)
{
    // The predicate makes wait_until return whether FInterrupted is set. Wait therefore gives true
    // when the whole duration passed, and false at once or early when interrupted.
    std::unique_lock lock(FMutex);
    const auto until = std::chrono::steady_clock::now() + Duration;
    return !FCondition.wait_until(lock, until, [this] { return FInterrupted; });
}

// The flag stays set until Reset, so every Wait that starts after an Interrupt also returns false
// at once.
void TMiniPause::Interrupt()
{
    {
        std::lock_guard lock(FMutex);
        FInterrupted = true;
    }
    // Notifies after the lock is released, so the woken waiter does not block again on FMutex.
    FCondition.notify_all();
}

void TMiniPause::Reset()
{
    std::lock_guard lock(FMutex);
    FInterrupted = false;
}

bool TMiniPause::Interrupted() const
{
    std::lock_guard lock(FMutex);
    return FInterrupted;
}

// The duration must stay below an hour and the milliseconds below 1000, or out_of_range is thrown.
// With a TMiniPause the wait can be interrupted; without one the thread simply sleeps.
void PauseWithMessages(quint16 Seconds, quint16 Milliseconds, TMiniPause *Pause)
{
    if (Seconds >= 3600 || Milliseconds >= 1000)
        throw std::out_of_range("PauseWithMessages: invalid duration");
    const auto duration = std::chrono::seconds(Seconds) + std::chrono::milliseconds(Milliseconds);
    if (Pause)
        Pause->Wait(duration);
    else
        std::this_thread::sleep_for(duration);
}

// ---------------------------------------------------------------------------------------------

TMiniCanvas::TMiniCanvas(QImage *Target) : FTarget(Target)
{
    // The canvas font starts pixel-sized, so FontSize and SetFontSize work on pixels from the
    // start.
    Font = PixelSizedFont(QFont());
    // A painter exists only for a non-null target. Otherwise a 1x1 image gives Metrics a device to
    // measure against, and nothing is painted.
    if (FTarget && !FTarget->isNull()) {
        FPainter = std::make_unique<QPainter>(FTarget);
        FPainter->setRenderHint(QPainter::SmoothPixmapTransform);
    } else {
        FMeasureSurface = QImage(1, 1, QImage::Format_RGB32);
    }
}

TMiniCanvas::~TMiniCanvas() = default;

QFontMetrics TMiniCanvas::Metrics() const
{
    // Metrics come from the same device the painter draws on, so measured widths match the drawn
    // ones.
    QPaintDevice *device = FTarget && !FTarget->isNull() ? static_cast<QPaintDevice *>(FTarget)
                                                         : const_cast<QImage *>(&FMeasureSurface);
    return QFontMetrics(Font, device);
}

QSize TMiniCanvas::TextExtent(const QString &Text) const
{
    // Empty text measures 0x0, not one line height, so an empty run takes no room in Extend.
    if (Text.isEmpty())
        return {0, 0};
    const QFontMetrics fm = Metrics();
    // CR and LF are measured as blanks, just as DrawNode draws them.
    return {fm.horizontalAdvance(Blanked(Text)), fm.height()};
}

QColor TMiniCanvas::Resolve(TColor Color, QPalette::ColorRole DefaultRole) const
{
    return ColorToQColor(Color, Palette, DefaultRole);
}

// ---------------------------------------------------------------------------------------------

TCanvasSaver::TCanvasSaver(TMiniCanvas *Reference) : fReference(Reference)
{
    // Snapshots the canvas at construction and puts it back at destruction. Extend and DrawNode
    // rely on this, so a tag's style ends with its node.
    Store();
}

TCanvasSaver::~TCanvasSaver()
{
    Retrieve();
}

// Exactly these seven canvas fields are saved. Any other state, such as the painter's own pen and
// font, is not restored, which is why DrawNode sets the painter's pen and font before each text
// run.
void TCanvasSaver::Store()
{
    if (!fReference)
        return;
    fPen = fReference->Pen;
    fFont = fReference->Font;
    fFontColor = fReference->FontColor;
    fBrushColor = fReference->BrushColor;
    fBrushStyle = fReference->BrushStyle;
    fCopyMode = fReference->CopyMode;
    fTextFlags = fReference->TextFlags;
}

void TCanvasSaver::Retrieve()
{
    if (!fReference)
        return;
    fReference->Pen = fPen;
    fReference->Font = fFont;
    fReference->FontColor = fFontColor;
    fReference->BrushColor = fBrushColor;
    fReference->BrushStyle = fBrushStyle;
    fReference->CopyMode = fCopyMode;
    fReference->TextFlags = fTextFlags;
}

void TCanvasSaver::SetReference(TMiniCanvas *Value)
{
    // The old canvas is restored before the switch, so it is not left with changes made under this
    // saver. The new one, possibly null, is then snapshotted.
    if (Value == fReference)
        return;
    Retrieve();
    fReference = Value;
    Store();
}

// ---------------------------------------------------------------------------------------------

int TMiniLinks::IndexOfLinkAt(int X, int Y) const
{
    // The first entry in fItems whose region contains the point wins. -1 means no link is there.
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].second.contains(QPoint(X, Y)))
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------

TMiniHTMLNode::TMiniHTMLNode(TMiniHTMLNode *Parent, const QString &TagName)
    : fParent(Parent), fTagName(TagName)
{
}

TMiniHTMLNode::~TMiniHTMLNode() = default;

int TMiniHTMLNode::Index() const
{
    // Gives 0 both for a node without a parent and for a first child, so 0 alone does not show
    // which case it is.
    if (!fParent || !fParent->fChildren)
        return 0;
    const auto &list = *fParent->fChildren;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return int(i);
    return 0;
}

TMiniHTML *TMiniHTMLNode::Document()
{
    // The answer comes from the top of the parent chain. At a node with no parent this
    // implementation gives nullptr.
    return fParent ? fParent->Document() : nullptr;
}

QString TMiniHTMLNode::InnerText() const
{
    // A node with children ignores its own fText. Children's texts are joined with single blanks,
    // so "a" and "b" give "a b".
    if (!HasChildren())
        return fText;
    QString s;
    for (const auto &child : *fChildren) {
        if (!s.isEmpty())
            s += u' ';
        s += child->InnerText();
    }
    return s;
}

QString TMiniHTMLNode::InnerHTML() const
{
    // Only text is entity-encoded here. Children contribute their full OuterHTML.
    if (!HasChildren())
        return EncodeEntities(fText);
    QString s;
    for (const auto &child : *fChildren)
        s += child->OuterHTML();
    return s;
}

// Budget counts characters of shown text, not of markup, and is shared along the walk. For
// example, with budget 5 and leaves "abc" and "defg", the first gives "abc" (budget 2), the second
// "de" (budget 0), and later children are skipped.
QString TMiniHTMLNode::InnerHTMLWithin(qsizetype &Budget) const
{
    if (!HasChildren()) {
        // A budget that is already negative shows nothing instead of passing a negative count to
        // left().
        const QString shown = fText.left(std::max<qsizetype>(Budget, 0));
        Budget -= shown.size();
        return EncodeEntities(shown);
    }
    QString s;
    for (const auto &child : *fChildren) {
        if (Budget <= 0)
            break;
        s += child->OuterHTMLWithin(Budget);
    }
    return s;
}

QString TMiniHTMLNode::OuterHTMLWithin(qsizetype &Budget) const
{
    // An empty tag name marks a text node, which has no markup of its own.
    if (fTagName.isEmpty())
        return InnerHTMLWithin(Budget);
    QString s = u'<' + fTagName;
    // Attributes are always written in full. Only text counts against the budget.
    if (fAttributes)
        for (const auto &[name, value] : *fAttributes)
            s += u' ' + name + QStringLiteral("=\"") + EncodeEntities(value) + u'"';
    const QString inner = InnerHTMLWithin(Budget);
    // An element whose content was cut away completely, or which had none, is written as "<X/>",
    // so the output stays well nested.
    if (inner.isEmpty())
        s += QStringLiteral("/>");
    else
        s += u'>' + inner + QStringLiteral("</") + fTagName + u'>';
    return s;
}

QString TMiniHTML::HTMLShowingAtMost(qsizetype MaxChars, bool *Full) const
{
    qsizetype budget = MaxChars;
    QString s = InnerHTMLWithin(budget);
    // Full is true once the budget is used up, which also happens when the text fits exactly. For
    // example, 5 characters of text with MaxChars 5 leave budget 0 and report true.
    if (Full)
        *Full = budget <= 0;
    return s;
}

QString TMiniHTMLNode::OuterHTML() const
{
    // Same form as OuterHTMLWithin but without a limit: empty content gives "<X/>", and attribute
    // values are encoded while names are not.
    if (fTagName.isEmpty())
        return InnerHTML();
    QString s = u'<' + fTagName;
    if (fAttributes)
        for (const auto &[name, value] : *fAttributes)
            s += u' ' + name + QStringLiteral("=\"") + EncodeEntities(value) + u'"';
    const QString inner = InnerHTML();
    if (inner.isEmpty())
        s += QStringLiteral("/>");
    else
        s += u'>' + inner + QStringLiteral("</") + fTagName + u'>';
    return s;
}

QString TMiniHTMLNode::GetAttributes(const QString &Name) const
{
    // Names match by ASCII case alone. A missing name gives an empty string, and since
    // SetAttribute never stores an empty value, empty here always means absent.
    if (fAttributes)
        for (const auto &[name, value] : *fAttributes)
            if (SameAscii(name, Name))
                return value;
    return {};
}

bool TMiniHTMLNode::HasAttribute(const QString &Name) const
{
    if (fAttributes)
        for (const auto &attribute : *fAttributes)
            if (SameAscii(attribute.first, Name))
                return true;
    return false;
}

QStringList TMiniHTMLNode::AttributeLines() const
{
    // Lines are "name=value" in stored order, with no encoding.
    QStringList lines;
    if (fAttributes)
        for (const auto &[name, value] : *fAttributes)
            lines << name + u'=' + value;
    return lines;
}

// A repeated name keeps its place in the list and takes the latest spelling and value; an
// empty value removes the name.
void TMiniHTMLNode::SetAttribute(const QString &Name, const QString &Value)
{
    // The parser passes every attribute through here, so a bare name or an empty value, as in <IMG
    // SRC>, leaves no attribute at all.
    if (fAttributes) {
        for (auto it = fAttributes->begin(); it != fAttributes->end(); ++it)
            if (SameAscii(it->first, Name)) {
                if (Value.isEmpty()) {
                    fAttributes->erase(it);
                } else {
                    it->first = Name;
                    it->second = Value;
                }
                return;
            }
    }
    if (Value.isEmpty())
        return;
    if (!fAttributes)
        fAttributes = std::make_unique<std::vector<std::pair<QString, QString>>>();
    fAttributes->emplace_back(Name, Value);
}

TMiniHTMLNode *TMiniHTMLNode::AppendChild(std::unique_ptr<TMiniHTMLNode> Child)
{
    // The list is created only with the first child. Nodes are held by unique_ptr, so the returned
    // pointer stays valid when the vector grows.
    if (!fChildren)
        fChildren = std::make_unique<std::vector<std::unique_ptr<TMiniHTMLNode>>>();
    fChildren->push_back(std::move(Child));
    // The child's fParent is not set here. The caller must have built it with this node as parent,
    // as AddChild and Parse do.
    return fChildren->back().get();
}

TMiniHTMLNode *TMiniHTMLNode::AddChild(const QString &TagName)
{
    return AppendChild(std::make_unique<TMiniHTMLNode>(this, TagName));
}

void TMiniHTMLNode::RemoveChild(int Index)
{
    // The child list must exist and Index must lie within it. Neither is checked.
    fChildren->erase(fChildren->begin() + Index);
}

void TMiniHTMLNode::RemoveAllChildren()
{
    if (fChildren)
        fChildren->clear();
}

// ---------------------------------------------------------------------------------------------
// Layout

void TMiniHTMLNode::ApplyTagStyle(TMiniCanvas &Canvas) const
{
    // DIR works on any tag. Only RTL and LTR, in any ASCII case, change the flag; any other value
    // leaves it as inherited.
    if (HasAttribute(QStringLiteral("DIR"))) {
        const QString dir = AsciiUpper(GetAttributes(QStringLiteral("DIR")));
        if (dir == u"RTL")
            Canvas.TextFlags |= tfRtlReading;
        else if (dir == u"LTR")
            Canvas.TextFlags &= ~tfRtlReading;
    }
    // Scales the current point size by a percent. For example SMALL on 10 pt gives
    // MulDiv(10,75,100) = 8 pt, which is 11 px.
    const auto scale = [&Canvas](int Percent) { SetFontSize(Canvas.Font, MulDiv(FontSize(Canvas.Font), Percent, 100)); };
    // The parser upper-cases tag names, so these comparisons use capitals only.
    if (fTagName == u"FONT") {
        if (HasAttribute(QStringLiteral("FACE")))
            Canvas.Font.setFamily(GetAttributes(QStringLiteral("FACE")));
        if (HasAttribute(QStringLiteral("SIZE"))) {
            const QString size = GetAttributes(QStringLiteral("SIZE"));
            qint64 v = 0;
            // A signed SIZE is relative, so "+2" on 10 pt gives 12 pt. An unreadable signed value
            // counts as 0 and only re-rounds the current size, while an unreadable unsigned value
            // is ignored. Clamping in 64 bits before the int cast keeps huge values from wrapping.
            if (size.startsWith(u'+') || size.startsWith(u'-')) {
                if (!ToInt(size, v))
                    v = 0;
                SetFontSize(Canvas.Font, int(std::clamp<qint64>(FontSize(Canvas.Font) + v, MinFontPoints, MaxFontPoints)));
            } else if (ToInt(size, v)) {
                SetFontSize(Canvas.Font, int(std::clamp<qint64>(v, MinFontPoints, MaxFontPoints)));
            }
        }
        if (HasAttribute(QStringLiteral("COLOR")))
            Canvas.FontColor = ParseHtmlColor(GetAttributes(QStringLiteral("COLOR")), Canvas.FontColor);
        if (HasAttribute(QStringLiteral("BGCOLOR")))
            Canvas.BrushColor = ParseHtmlColor(GetAttributes(QStringLiteral("BGCOLOR")), Canvas.BrushColor);
    } else if (fTagName == u"B" || fTagName == u"STRONG") {
        Canvas.Font.setBold(true);
    } else if (fTagName == u"I") {
        Canvas.Font.setItalic(true);
    } else if (fTagName == u"U") {
        Canvas.Font.setUnderline(true);
    } else if (fTagName == u"S" || fTagName == u"STRIKE") {
        Canvas.Font.setStrikeOut(true);
    } else if (fTagName == u"SUP") {
        scale(70);
        Canvas.TextFlags |= tfSuperscript;
    } else if (fTagName == u"SUB") {
        scale(70);
        Canvas.TextFlags |= tfSubscript;
    } else if (fTagName == u"SMALL") {
        scale(75);
    } else if (fTagName == u"BIG") {
        scale(125);
    }
}

// Measuring and drawing decide the same way what a node is, so that an IMG element with
// children draws exactly as it measures.
TMiniHTMLNode::TLayoutKind TMiniHTMLNode::LayoutKind() const
{
    // Children take precedence, so an element's own fText and an IMG's picture are ignored once
    // the element has children. Every other childless node, including empty-named text nodes,
    // draws its fText.
    if (HasChildren())
        return TLayoutKind::Children;
    if (fTagName == u"IMG")
        return TLayoutKind::Picture;
    return TLayoutKind::TextRun;
}

QSize TMiniHTMLNode::PictureExtent(QImage *&Picture, int &HSpace, int &VSpace)
{
    // Shared empty image used when no document can be reached, so Picture is never null. Callers
    // only draw it when it is not null, so it stays empty.
    static QImage none;
    TMiniHTML *document = Document();
    Picture = document ? &document->GetImage(GetAttributes(QStringLiteral("SRC"))) : &none;
    // WIDTH and HEIGHT override the picture's size, and an unreadable value gives 0, making an
    // empty box. Without them the loaded size is used, which is 0x0 when loading failed.
    const int width = HasAttribute(QStringLiteral("WIDTH"))
                          ? IntAttribute(GetAttributes(QStringLiteral("WIDTH")), 0, MaxPictureSide)
                          : Picture->width();
    const int height = HasAttribute(QStringLiteral("HEIGHT"))
                           ? IntAttribute(GetAttributes(QStringLiteral("HEIGHT")), 0, MaxPictureSide)
                           : Picture->height();
    HSpace = IntAttribute(GetAttributes(QStringLiteral("HSPACE")), 0, MaxPictureSpace);
    VSpace = IntAttribute(GetAttributes(QStringLiteral("VSPACE")), 0, MaxPictureSpace);
    return {width, height};
}

QSize TMiniHTMLNode::Extend(TMiniCanvas &Canvas)
{
    // The saver undoes this node's style when Extend returns, so siblings are measured with the
    // parent's style.
    TCanvasSaver saver(&Canvas);
    ApplyTagStyle(Canvas);
    switch (LayoutKind()) {
    case TLayoutKind::Children: {
        qint64 width = 0;
        int height = 0;
        // Children sit side by side on one line: widths add up and the tallest child sets the
        // height.
        for (const auto &child : *fChildren) {
            const QSize size = child->Extend(Canvas);
            width += size.width();
            height = std::max(height, size.height());
        }
        // The sum is kept in 64 bits and capped at INT_MAX/2, so the int conversion cannot wrap.
        return {int(std::min<qint64>(width, INT_MAX / 2)), height};
    }
    case TLayoutKind::Picture: {
        QImage *picture = nullptr;
        int hspace = 0, vspace = 0;
        QSize size = PictureExtent(picture, hspace, vspace);
        // The space counts on both sides. For example a 4096 px picture with HSPACE 256 takes 4608
        // px.
        return {size.width() + 2 * hspace, size.height() + 2 * vspace};
    }
    case TLayoutKind::TextRun:
        break;
    }
    return Canvas.TextExtent(fText);
}

// One pass is shared by the whole DrawNode walk. Link points at the region being gathered, and
// Added counts the links handed to Links.
struct TMiniHTMLNode::TDrawPass {
    bool Paint = true;
    TMiniLinks *Links = nullptr; // collect links when set
    QRegion *Link = nullptr;     // region of the link being drawn
    int Added = 0;
};

void TMiniHTMLNode::Draw(TMiniCanvas &Canvas, const QRect &Rect)
{
    TDrawPass pass;
    pass.Paint = Canvas.CanPaint();
    // Right and Bottom are passed as left+width and top+height, one past the last pixel. For
    // QRect(0,0,100,20) that is 100 and 20, where QRect::right() would give 99.
    DrawNode(Canvas, Rect.left(), Rect.top(), Rect.left() + Rect.width(), Rect.top() + Rect.height(), pass);
}

// Rectangles here run from Left/Top up to, not including, Right/Bottom.
void TMiniHTMLNode::DrawNode(TMiniCanvas &Canvas, int Left, int Top, int Right, int Bottom, TDrawPass &Pass)
{
    // The half-second pause happens only while painting, so CollectLinks never waits. A set
    // Canvas.Pause lets it be cut short.
    if (Pass.Paint && fTagName == u"DUR")
        PauseWithMessages(0, 500, Canvas.Pause);
    TCanvasSaver saver(&Canvas);

    // A link is collected with the boxes its content is drawn in; a link inside a link is not.
    QRegion linkRegion;
    QString href;
    // Only the outermost A with a non-empty HREF opens a region. While Pass.Link is set, nested A
    // elements add their boxes to the outer one.
    if (Pass.Links && !Pass.Link && fTagName == u"A") {
        href = GetAttributes(QStringLiteral("HREF"));
        if (!href.isEmpty())
            Pass.Link = &linkRegion;
    }

    ApplyTagStyle(Canvas);
    // Read after ApplyTagStyle, so the node's own DIR counts.
    const bool rtl = Canvas.TextFlags & tfRtlReading;
    // Superscript hangs from Top, subscript sits on Bottom, and anything else is centred. For
    // example Top 0, Bottom 20 and Height 12 give 4. Superscript is tested first, so it wins when
    // both flags are set.
    const auto verticalPlace = [&Canvas, Top, Bottom](int Height, int Space) {
        if (Canvas.TextFlags & tfSuperscript)
            return Top + Space;
        if (Canvas.TextFlags & tfSubscript)
            return Bottom - Height - Space;
        return (Top + Bottom - Height) / 2;
    };

    switch (LayoutKind()) {
    case TLayoutKind::Children: {
        int left = Left, right = Right;
        // Each child is drawn, then measured with the canvas as this node left it, since the
        // child's saver has restored it. The cursor then moves right, or leftwards from Right in
        // RTL. Nothing clips at the edge, so a child past it still draws.
        for (const auto &child : *fChildren) {
            child->DrawNode(Canvas, left, Top, right, Bottom, Pass);
            const int width = child->Extend(Canvas).width();
            if (Canvas.TextFlags & tfRtlReading)
                right -= width;
            else
                left += width;
        }
        break;
    }
    case TLayoutKind::Picture: {
        QImage *picture = nullptr;
        int hspace = 0, vspace = 0;
        const QSize size = PictureExtent(picture, hspace, vspace);
        // In RTL the picture is placed against Right, inside its HSPACE.
        const int x = rtl ? Right - size.width() - hspace : Left + hspace;
        const QRect box(x, verticalPlace(size.height(), vspace), size.width(), size.height());
        // drawImage scales the picture into the box. A missing picture or an empty box draws
        // nothing, but the box still joins a link region, so CollectLinks sees the same boxes as
        // painting does.
        if (Pass.Paint && !picture->isNull() && !box.isEmpty())
            Canvas.Painter()->drawImage(box, *picture);
        if (Pass.Link)
            *Pass.Link += box;
        break;
    }
    case TLayoutKind::TextRun: {
        if (fText.isEmpty())
            break;
        // Drawn as one line with CR and LF as blanks, and measured with the same metrics, so it
        // matches TextExtent.
        const QString text = Blanked(fText);
        const QFontMetrics fm = Canvas.Metrics();
        const int width = fm.horizontalAdvance(text);
        const int height = fm.height();
        const QRect box(rtl ? Right - width : Left, verticalPlace(height, 0), width, height);
        if (Pass.Paint) {
            QPainter *p = Canvas.Painter();
            // The background is filled only for a solid brush. Other brush styles leave what is
            // beneath.
            if (Canvas.BrushStyle == Qt::SolidPattern)
                p->fillRect(box, Canvas.Resolve(Canvas.BrushColor, QPalette::Window));
            p->setPen(Canvas.Resolve(Canvas.FontColor, QPalette::WindowText));
            p->setFont(Canvas.Font);
            // AlignAbsolute keeps AlignLeft from being mirrored, and the direction is forced from
            // DIR instead of taken from the text.
            p->drawText(box,
                        Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip
                            | (rtl ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight),
                        text);
        }
        if (Pass.Link)
            *Pass.Link += box;
        break;
    }
    }

    // Only the node that opened the region reports it, after its whole subtree has added boxes.
    // Clearing Pass.Link keeps the siblings that follow out of it.
    if (Pass.Link == &linkRegion) {
        Pass.Links->Add(href, linkRegion);
        ++Pass.Added;
        Pass.Link = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Document and parser

TMiniHTML::TMiniHTML(const QString &Text) : TMiniHTMLNode(nullptr, QStringLiteral("HTML"))
{
    // On a parse failure the tree keeps whatever was built before the error, and only fParsed
    // tells that the parse failed.
    fParsed = Parse(Text);
}

TMiniHTML::~TMiniHTML()
{
    // The tree goes before the pictures that its nodes may refer to.
    RemoveAllChildren();
}

int TMiniHTML::CollectLinks(TMiniCanvas &Canvas, const QRect &Rect, TMiniLinks &Links)
{
    // A walk without painting, so no DUR pause is taken. Pictures are still fetched through
    // GetImage for their sizes.
    TDrawPass pass;
    pass.Paint = false;
    pass.Links = &Links;
    DrawNode(Canvas, Rect.left(), Rect.top(), Rect.left() + Rect.width(), Rect.top() + Rect.height(), pass);
    return pass.Added;
}

int TMiniHTML::DrawWithLinks(TMiniCanvas &Canvas, const QRect &Rect, TMiniLinks &Links)
{
    TDrawPass pass;
    // Paints and gathers links in the same pass, so the regions match what was drawn.
    pass.Paint = Canvas.CanPaint();
    pass.Links = &Links;
    DrawNode(Canvas, Rect.left(), Rect.top(), Rect.left() + Rect.width(), Rect.top() + Rect.height(), pass);
    return pass.Added;
}

QImage &TMiniHTML::GetImage(const QString &URI)
{
    const auto found = fImages.find(URI);
    if (found != fImages.end())
        return found->second;
    // Cached at once: a picture that fails to load is not asked for again.
    QImage &picture = fImages[URI];
    // An empty URI reaches LoadPictureFile, which refuses it, so an empty image is cached under
    // that key.
    if (fOnGetImage)
        fOnGetImage(this, URI, picture);
    else
        LoadPictureFile(URI, picture);
    return picture;
}

bool TMiniHTML::Parse(const QString &Source)
{
    // The text ends at its first NUL.
    const qsizetype nul = Source.indexOf(QChar(0));
    // Everything after the first NUL is ignored.
    const QStringView text = QStringView(Source).left(nul < 0 ? Source.size() : nul);
    const qsizetype n = text.size();

    qsizetype p = 0;
    qsizetype begin = 0;       // start of the raw text not yet taken
    // A ';' found for one '&' is reused by every later '&' before it, and -1 stops further
    // searches. Text full of '&' without ';' is therefore searched once, not once per '&'.
    qsizetype semicolon = -2;  // next ';' looked for once per position: -2 not yet, -1 none
    QString pending;           // decoded text collected so far
    TMiniHTMLNode *cur = this; // the open element
    // Counts built elements open below the root, which may not exceed MaxDepth.
    int depth = 0;
    // Elements opened below the nesting cap are not built: only their names are kept, so that
    // their closing tags are matched, and their text goes to the deepest element that was built.
    std::vector<QString> dropped;

    const auto skipWhite = [&] {
        while (p < n && IsWhite(text[p]))
            ++p;
    };
    // Names are letters and decimal digits only. "H1" is one word, but "data-x" stops at '-', and
    // the parse then fails on the empty attribute name that follows.
    const auto word = [&]() -> QStringView {
        const qsizetype start = p;
        while (p < n && IsLetterOrDigit(text[p]))
            ++p;
        return text.mid(start, p - start);
    };

    while (p < n) {
        const QChar c = text[p];
        if (c == u'<') {
            // Raw text up to the '<' is added after the entities that pending already holds,
            // keeping their order.
            pending += text.mid(begin, p - begin);
            if (!pending.isEmpty()) {
                if (dropped.empty() && !cur->HasChildren() && p + 1 < n && text[p + 1] == u'/')
                    cur->fText = pending;
                else
                    cur->AddChild(QString())->fText = pending;
                pending.clear();
            }
            ++p;
            const bool closing = p < n && text[p] == u'/';
            if (closing)
                ++p;

            // A comment is skipped with its content. One that is not closed fails the parse, and
            // pending was already flushed, so text on either side becomes separate nodes.
            if (p + 2 < n && text[p] == u'!' && text[p + 1] == u'-' && text[p + 2] == u'-') {
                const qsizetype end = text.indexOf(u"-->", p + 3);
                if (end < 0)
                    return false;
                p = end + 3;
                begin = p;
                continue;
            }

            // The name must follow the '<' or '</' at once, so "<>" and "< B>" fail.
            const QStringView rawName = word();
            if (rawName.isEmpty())
                return false;
            const QString name = AsciiUpper(rawName);
            skipWhite();

            if (closing) {
                // A closing tag takes no attributes, only blanks before '>'.
                if (p >= n || text[p] != u'>')
                    return false;
                if (!dropped.empty()) {
                    // Names above the cap must be closed in reverse order before any built element
                    // can be.
                    if (dropped.back() != name)
                        return false;
                    dropped.pop_back();
                } else {
                    // The root has no parent, so "</HTML>" at top level fails even though the root
                    // is named HTML.
                    if (cur->fTagName != name || !cur->fParent)
                        return false;
                    cur = cur->fParent;
                    --depth;
                }
                ++p;
                begin = p;
                continue;
            }

            auto element = std::make_unique<TMiniHTMLNode>(cur, name);
            while (p < n && text[p] != u'>' && text[p] != u'/') {
                const QStringView attributeName = word();
                if (attributeName.isEmpty())
                    return false;
                skipWhite();
                QString value;
                if (p < n && text[p] == u'=') {
                    ++p;
                    // Only blanks are skipped after '=', not tabs or line breaks.
                    while (p < n && text[p] == u' ')
                        ++p;
                    if (p >= n || text[p] == u'>')
                        return false;
                    const QChar quote = text[p];
                    if (quote == u'\'' || quote == u'"') {
                        // A quoted value runs to the next matching quote, with no escape.
                        const qsizetype close = text.indexOf(quote, p + 1);
                        if (close < 0)
                            return false;
                        value = text.mid(p + 1, close - p - 1).toString();
                        p = close + 1;
                    } else {
                        const qsizetype start = p;
                        // An unquoted value ends only at a blank or '>', so a '/' stays in it. For
                        // example SRC=a/b.png works, but <IMG SRC=x/> takes "x/" as the value and
                        // opens the IMG instead of closing it.
                        while (p < n && text[p] != u' ' && text[p] != u'>')
                            ++p;
                        if (p >= n)
                            return false;
                        value = text.mid(start, p - start).toString();
                    }
                    skipWhite();
                }
                // Entities in the value are decoded before storing. A repeated name replaces the
                // earlier value.
                element->SetAttribute(attributeName.toString(), DecodeEntities(value));
            }
            if (p >= n)
                return false;
            // A self-closing element never becomes cur and does not change depth, so it is built
            // even past the cap.
            if (text[p] == u'/') {
                if (p + 1 >= n || text[p + 1] != u'>')
                    return false;
                cur->AppendChild(std::move(element));
                p += 2;
            } else if (depth >= MaxDepth) {
                dropped.push_back(name);
                ++p;
            } else {
                cur = cur->AppendChild(std::move(element));
                ++depth;
                ++p;
            }
            begin = p;
        } else if (c == u'&') {
            if (semicolon == -2 || (semicolon >= 0 && semicolon <= p))
                semicolon = text.indexOf(u';', p + 1);
            QChar decoded;
            // The entity is only what lies between '&' and ';'. If DecodeEntity rejects it, the
            // characters stay raw in the text.
            if (semicolon >= 0 && DecodeEntity(text.mid(p + 1, semicolon - p - 1), decoded)) {
                pending += text.mid(begin, p - begin);
                pending += decoded;
                p = semicolon + 1;
                begin = p;
            } else {
                ++p; // a rejected sequence stays as text; go on right after the "&"
            }
        } else {
            ++p;
        }
    }

    // Elements still open, built or dropped, fail the parse.
    if (cur != this || !dropped.empty())
        return false;
    pending += text.mid(begin);
    if (!pending.isEmpty()) {
        // Trailing text becomes the root's own fText only while the root has no children, as with
        // text before a closing tag.
        if (HasChildren())
            AddChild(QString())->fText = pending;
        else
            fText = pending;
    }
    return true;
}
