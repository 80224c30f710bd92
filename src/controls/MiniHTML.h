#pragma once
// A small subset of HTML laid out on one line: fonts, colours, bold, italic, underline,
// strike-out, superscript, subscript, links, pictures, a writing direction and the DUR pause.
//
// TMiniHTML parses a text into a tree of TMiniHTMLNode; the nodes measure themselves (Extend)
// and draw themselves (Draw) on a TMiniCanvas, which carries the font, colours and layout flags
// and paints into a QImage. Everything here works on any thread; a document, its canvas and
// its links are used by one thread at a time.
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPen>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QFontMetrics;
class QPainter;
class TMiniHTML;
class TMiniLinks;

// ---------------------------------------------------------------------------------------------
// Colours

// A colour as a 32-bit value: red in the lowest byte, green in the second, blue in the third and
// 0 in the high byte for plain colours. clSystemColor | n is system colour n (the Windows colour
// index), taken from a palette role when drawn; clNone and clDefault are the two special values.
using TColor = qint32;
constexpr TColor clSystemColor = qint32(0xFF000000u);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor RGBColor(int Red, int Green, int Blue) { return TColor(Red | (Green << 8) | (Blue << 16)); }
TColor ColorFromQColor(const QColor &Color);
// The colour to draw with. System colours come from Palette; clDefault gives the palette's
// DefaultRole colour and clNone a fully transparent colour.
QColor ColorToQColor(TColor Color, const QPalette &Palette, QPalette::ColorRole DefaultRole);

// Colour of an attribute: "#RRGGBB", "#RGB" or a colour name (any case); Default otherwise.
TColor ParseHtmlColor(const QString &Text, TColor Default);
// The named colours as written in attributes (lower case), in table order, with their values.
const std::vector<std::pair<QString, TColor>> &HtmlColorNames();

// ---------------------------------------------------------------------------------------------
// Entities

bool DecodeEntity(QStringView Name, QChar &Ch);
QString DecodeEntities(const QString &Text);
QString EncodeEntities(const QString &Text);
bool FindEntityName(QChar Ch, QString &Name);
// The character entities in table order.
const std::vector<std::pair<QString, QChar>> &HtmlEntities();

// ---------------------------------------------------------------------------------------------
// Small helpers shared with the marquee

// Number × Numerator / Denominator rounded to the nearest integer, a half away from zero.
int MulDiv(int Number, int Numerator, int Denominator);

// Font sizes in points at 96 pixels per inch; fonts carry pixel sizes so that the result does
// not depend on the screen. SetFontSize keeps sizes within 1..200 points.
int FontSize(const QFont &Font);
void SetFontSize(QFont &Font, int Points);
QFont PixelSizedFont(const QFont &Font);

// Reads a picture file: only a regular file of at most MaxPictureFileSize bytes, in the format
// that its extension names. Any failure leaves Image untouched and answers false.
constexpr qint64 MaxPictureFileSize = 16 * 1024 * 1024;
bool LoadPictureFile(const QString &FileName, QImage &Image);

// An interruptible wait on the monotonic clock (used by the DUR element).
class TMiniPause {
public:
    // Waits for Duration unless interrupted; true when the whole time has passed.
    bool Wait(std::chrono::milliseconds Duration);
    // Ends the current wait and every later one at once until Reset.
    void Interrupt();
    void Reset();
    bool Interrupted() const;

private:
    mutable std::mutex FMutex;
    std::condition_variable FCondition;
    bool FInterrupted = false;
};

// Blocks the calling thread for the given time without processing any events, so nothing can
// re-enter the drawing (or free the document) meanwhile. Pause, when given, can cut it short.
// Seconds must be below 3600 and Milliseconds below 1000.
void PauseWithMessages(quint16 Seconds, quint16 Milliseconds, TMiniPause *Pause = nullptr);

// ---------------------------------------------------------------------------------------------
// Canvas

// Bits of TMiniCanvas::TextFlags that carry layout state.
constexpr quint32 tfRtlReading = 0x80;         // the layout runs from the right edge leftwards
constexpr quint32 tfSuperscript = 0x80000000u; // runs and pictures sit at the top
constexpr quint32 tfSubscript = 0x40000000u;   // runs and pictures sit at the bottom

// Drawing state plus the surface it draws on. A canvas made without a target only measures.
class TMiniCanvas {
public:
    explicit TMiniCanvas(QImage *Target = nullptr);
    virtual ~TMiniCanvas();
    TMiniCanvas(const TMiniCanvas &) = delete;
    TMiniCanvas &operator=(const TMiniCanvas &) = delete;

    QFont Font;
    TColor FontColor = clBlack;
    TColor BrushColor = clWhite;
    Qt::BrushStyle BrushStyle = Qt::SolidPattern;
    QPen Pen;
    int CopyMode = 0x00CC0020; // plain copy
    quint32 TextFlags = 0;
    QPalette Palette;           // resolves system colours
    TMiniPause *Pause = nullptr; // cuts a DUR pause short when interrupted

    QPainter *Painter() const { return FPainter.get(); }
    bool CanPaint() const { return FPainter != nullptr; }
    // Width and height of Text on one line in the current font; CR and LF count as blanks.
    QSize TextExtent(const QString &Text) const;
    QFontMetrics Metrics() const;
    QColor Resolve(TColor Color, QPalette::ColorRole DefaultRole) const;

private:
    QImage FMeasureSurface; // 96 dpi surface for metrics when there is no target
    QImage *FTarget;
    std::unique_ptr<QPainter> FPainter;
};

// A canvas for measuring only.
class TMeasureCanvas : public TMiniCanvas {
public:
    TMeasureCanvas() : TMiniCanvas(nullptr) {}
};

// Keeps a canvas's font, pen, brush, copy mode and text flags and puts them back.
class TCanvasSaver {
public:
    explicit TCanvasSaver(TMiniCanvas *Reference);
    ~TCanvasSaver();
    TCanvasSaver(const TCanvasSaver &) = delete;
    TCanvasSaver &operator=(const TCanvasSaver &) = delete;

    void Store();
    void Retrieve();
    TMiniCanvas *Reference() const { return fReference; }
    void SetReference(TMiniCanvas *Value);

private:
    QPen fPen;
    QFont fFont;
    TColor fFontColor = clBlack;
    TColor fBrushColor = clWhite;
    Qt::BrushStyle fBrushStyle = Qt::SolidPattern;
    int fCopyMode = 0;
    quint32 fTextFlags = 0;
    TMiniCanvas *fReference = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Links

// Link targets with the regions where they were drawn, in document order.
class TMiniLinks {
public:
    int Count() const { return int(fItems.size()); }
    QString GetLinks(int Index) const { return fItems.at(size_t(Index)).first; }
    QRegion GetRegions(int Index) const { return fItems.at(size_t(Index)).second; }
    QRect GetBounds(int Index) const { return fItems.at(size_t(Index)).second.boundingRect(); }
    void Add(const QString &Link, const QRect &Rect) { fItems.emplace_back(Link, QRegion(Rect)); }
    void Add(const QString &Link, const QRegion &Region) { fItems.emplace_back(Link, Region); }
    void Clear() { fItems.clear(); }
    // Lowest index whose region holds the point (left and top edges inside, right and bottom
    // edges outside); -1 when none does.
    int IndexOfLinkAt(int X, int Y) const;

private:
    std::vector<std::pair<QString, QRegion>> fItems;
};

// ---------------------------------------------------------------------------------------------
// Document tree

class TMiniHTMLNode {
public:
    TMiniHTMLNode(TMiniHTMLNode *Parent, const QString &TagName);
    virtual ~TMiniHTMLNode();
    TMiniHTMLNode(const TMiniHTMLNode &) = delete;
    TMiniHTMLNode &operator=(const TMiniHTMLNode &) = delete;

    TMiniHTMLNode *Parent() const { return fParent; }
    const QString &TagName() const { return fTagName; }
    const QString &Text() const { return fText; }
    int Index() const;
    int ChildCount() const { return fChildren ? int(fChildren->size()) : 0; }
    QString InnerText() const;
    QString InnerHTML() const;
    QString OuterHTML() const;
    // InnerHTML and OuterHTML with at most Budget characters of text, which is reduced by the
    // text written: text past the budget and the nodes after it are left out, every element
    // written is closed.
    QString InnerHTMLWithin(qsizetype &Budget) const;
    QString OuterHTMLWithin(qsizetype &Budget) const;
    virtual TMiniHTML *Document();

    TMiniHTMLNode *GetChildren(int Index) const { return fChildren->at(size_t(Index)).get(); }
    QString GetAttributes(const QString &Name) const;
    bool HasAttribute(const QString &Name) const;
    bool HasChildren() const { return fChildren && !fChildren->empty(); }
    // The attribute list as "name=value" lines, in list order.
    QStringList AttributeLines() const;

    TMiniHTMLNode *AddChild(const QString &TagName);
    void RemoveChild(int Index);
    void RemoveAllChildren();

    // Applies the node's tag and attributes to the canvas.
    void ApplyTagStyle(TMiniCanvas &Canvas) const;
    // The node measured with its style; the canvas is left as it was.
    QSize Extend(TMiniCanvas &Canvas);
    // Draws the node into Rect; the canvas is left as it was.
    void Draw(TMiniCanvas &Canvas, const QRect &Rect);

protected:
    struct TDrawPass;
    void DrawNode(TMiniCanvas &Canvas, int Left, int Top, int Right, int Bottom, TDrawPass &Pass);

private:
    friend class TMiniHTML;
    enum class TLayoutKind { Children, Picture, TextRun };
    TLayoutKind LayoutKind() const;
    QSize PictureExtent(QImage *&Picture, int &HSpace, int &VSpace);
    void SetAttribute(const QString &Name, const QString &Value);
    TMiniHTMLNode *AppendChild(std::unique_ptr<TMiniHTMLNode> Child);

    TMiniHTMLNode *fParent;
    QString fTagName;
    QString fText;
    std::unique_ptr<std::vector<std::unique_ptr<TMiniHTMLNode>>> fChildren;
    std::unique_ptr<std::vector<std::pair<QString, QString>>> fAttributes;
};

class TMiniHTML : public TMiniHTMLNode {
public:
    using TGetImageEvent = std::function<void(TMiniHTML *Sender, const QString &URI, QImage &Image)>;
    // Elements nested deeper than this are left out of the tree; their text stays.
    static constexpr int MaxDepth = 256;

    explicit TMiniHTML(const QString &Text);
    ~TMiniHTML() override;

    TMiniHTML *Document() override { return this; }
    bool IsValid() const { return fParsed; }
    // The document's HTML showing at most MaxChars characters of its text: a well-formed text
    // that comes back well-formed, whatever the place of the cut. *Full: the text reached MaxChars.
    QString HTMLShowingAtMost(qsizetype MaxChars, bool *Full = nullptr) const;
    const TGetImageEvent &OnGetImage() const { return fOnGetImage; }
    void SetOnGetImage(TGetImageEvent Value) { fOnGetImage = std::move(Value); }

    // Adds the links of the document, placed where Draw draws them in Rect, to Links (which is
    // not cleared first); answers the number added. Nothing is painted and nothing pauses.
    int CollectLinks(TMiniCanvas &Canvas, const QRect &Rect, TMiniLinks &Links);
    // Draws the document into Rect and adds its links to Links in the same pass.
    int DrawWithLinks(TMiniCanvas &Canvas, const QRect &Rect, TMiniLinks &Links);
    // The picture for a source text, loaded at most once per document; possibly an empty image.
    QImage &GetImage(const QString &URI);

private:
    bool Parse(const QString &Text);

    bool fParsed = false;
    std::map<QString, QImage> fImages;
    TGetImageEvent fOnGetImage;
};
