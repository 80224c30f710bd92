#include "TickerMarquee.h"

#include "uiservices.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr qint64 NoDue = std::numeric_limits<qint64>::max();
// Largest picture of one item, in pixels; a longer item keeps its size and scrolls its full
// length, but what lies beyond the picture shows the background.
constexpr qint64 MaxItemPixels = 16 * 1024 * 1024;

std::atomic<quint64> NextSerial{1};

QImage NewBitmap(const QSize &Size, const QColor &Color)
{
    if (Size.width() <= 0 || Size.height() <= 0)
        return {};
    int width = Size.width(), height = Size.height();
    if (qint64(width) * height > MaxItemPixels) {
        if (width >= height)
            width = int(std::max<qint64>(1, MaxItemPixels / height));
        else
            height = int(std::max<qint64>(1, MaxItemPixels / width));
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Color);
    return image;
}

QString Blanked(const QString &Text)
{
    QString s = Text;
    for (QChar &c : s)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return s;
}

// A plain item: one line in a horizontal marquee, wrapped to the client width less one average
// character width in a vertical one; half an average character width of margin on either side.
TMarqueeRendering RenderText(const QString &Text, TMarqueeAlignment Alignment, const TMarqueeLook &Look)
{
    const QFont font = PixelSizedFont(Look.Font);
    QImage surface(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(font, &surface);
    const int average = fm.averageCharWidth();

    int flags = Qt::TextExpandTabs | Qt::TextDontClip | Qt::AlignTop | Qt::AlignAbsolute;
    int measure = flags;
    QString text = Text;
    if (Look.Vertical) {
        flags |= Qt::TextWordWrap;
        measure |= Qt::TextWordWrap | Qt::AlignLeft;
        Qt::Alignment side = Alignment == maLeftOrTop ? Qt::AlignLeft
                             : Alignment == maRightOrBottom ? Qt::AlignRight
                                                            : Qt::AlignHCenter;
        if (Look.RightToLeft && side != Qt::AlignHCenter)
            side = side == Qt::AlignLeft ? Qt::AlignRight : Qt::AlignLeft;
        flags |= side;
    } else {
        text = Blanked(Text);
        flags |= Qt::TextSingleLine | Qt::AlignHCenter;
        measure |= Qt::TextSingleLine | Qt::AlignLeft;
    }
    const int direction = Look.RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    flags |= direction;
    measure |= direction;

    const int wrap = Look.Vertical ? std::max(1, Look.ClientWidth - average) : 0;
    const QRect bounds = fm.boundingRect(QRect(0, 0, wrap, 0), measure, text);
    TMarqueeRendering out;
    out.Size = QSize(bounds.width() + average, bounds.height());
    out.Bitmap = NewBitmap(out.Size, Look.Color);
    if (!out.Bitmap.isNull()) {
        QPainter p(&out.Bitmap);
        p.setFont(font);
        p.setPen(Look.FontColor);
        const int margin = average / 2;
        p.drawText(QRect(margin, 0, out.Size.width() - 2 * margin, out.Size.height()), flags, text);
    }
    return out;
}

// A pause that is over at once: DUR elements rendered while the marquee's lock is held do not
// wait, since the user-interface thread may be waiting for the lock.
TMiniPause &NoPause()
{
    static TMiniPause pause;
    static const bool interrupted = (pause.Interrupt(), true);
    (void)interrupted;
    return pause;
}

// An HTML item: always one line, with its links in the item's own coordinates. LockHeld: the
// caller holds the marquee's lock, so DUR elements do not pause. A text that is no valid document
// (a lone "<", an element left open) is shown as it stands, as a plain item: drawing the part that
// was parsed would silently drop the rest of the news.
TMarqueeRendering RenderHTML(const QString &Text, const TMarqueeLook &Look, TTickerMarquee *Marquee, bool LockHeld)
{
    TMiniHTML document(Text);
    if (!document.IsValid())
        return RenderText(Text, maCenter, Look);
    document.SetOnGetImage([Marquee](TMiniHTML *, const QString &URI, QImage &Image) { Marquee->DoImage(URI, Image); });
    TMarqueeRendering out;
    int average = 0;
    {
        TMeasureCanvas measure;
        measure.Font = PixelSizedFont(Look.Font);
        measure.Palette = Look.Palette;
        out.Size = document.Extend(measure);
        average = measure.Metrics().averageCharWidth();
    }
    out.Size.rwidth() += average;
    out.Links = std::make_unique<TMiniLinks>();
    out.Bitmap = NewBitmap(out.Size, Look.Color);
    if (!out.Bitmap.isNull()) {
        TMiniCanvas canvas(&out.Bitmap);
        canvas.Font = PixelSizedFont(Look.Font);
        canvas.Palette = Look.Palette;
        canvas.FontColor = ColorFromQColor(Look.FontColor);
        canvas.BrushColor = ColorFromQColor(Look.Color);
        canvas.BrushStyle = Qt::SolidPattern; // runs fill their background, so BGCOLOR shows
        canvas.TextFlags = Look.RightToLeft ? tfRtlReading : 0;
        canvas.Pause = LockHeld ? &NoPause() : &Marquee->Pause();
        const int margin = average / 2;
        document.DrawWithLinks(canvas, QRect(margin, 0, out.Size.width() - 2 * margin, out.Size.height()), *out.Links);
    }
    return out;
}

} // namespace

// =============================================================================================
// TMarqueeItem

TMarqueeItem::TMarqueeItem(TMarqueeCollection *Collection) : fCollection(Collection), fSerial(NextSerial++) {}

TMarqueeItem::~TMarqueeItem() = default;

TTickerMarquee *TMarqueeItem::Marquee() const
{
    return fCollection->Marquee();
}

int TMarqueeItem::Index() const
{
    return fCollection->IndexOf(this);
}

void TMarqueeItem::Assign(const TMarqueeItem &Source)
{
    std::lock_guard lock(Marquee()->CS);
    SetText(Source.Text());
    SetStyle(Source.Style());
}

QString TMarqueeItem::GetDisplayName() const
{
    return fText.isEmpty() ? QStringLiteral("TMarqueeItem") : fText;
}

void TMarqueeItem::Changed()
{
    fCollection->Changed(this);
}

void TMarqueeItem::SetText(const QString &Value)
{
    if (Value == fText)
        return;
    std::lock_guard lock(Marquee()->CS);
    fText = Value;
    ++fGeneration;
    if (fPrepared)
        Unprepare();
    Changed();
}

void TMarqueeItem::SetStyle(TMarqueeStyle Value)
{
    if (Value == fStyle)
        return;
    std::lock_guard lock(Marquee()->CS);
    fStyle = Value;
    ++fGeneration;
    if (fPrepared)
        Unprepare();
    Changed();
}

void TMarqueeItem::SetAlignment(TMarqueeAlignment Value)
{
    if (Value == fAlignment)
        return;
    std::lock_guard lock(Marquee()->CS);
    fAlignment = Value;
    // A horizontal marquee uses the alignment only to place the item.
    if (Marquee()->Orientation() == moVertical)
        Unprepare();
    Changed();
}

bool TMarqueeItem::Showing() const
{
    const TTickerMarquee *m = Marquee();
    const quint32 visible = m->fVisibleCount;
    if (visible == 0)
        return false;
    if (visible > quint32(fCollection->Count()))
        return true;
    const int oldest = m->fOldestIndex, newest = m->fNewestIndex, index = Index();
    if (oldest <= newest)
        return oldest <= index && index <= newest;
    return index >= oldest || index <= newest;
}

void TMarqueeItem::Unprepare()
{
    std::lock_guard lock(Marquee()->CS);
    ++fGeneration; // a rendering under way for the old state is dropped
    if (!fPrepared)
        return;
    fPrepared = false;
    if (fLinks)
        fLinks->Clear();
    fBitmap = QImage();
    fSize = QSize(0, 0);
}

void TMarqueeItem::Install(TMarqueeRendering &Rendering)
{
    fBitmap = std::move(Rendering.Bitmap);
    fSize = Rendering.Size;
    if (Rendering.Links) {
        if (!fLinks)
            fLinks = std::make_unique<TMiniLinks>();
        std::swap(*fLinks, *Rendering.Links);
    } else if (fLinks) {
        fLinks->Clear();
    }
    fPrepared = true;
}

void TMarqueeItem::Prepare()
{
    if (fLinks)
        fLinks->Clear();
    switch (fStyle) {
    case msText:
        PrepareText();
        break;
    case msHTML:
        PrepareHTML();
        break;
    case msOwnerDraw:
        PrepareOwnerDraw();
        break;
    }
}

void TMarqueeItem::PrepareText()
{
    TMarqueeRendering r = RenderText(fText, fAlignment, Marquee()->fLook);
    Install(r);
}

void TMarqueeItem::PrepareHTML()
{
    TMarqueeRendering r = RenderHTML(fText, Marquee()->fLook, Marquee(), true);
    Install(r);
}

void TMarqueeItem::PrepareOwnerDraw()
{
    TMarqueeRendering r;
    Marquee()->DoDrawItem(this, r.Bitmap);
    r.Size = r.Bitmap.isNull() ? QSize(0, 0) : r.Bitmap.size();
    Install(r);
}

void TMarqueeItem::Draw(QPainter &Target, int X, int Y)
{
    if (!fPrepared)
        Prepare();
    if (fSize.isEmpty() || fBitmap.isNull())
        return;
    const QRect box(X, Y, fSize.width(), fSize.height());
    const QRect visible = Target.hasClipping() ? Target.clipBoundingRect().toAlignedRect()
                                               : QRect(0, 0, Target.device()->width(), Target.device()->height());
    if (box.intersects(visible))
        Target.drawImage(X, Y, fBitmap);
}

bool TMarqueeItem::GetLinkAt(int X, int Y, QString &Link) const
{
    Link.clear();
    if (!fPrepared || fStyle != msHTML || !fLinks || fLinks->Count() == 0)
        return false;
    const int index = fLinks->IndexOfLinkAt(X, Y);
    if (index < 0)
        return false;
    Link = fLinks->GetLinks(index);
    return true;
}

int TMarqueeItem::GetLength()
{
    return Marquee()->Orientation() == moVertical ? GetHeight() : GetWidth();
}

int TMarqueeItem::GetWidth()
{
    if (!fPrepared)
        Prepare();
    return fSize.width();
}

int TMarqueeItem::GetHeight()
{
    if (!fPrepared)
        Prepare();
    return fSize.height();
}

// =============================================================================================
// TMarqueeCollection

namespace {
struct TUpdateBracket {
    explicit TUpdateBracket(TMarqueeCollection *Collection) : Collection(Collection) { Collection->BeginUpdate(); }
    ~TUpdateBracket() { Collection->EndUpdate(); }
    TMarqueeCollection *Collection;
};

void CheckIndex(int Index, int Count)
{
    if (Index < 0 || Index >= Count)
        throw std::out_of_range(QStringLiteral("Liste indeksi sınırların dışında (%1)").arg(Index).toStdString());
}
} // namespace

TMarqueeCollection::TMarqueeCollection(TTickerMarquee *AOwner) : fOwner(AOwner) {}

TMarqueeCollection::~TMarqueeCollection()
{
    fDestroying = true;
    while (!fItems.empty())
        fItems.pop_back();
}

TMarqueeItem *TMarqueeCollection::GetItems(int Index) const
{
    CheckIndex(Index, Count());
    return fItems[size_t(Index)].get();
}

int TMarqueeCollection::IndexOf(const TMarqueeItem *Item) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == Item)
            return int(i);
    return -1;
}

TMarqueeItem *TMarqueeCollection::FindSerial(quint64 Serial) const
{
    for (const auto &item : fItems)
        if (item->fSerial == Serial)
            return item.get();
    return nullptr;
}

TMarqueeItem *TMarqueeCollection::Add()
{
    std::lock_guard lock(fOwner->CS);
    fItems.push_back(std::unique_ptr<TMarqueeItem>(new TMarqueeItem(this)));
    TMarqueeItem *item = fItems.back().get();
    Changed(nullptr);
    return item;
}

TMarqueeItem *TMarqueeCollection::Insert(int Index)
{
    std::lock_guard lock(fOwner->CS);
    CheckIndex(Index, Count() + 1);
    auto it = fItems.insert(fItems.begin() + Index, std::unique_ptr<TMarqueeItem>(new TMarqueeItem(this)));
    TMarqueeItem *item = it->get();
    Changed(nullptr);
    return item;
}

void TMarqueeCollection::Delete(int Index)
{
    std::lock_guard lock(fOwner->CS);
    CheckIndex(Index, Count());
    std::unique_ptr<TMarqueeItem> item = std::move(fItems[size_t(Index)]);
    fItems.erase(fItems.begin() + Index);
    item.reset();
    Changed(nullptr);
}

void TMarqueeCollection::Clear()
{
    if (fItems.empty())
        return;
    TUpdateBracket bracket(this);
    while (!fItems.empty()) // last to first
        fItems.pop_back();
    Changed(nullptr);
}

void TMarqueeCollection::Assign(const TMarqueeCollection &Source)
{
    if (&Source == this)
        return;
    TUpdateBracket bracket(this);
    Clear();
    for (const auto &item : Source.fItems)
        Add()->Assign(*item);
}

void TMarqueeCollection::BeginUpdate()
{
    fOwner->Lock();
    ++fUpdateCount;
}

void TMarqueeCollection::EndUpdate()
{
    struct TUnlock {
        TTickerMarquee *Marquee;
        ~TUnlock() { Marquee->Unlock(); }
    } unlock{fOwner};
    --fUpdateCount;
    Changed(nullptr);
}

void TMarqueeCollection::Changed(TMarqueeItem *Item)
{
    if (fUpdateCount == 0)
        Update(Item);
}

void TMarqueeCollection::Update(TMarqueeItem *Item)
{
    if (!fDestroying)
        fOwner->ItemChanged(Item);
}

void TMarqueeCollection::UnprepareAll()
{
    std::lock_guard lock(fOwner->CS);
    for (const auto &item : fItems)
        item->Unprepare();
}

void TMarqueeCollection::LoadFromStrings(const QStringList &Strings, TMarqueeTextStyle TextStyle)
{
    TUpdateBracket bracket(this);
    Clear();
    for (const QString &line : Strings) {
        TMarqueeItem *item = Add();
        item->SetText(line);
        item->SetStyle(TextStyle);
    }
}

void TMarqueeCollection::SaveToStrings(QStringList &Strings) const
{
    Strings.clear();
    for (const auto &item : fItems)
        Strings << item->Text();
}

// =============================================================================================
// TTickerMarquee

struct TTickerMarquee::TRenderJob {
    quint64 Serial;
    quint64 Generation;
    QString Text;
    TMarqueeStyle Style;
    TMarqueeAlignment Alignment;
    TMarqueeRendering Result;
};

TTickerMarquee::TTickerMarquee(QWidget *Parent, TDrive Drive)
    : QWidget(Parent), fStepDue(NoDue), fDrive(Drive), fDue(NoDue)
{
    fItems = std::make_unique<TMarqueeCollection>(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(200, 20);
    {
        std::lock_guard lock(CS);
        fClientSize = size();
        UpdateLook();
    }
    if (fDrive == TDrive::Thread)
        fThread = std::thread([this] { ThreadMain(); });
}

TTickerMarquee::~TTickerMarquee()
{
    Shutdown();
    std::lock_guard lock(CS);
    fItems->fDestroying = true;
    fItems.reset();
}

void TTickerMarquee::Shutdown()
{
    {
        std::lock_guard lock(CS);
        StopTimer();
        fWindowCreated = false;
    }
    // A step or a rendering under way ends soon: a DUR pause stops waiting, and the handlers
    // never wait for the user-interface thread. No step starts after the join.
    fPause.Interrupt();
    {
        std::lock_guard lock(fWakeMutex);
        fQuit = true;
    }
    fWake.notify_all();
    if (fThread.joinable())
        fThread.join();
}

// --- properties ----------------------------------------------------------------------------

bool TTickerMarquee::Active() const
{
    std::lock_guard lock(CS);
    return fActive;
}

void TTickerMarquee::SetActive(bool Value)
{
    std::lock_guard lock(CS);
    if (Value == fActive)
        return;
    fActive = Value;
    UpdateTimer();
}

void TTickerMarquee::SetInterval(quint32 Value)
{
    Value = std::clamp(Value, MinInterval, MaxInterval);
    if (Value == fInterval)
        return;
    // An armed step keeps its delay; the new interval applies from the next one.
    fInterval = Value;
    fResolution = Value / 10;
}

void TTickerMarquee::SetStep(quint8 Value)
{
    if (Value == 0)
        Value = 1;
    std::lock_guard lock(CS);
    fStep = Value;
}

void TTickerMarquee::SetSpacing(int Value)
{
    Value = std::clamp(Value, 0, 100);
    std::lock_guard lock(CS);
    if (Value == fSpacing)
        return;
    fSpacing = Value;
    UpdateGaps();
    if (fVisibleCount > 0) {
        RecalcVisible();
        Invalidate();
    }
}

void TTickerMarquee::SetLoopSpacing(int Value)
{
    Value = std::clamp(Value, 0, 100);
    std::lock_guard lock(CS);
    if (Value == fLoopSpacing)
        return;
    fLoopSpacing = Value;
    UpdateGaps();
    if (fVisibleCount > 0) {
        RecalcVisible();
        Invalidate();
    }
}

void TTickerMarquee::SetOrientation(TMarqueeOrientation Value)
{
    std::lock_guard lock(CS);
    if (Value == fOrientation)
        return;
    // The items keep their renderings; the run starts again along the new axis.
    fOrientation = Value;
    fLook.Vertical = Value == moVertical;
    UpdateGaps();
    Reset();
}

void TTickerMarquee::SetItems(const TMarqueeCollection &Value)
{
    fItems->Assign(Value);
}

QColor TTickerMarquee::Color() const
{
    return palette().color(QPalette::Active, QPalette::Window);
}

void TTickerMarquee::SetColor(const QColor &Value)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Value);
    setPalette(p);
}

quint32 TTickerMarquee::LoopCount() const
{
    std::lock_guard lock(CS);
    return LoopsEnded;
}

quint32 TTickerMarquee::VisibleCount() const
{
    std::lock_guard lock(CS);
    return fVisibleCount;
}

qint32 TTickerMarquee::OldestIndex() const
{
    std::lock_guard lock(CS);
    return fOldestIndex;
}

qint32 TTickerMarquee::NewestIndex() const
{
    std::lock_guard lock(CS);
    return fNewestIndex;
}

qint32 TTickerMarquee::NewestOffset() const
{
    std::lock_guard lock(CS);
    return fNewestOffset;
}

qint32 TTickerMarquee::OldestOffset() const
{
    std::lock_guard lock(CS);
    return fOldestOffset;
}

TMarqueeLook TTickerMarquee::Look() const
{
    std::lock_guard lock(CS);
    return fLook;
}

bool TTickerMarquee::TimerArmed() const
{
    std::lock_guard lock(CS);
    return TimerID != 0;
}

void TTickerMarquee::SetOnDrawItem(TMarqueeDrawItemEvent Value)
{
    std::lock_guard lock(CS);
    fOnDrawItem = std::move(Value);
}

void TTickerMarquee::SetOnImage(TMarqueeImageEvent Value)
{
    std::lock_guard lock(CS);
    fOnImage = std::move(Value);
}

void TTickerMarquee::SetStepProbe(TStepProbe Value)
{
    std::lock_guard lock(CS);
    fStepProbe = std::move(Value);
}

QImage TTickerMarquee::Frame() const
{
    std::lock_guard lock(fFrameMutex);
    if (fRing.Image.isNull())
        return {};
    return fRing.Image.copy(fRing.Window());
}

// --- the picture of the line ---------------------------------------------------------------

bool TTickerMarquee::TScrollRing::Fits(const QSize &Size, bool AVertical, bool AReverse) const
{
    return !Image.isNull() && Client == Size && Vertical == AVertical && Reverse == AReverse;
}

void TTickerMarquee::TScrollRing::Reset(const QSize &Size, bool AVertical, bool AReverse)
{
    const QSize ring = AVertical ? QSize(Size.width(), 2 * Size.height()) : QSize(2 * Size.width(), Size.height());
    if (Image.size() != ring)
        Image = QImage(ring, QImage::Format_RGB32);
    Client = Size;
    Vertical = AVertical;
    Reverse = AReverse;
    Start = 0;
    ++Generation;
    Travel = 0;
}

void TTickerMarquee::TScrollRing::Clear()
{
    Image = QImage();
    Client = QSize();
    ++Generation;
    Travel = 0;
}

QRect TTickerMarquee::TScrollRing::Advance(int Pixels)
{
    const int extent = Extent();
    Pixels %= extent;
    Travel += Pixels;
    if (Reverse) {
        Start = (Start - Pixels + extent) % extent;
        return QRect(0, 0, Pixels, Client.height());
    }
    Start = (Start + Pixels) % extent;
    if (Vertical)
        return QRect(0, Client.height() - Pixels, Client.width(), Pixels);
    return QRect(Client.width() - Pixels, 0, Pixels, Client.height());
}

QRect TTickerMarquee::TScrollRing::Window(qint64 At) const
{
    const int extent = Extent();
    const int back = int((Travel - At) % extent);
    const int start = Reverse ? (Start + back) % extent : (Start - back + extent) % extent;
    return Vertical ? QRect(QPoint(0, start), Client) : QRect(QPoint(start, 0), Client);
}

bool TTickerMarquee::TScrollRing::Holds(qint64 At, const QRect &R) const
{
    const qint64 back = Travel - At;
    if (back < 0 || back >= Extent())
        return false;
    // Of the picture at At, the ring still holds what lies at least `back` pixels from the
    // edge where the oldest pixels leave.
    if (Reverse)
        return R.right() < Client.width() - back;
    return (Vertical ? R.top() : R.left()) >= back;
}

void TTickerMarquee::TScrollRing::Mirror(const QRect &R)
{
    const int extent = Extent();
    const QRect r = R.intersected(QRect(QPoint(0, 0), Client));
    if (r.isEmpty())
        return;
    // Along the axis the strip covers [first, last) of the ring; each part copies to the other
    // half.
    const int first = Start + (Vertical ? r.top() : r.left());
    const int last = first + (Vertical ? r.height() : r.width());
    uchar *bits = Image.bits();
    const qsizetype line = Image.bytesPerLine();
    const auto copy = [&](int From, int To, int Count) {
        if (Count <= 0)
            return;
        if (Vertical) {
            std::memcpy(bits + To * line, bits + From * line, size_t(Count) * size_t(line));
        } else {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                uchar *row = bits + y * line;
                std::memcpy(row + qsizetype(To) * 4, row + qsizetype(From) * 4, size_t(Count) * 4);
            }
        }
    };
    const int split = std::clamp(extent, first, last);
    copy(first, first + extent, split - first); // the part in the first half
    copy(split, split - extent, last - split);  // the part in the second half
}

// Paints R of the line (in its own coordinates) into the ring, both copies (lock held).
void TTickerMarquee::PaintRing(const QRect &R)
{
    {
        QPainter p(&fRing.Image);
        if (fRing.Vertical)
            p.translate(0, fRing.Start);
        else
            p.translate(fRing.Start, 0);
        PaintItems(p, R);
    }
    fRing.Mirror(R);
}

int TTickerMarquee::Extent() const
{
    return fOrientation == moVertical ? fClientSize.height() : fClientSize.width();
}

void TTickerMarquee::UpdateGaps()
{
    const int extent = Extent();
    GapBetweenItems = MulDiv(extent, fSpacing, 100);
    GapBetweenLoops = MulDiv(extent, fLoopSpacing, 100);
}

// Copies what the renderings take from the widget, so that the marquee's thread never reads
// the widget itself.
void TTickerMarquee::UpdateLook()
{
    fLook.Font = PixelSizedFont(font());
    fLook.FontColor = palette().color(QPalette::Active, QPalette::WindowText);
    fLook.Color = palette().color(QPalette::Active, QPalette::Window);
    fLook.Palette = palette();
    fLook.Vertical = fOrientation == moVertical;
    fLook.ClientWidth = fClientSize.width();
    fLook.RightToLeft = layoutDirection() == Qt::RightToLeft;
}

// --- timer ---------------------------------------------------------------------------------

qint64 TTickerMarquee::NowMicroseconds() const
{
    if (fDrive == TDrive::Manual)
        return fManualNow;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TTickerMarquee::UpdateTimer()
{
    std::lock_guard lock(CS);
    if (fActive && fWindowCreated && fItems && fItems->Count() > 0)
        StartTimer();
    else
        StopTimer();
}

void TTickerMarquee::StartTimer()
{
    std::lock_guard lock(CS);
    if (TimerID != 0 || !fWindowCreated)
        return;
    if (++fLastTimerID == 0)
        ++fLastTimerID;
    TimerID = fLastTimerID;
    {
        std::lock_guard wake(fWakeMutex);
        // Within a step the next one is due an interval after this one was; otherwise an
        // interval from now.
        fDue = (fStepDue != NoDue ? fStepDue : NowMicroseconds()) + qint64(fInterval) * 1000;
    }
    fWake.notify_all();
}

void TTickerMarquee::StopTimer()
{
    std::lock_guard lock(CS);
    if (TimerID == 0)
        return;
    TimerID = 0;
    std::lock_guard wake(fWakeMutex);
    fDue = NoDue;
}

void TTickerMarquee::RequestRepaint()
{
    {
        std::lock_guard wake(fWakeMutex);
        fRepaintRequested = true;
    }
    fWake.notify_all();
}

namespace {

// The step thread sleeps almost all the time and runs for a fraction of a millisecond every
// Interval. It asks the kernel for exact timer wake-ups (no timer slack) and, where the
// scheduler takes a requested time slice (Linux 6.12 and later, for ordinary threads without
// any privilege), for a short one: a thread with a short slice is run as soon as it wakes
// instead of waiting for a busy core's current slice to end. Older kernels ignore the slice,
// and the thread runs as before.
void TuneStepThread()
{
#ifdef __linux__
    ::pthread_setname_np(::pthread_self(), "marquee");
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#ifdef SYS_sched_setattr
    struct {
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } attr{};
    attr.size = sizeof attr;
    attr.policy = 0;  // SCHED_OTHER, with the thread's own nice value
    errno = 0;
    attr.nice = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
    if (errno != 0)
        return;
    attr.runtime = 300 * 1000;  // the slice, in nanoseconds
    ::syscall(SYS_sched_setattr, 0, &attr, 0);
#endif
#endif
}

}  // namespace

void TTickerMarquee::ThreadMain()
{
    TuneStepThread();
    std::unique_lock lock(fWakeMutex);
    while (!fQuit) {
        const qint64 now = NowMicroseconds();
        if (fDue <= now) {
            // After a stall of the whole thread (a busy or paused machine) the steps whose time
            // has wholly passed are left out: the step that runs is the latest one due, so the
            // line goes on at once and at its beat instead of hurrying through the missed ones.
            qint64 due = fDue;
            const qint64 interval = qint64(fInterval) * 1000;
            const qint64 skipped = (now - due) / interval;
            due += skipped * interval;
            fDue = NoDue;
            lock.unlock();
            RunStep(due, now, quint32(std::min<qint64>(skipped, std::numeric_limits<quint32>::max())));
            lock.lock();
        } else if (fRepaintRequested) {
            fRepaintRequested = false;
            lock.unlock();
            RunRepaint();
            lock.lock();
        } else if (fDue == NoDue) {
            fWake.wait(lock);
        } else {
            fWake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::microseconds(fDue)));
        }
    }
}

void TTickerMarquee::AdvanceClock(quint32 Milliseconds)
{
    const qint64 target = fManualNow + qint64(Milliseconds) * 1000;
    for (;;) {
        qint64 due;
        bool repaint = false;
        {
            std::lock_guard wake(fWakeMutex);
            due = fDue;
            if (due <= target) {
                fManualNow = std::max<qint64>(fManualNow, due);
                fDue = NoDue;
            } else if (fRepaintRequested) {
                fRepaintRequested = false;
                repaint = true;
            }
        }
        if (due <= target)
            RunStep(due, due, 0);
        else if (repaint)
            RunRepaint();
        else
            break;
    }
    fManualNow = target;
}

void TTickerMarquee::RunStep(qint64 Due, qint64 Started, quint32 Skipped)
{
    // A rendering that fails leaves its item unprepared, and the marquee stands still until the
    // next change starts it again.
    try {
        RenderAhead();
    } catch (...) {
        std::lock_guard lock(CS);
        TimerID = 0; // the step has fired and is not armed again
        return;
    }
    try {
        TStepProbe probe;
        {
            std::lock_guard lock(CS);
            probe = fStepProbe;
            fStepDue = Due;
        }
        struct TStepEnd {
            TTickerMarquee *Marquee;
            ~TStepEnd()
            {
                std::lock_guard lock(Marquee->CS);
                Marquee->fStepDue = NoDue;
            }
        } end{this};
        Tick(); // marks the step as fired before anything in it can fail
        if (probe)
            probe(Due, Started, Skipped);
    } catch (...) {
    }
}

void TTickerMarquee::RunRepaint()
{
    try {
        RenderAhead();
        std::lock_guard lock(CS);
        if (!fRepaintPending || !fWindowCreated)
            return;
        SettleVisible();
        fRepaintPending = false;
        {
            std::lock_guard frame(fFrameMutex);
            if (fClientSize.isEmpty()) {
                fRing.Clear();
            } else {
                fRing.Reset(fClientSize, fOrientation == moVertical, fOrientation != moVertical && fLook.RightToLeft);
                PaintRing(QRect(QPoint(0, 0), fClientSize));
            }
        }
        PostPresent();
    } catch (...) {
    }
}

// Renders, without holding the lock, the items that the next step or paint will show: those in
// view and the one about to enter. Owner-drawn items are painted by their handler, which runs
// with the lock held.
void TTickerMarquee::RenderAhead()
{
    for (int round = 0; round < 3; ++round) {
        std::vector<TRenderJob> jobs;
        TMarqueeLook look;
        {
            std::lock_guard lock(CS);
            const int n = fItems->Count();
            if (n == 0)
                return;
            look = fLook;
            std::vector<int> wanted;
            if (fRecalcPending) {
                // The range is rebuilt once the items are rendered: all of them may be in view.
                for (int i = 0; i < n; ++i)
                    wanted.push_back(i);
            } else if (fVisibleCount == 0) {
                wanted = {0, 1 % n};
            } else {
                int i = std::clamp(fNewestIndex, 0, n - 1);
                wanted.push_back((i + 1) % n);
                for (quint32 k = 0; k < std::min<quint32>(fVisibleCount, quint32(n)); ++k) {
                    wanted.push_back(i);
                    i = (i == 0 ? n : i) - 1;
                }
            }
            std::sort(wanted.begin(), wanted.end());
            wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
            for (const int index : wanted) {
                TMarqueeItem *item = fItems->fItems[size_t(index)].get();
                if (item->fPrepared)
                    continue;
                if (item->fStyle == msOwnerDraw)
                    item->Prepare();
                else
                    jobs.push_back({item->fSerial, item->fGeneration, item->fText, item->fStyle, item->fAlignment, {}});
            }
        }
        if (jobs.empty()) {
            std::lock_guard lock(CS);
            if (fRecalcPending)
                RecalcVisible();
            return;
        }
        for (TRenderJob &job : jobs)
            job.Result = job.Style == msHTML ? RenderHTML(job.Text, look, this, false) : RenderText(job.Text, job.Alignment, look);
        std::lock_guard lock(CS);
        for (TRenderJob &job : jobs) {
            TMarqueeItem *item = fItems->FindSerial(job.Serial);
            if (item && !item->fPrepared && item->fGeneration == job.Generation)
                item->Install(job.Result);
        }
        if (fRecalcPending)
            RecalcVisible();
    }
}

// Rebuilds a range that still waits for the newest item's rendering (lock held). Normally
// RenderAhead has done it; this renders the newest item here only when it changed again
// meanwhile.
void TTickerMarquee::SettleVisible()
{
    if (!fRecalcPending)
        return;
    const int n = fItems->Count();
    if (n > 0)
        fItems->fItems[size_t(std::clamp(fNewestIndex, 0, n - 1))]->GetLength();
    RecalcVisible();
}

// --- one step ------------------------------------------------------------------------------

void TTickerMarquee::Tick()
{
    bool wrapped = false;
    {
        std::lock_guard lock(CS);
        const int n = fItems->Count();
        if (TimerID == 0 || n == 0)
            return;
        TimerID = 0;
        SettleVisible();
        const QSize client = fClientSize;
        const bool vertical = fOrientation == moVertical;
        const int extent = Extent();
        const auto item = [this, n](int Index) { return fItems->fItems[size_t(std::clamp(Index, 0, n - 1))].get(); };

        if (fVisibleCount == 0) {
            fOldestIndex = fNewestIndex = fOldestOffset = fNewestOffset = 0;
            ++LoopsStarted;
            fVisibleCount = 1;
        }
        fOldestOffset += fStep;
        fNewestOffset += fStep;

        // The oldest item leaves once it has wholly gone.
        int length = item(fOldestIndex)->GetLength();
        if (fOldestOffset >= extent + length) {
            fOldestOffset -= length;
            --fVisibleCount;
            ++fOldestIndex;
            if (fOldestIndex >= n) {
                fOldestIndex = 0;
                wrapped = true;
                ++LoopsEnded;
                if (fNumLoops != 0 && LoopsEnded >= fNumLoops) {
                    fActive = false;
                    LoopsStarted = 0;
                    LoopsEnded = 0;
                }
                fOldestOffset -= GapBetweenLoops;
            } else {
                fOldestOffset -= GapBetweenItems;
            }
        }

        // The next item enters once the newest one and its gap are in.
        if (fActive) {
            const int gap = fNewestIndex == n - 1 ? GapBetweenLoops : GapBetweenItems;
            length = item(fNewestIndex)->GetLength();
            if (fNewestOffset >= length + gap
                && (fNumLoops == 0 || LoopsStarted < fNumLoops || fNewestIndex < n - 1)) {
                fNewestOffset -= length;
                fNewestOffset -= gap;
                if (++fNewestIndex == n) {
                    fNewestIndex = 0;
                    ++LoopsStarted;
                }
                ++fVisibleCount;
            }
        }

        // Move the picture and paint the strip it uncovered; the whole line when it awaits
        // painting anyway.
        if (fWindowCreated && !client.isEmpty()) {
            std::lock_guard frame(fFrameMutex);
            QRect r(QPoint(0, 0), client);
            const bool reverse = !vertical && fLook.RightToLeft;
            if (fRepaintPending || !fRing.Fits(client, vertical, reverse) || fStep >= extent) {
                fRing.Reset(client, vertical, reverse);
                fRepaintPending = false;
            } else {
                r = fRing.Advance(fStep);
            }
            PaintRing(r);
        }
        if (fActive)
            StartTimer();
    }
    if (fMouseInside)
        PostCursorCheck();
    if (wrapped)
        QMetaObject::invokeMethod(this, [this] { DoWrap(); }, Qt::QueuedConnection);
    PostPresent();
}

// Visits the appearances of the items from the newest backwards, where painting places them.
// Visitor(item, x, y) answers true to stop.
template <class Visit>
void TTickerMarquee::WalkAppearances(const QRect &R, bool StopAtEdges, bool Prepare, Visit &&Visitor)
{
    const int n = fItems->Count();
    if (n == 0 || fVisibleCount == 0)
        return;
    const int width = fClientSize.width(), height = fClientSize.height();
    const bool vertical = fOrientation == moVertical;
    const auto sizeOf = [Prepare](TMarqueeItem *Item) {
        if (Prepare && !Item->fPrepared)
            Item->Prepare();
        return Item->fSize;
    };
    const auto cross = [vertical, width, height](TMarqueeItem *Item, const QSize &Size) {
        const int control = vertical ? width : height;
        const int own = vertical ? Size.width() : Size.height();
        switch (Item->fAlignment) {
        case maLeftOrTop:
            return 0;
        case maRightOrBottom:
            return control - own;
        case maCenter:
            break;
        }
        return (control - own) / 2;
    };
    int index = std::clamp(fNewestIndex, 0, n - 1);
    TMarqueeItem *item = fItems->fItems[size_t(index)].get();
    // The gap between the item at index and the one before it; steps index back.
    const auto stepBack = [this, &index, n]() {
        if (index == 0) {
            index = n - 1;
            return GapBetweenLoops;
        }
        --index;
        return GapBetweenItems;
    };

    if (vertical) {
        int y = height - fNewestOffset;
        for (quint32 k = 0;; ++k) {
            const QSize size = sizeOf(item);
            if (Visitor(item, cross(item, size), y) || k + 1 >= fVisibleCount)
                return;
            y -= stepBack();
            if (StopAtEdges && y < R.top())
                return;
            item = fItems->fItems[size_t(index)].get();
            y -= sizeOf(item).height();
        }
    } else if (fLook.RightToLeft) {
        int x = fNewestOffset - sizeOf(item).width();
        for (quint32 k = 0;; ++k) {
            const QSize size = sizeOf(item);
            if (Visitor(item, x, cross(item, size)) || k + 1 >= fVisibleCount)
                return;
            x += size.width();
            x += stepBack();
            if (StopAtEdges && x > R.left() + R.width())
                return;
            item = fItems->fItems[size_t(index)].get();
        }
    } else {
        int x = width - fNewestOffset;
        for (quint32 k = 0;; ++k) {
            const QSize size = sizeOf(item);
            if (Visitor(item, x, cross(item, size)) || k + 1 >= fVisibleCount)
                return;
            x -= stepBack();
            if (StopAtEdges && x < R.left())
                return;
            item = fItems->fItems[size_t(index)].get();
            x -= sizeOf(item).width();
        }
    }
}

void TTickerMarquee::PaintItems(QPainter &Target, const QRect &R)
{
    std::lock_guard lock(CS);
    Target.fillRect(R, fLook.Color);
    if (fVisibleCount == 0)
        return;
    Target.save();
    Target.setClipRect(R);
    WalkAppearances(R, true, true, [&Target](TMarqueeItem *Item, int X, int Y) {
        Item->Draw(Target, X, Y);
        return false;
    });
    Target.restore();
}

bool TTickerMarquee::LinkAtPoint(const QPoint &P, QString &Link)
{
    std::lock_guard lock(CS);
    Link.clear();
    bool found = false;
    // Called on the user-interface thread: an item that is not rendered yet has no links and
    // is not rendered here.
    WalkAppearances(QRect(), false, false, [&](TMarqueeItem *Item, int X, int Y) {
        QString link;
        if (Item->GetLinkAt(P.x() - X, P.y() - Y, link)) {
            Link = link;
            found = true;
        }
        return found;
    });
    return found;
}

// Rebuilds the visible range after the extent, the gaps or the look of an item in view changed.
// The newest item stays where it is; the walk goes back to older appearances while they reach
// into view, no further than the first loop of the run, and stops at an item that is not
// rendered (it never renders). When the newest item itself awaits its rendering (a change of
// font, colour or direction unprepares every item), the range is kept as it is until the
// marquee's thread has rendered the items and rebuilds it then: the line goes on with the same
// item instead of jumping back to an older one.
void TTickerMarquee::RecalcVisible()
{
    std::lock_guard lock(CS);
    fRecalcPending = false;
    if (fVisibleCount == 0)
        return;
    const int n = fItems->Count();
    if (n == 0) {
        fVisibleCount = 0;
        return;
    }
    fNewestIndex = std::min(fNewestIndex, n - 1);
    fOldestIndex = std::clamp(fOldestIndex, 0, n - 1);
    if (!fItems->fItems[size_t(fNewestIndex)]->fPrepared) {
        fRecalcPending = true; // settled by the next step or paint, which its callers ask for
        return;
    }
    fVisibleCount = 0;

    const bool vertical = fOrientation == moVertical;
    const auto length = [vertical](const TMarqueeItem *Item) {
        return qint64(vertical ? Item->fSize.height() : Item->fSize.width());
    };
    const qint64 extent = Extent();
    int index = fNewestIndex;
    qint64 offset = fNewestOffset;
    quint32 loop = std::max<quint32>(LoopsStarted, 1);
    quint32 count = 0, oldestLoop = loop;
    constexpr quint32 Limit = 1000000;
    for (;;) {
        const TMarqueeItem *item = fItems->fItems[size_t(index)].get();
        if (count > 0 && offset >= extent + length(item))
            break; // wholly gone, and every older one too
        ++count;
        fOldestIndex = index;
        fOldestOffset = qint32(std::clamp<qint64>(offset, INT_MIN, INT_MAX));
        oldestLoop = loop;
        if (count >= Limit)
            break;
        qint64 gap;
        if (index == 0) {
            if (loop <= 1)
                break;
            --loop;
            index = n - 1;
            gap = GapBetweenLoops;
        } else {
            --index;
            gap = GapBetweenItems;
        }
        const TMarqueeItem *older = fItems->fItems[size_t(index)].get();
        if (!older->fPrepared)
            break;
        offset += gap + length(older);
    }
    fVisibleCount = count;
    LoopsEnded = oldestLoop - 1;
}

void TTickerMarquee::ItemChanged(TMarqueeItem *Item)
{
    std::lock_guard lock(CS);
    if (!Item) {
        if (fVisibleCount > 0) {
            RecalcVisible();
            Invalidate();
        }
        UpdateTimer();
    } else if (Item->Showing()) {
        RecalcVisible();
        Invalidate();
    }
}

void TTickerMarquee::Reset()
{
    std::lock_guard lock(CS);
    fRecalcPending = false;
    fVisibleCount = 0;
    LoopsStarted = 0;
    LoopsEnded = 0;
    Invalidate();
}

void TTickerMarquee::Invalidate()
{
    {
        std::lock_guard lock(CS);
        if (!fWindowCreated)
            return;
        fRepaintPending = true;
    }
    RequestRepaint();
    if (fMouseInside)
        PostCursorCheck();
}

// --- the user-interface thread ---------------------------------------------------------------

void TTickerMarquee::PostPresent()
{
    if (!fPresentPosted.exchange(true))
        QMetaObject::invokeMethod(this, [this] { Present(); }, Qt::QueuedConnection);
}

// Brings what the widget shows up to the marquee's picture: after steps, by scrolling what is
// shown (the window system moves those pixels) and painting the uncovered strip; after a
// painting of the whole line, by painting all of it.
void TTickerMarquee::Present()
{
    fPresentPosted = false;
    int dx = 0, dy = 0;
    {
        std::lock_guard frame(fFrameMutex);
        if (!fShownValid || fRing.Image.isNull() || fRing.Generation != fShownGeneration) {
            update();
            return;
        }
        const qint64 moved = fRing.Travel - fShownTravel;
        if (moved == 0)
            return;
        if (moved < 0 || moved >= fRing.Extent()) {
            update();
            return;
        }
        fShownTravel = fRing.Travel;
        (fRing.Vertical ? dy : dx) = fRing.Reverse ? int(moved) : -int(moved);
    }
    scroll(dx, dy);
}

void TTickerMarquee::PostCursorCheck()
{
    if (!fCursorPosted.exchange(true))
        QMetaObject::invokeMethod(this, [this] { CheckCursor(); }, Qt::QueuedConnection);
}

void TTickerMarquee::CheckCursor()
{
    fCursorPosted = false;
    if (!fMouseInside || !isEnabled())
        return;
    QString link;
    const bool found = LinkAtPoint(fMousePos, link);
    fActiveLink = found ? link : QString();
    if (found)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

// Paints from the marquee's picture as the widget shows it; a painting of the whole widget, or
// a part that the picture no longer holds as shown, shows the newest picture instead (and then
// all of the widget is painted with it).
void TTickerMarquee::paintEvent(QPaintEvent *Event)
{
    QPainter p(this);
    QRegion rest(Event->region());
    bool again = false;
    {
        std::lock_guard frame(fFrameMutex);
        if (fRing.Image.isNull()) {
            fShownValid = false;
        } else {
            const QRect area = Event->region().boundingRect();
            if (!fShownValid || fShownGeneration != fRing.Generation || area.contains(rect())
                || !fRing.Holds(fShownTravel, area)) {
                again = !area.contains(rect());
                fShownValid = true;
                fShownGeneration = fRing.Generation;
                fShownTravel = fRing.Travel;
            }
            const QRect window = fRing.Window(fShownTravel);
            const QRect shown = area.intersected(QRect(QPoint(0, 0), window.size()));
            p.drawImage(shown.topLeft(), fRing.Image, shown.translated(window.topLeft()));
            rest -= QRegion(QRect(QPoint(0, 0), window.size()));
        }
    }
    for (const QRect &r : rest)
        p.fillRect(r, Color());
    if (again)
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

void TTickerMarquee::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    std::lock_guard lock(CS);
    fClientSize = size();
    fLook.ClientWidth = fClientSize.width();
    if (fOrientation == moVertical)
        fItems->UnprepareAll(); // the wrapping width changed
    UpdateGaps();
    RecalcVisible();
    Invalidate();
}

void TTickerMarquee::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    std::lock_guard lock(CS);
    if (!fWindowCreated) {
        fWindowCreated = true;
        UpdateTimer();
    }
    Invalidate();
}

void TTickerMarquee::changeEvent(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange: {
        std::lock_guard lock(CS);
        fItems->UnprepareAll();
        UpdateLook();
        RecalcVisible();
        Invalidate();
        break;
    }
    default:
        break;
    }
    QWidget::changeEvent(Event);
}

void TTickerMarquee::enterEvent(QEnterEvent *Event)
{
    fMouseInside = true;
    fMousePos = Event->position().toPoint();
    DoMouseEnter();
    CheckCursor();
}

void TTickerMarquee::leaveEvent(QEvent *)
{
    fMouseInside = false;
    fActiveLink.clear();
    unsetCursor();
    DoMouseLeave();
}

void TTickerMarquee::mouseMoveEvent(QMouseEvent *Event)
{
    fMouseInside = true;
    fMousePos = Event->position().toPoint();
    CheckCursor();
    QWidget::mouseMoveEvent(Event);
}

void TTickerMarquee::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        fPressed = true;
    QWidget::mousePressEvent(Event);
}

void TTickerMarquee::mouseReleaseEvent(QMouseEvent *Event)
{
    const bool click = fPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton)
        fPressed = false;
    QWidget::mouseReleaseEvent(Event);
    if (click) {
        fMouseInside = true;
        fMousePos = Event->position().toPoint();
        CheckCursor();
        Click();
    }
}

void TTickerMarquee::Click()
{
    if (fOnClick)
        fOnClick(this);
    if (!fActiveLink.isEmpty())
        DoLink(fActiveLink);
}

void TTickerMarquee::DoMouseEnter()
{
    if (fOnMouseEnter)
        fOnMouseEnter(this);
}

void TTickerMarquee::DoMouseLeave()
{
    if (fOnMouseLeave)
        fOnMouseLeave(this);
}

void TTickerMarquee::DoWrap()
{
    if (fOnWrap)
        fOnWrap(this);
}

// A "%" that does not start an escape ("%" and two hexadecimal digits) as the escape "%25"; the
// escapes stay as they are. (QUrl's tolerant reading would encode every "%" once a single lone
// one appears, and so break the escapes beside it.)
static QString EncodeLonePercents(const QString &Link)
{
    const auto isHex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    QString out;
    out.reserve(Link.size());
    for (qsizetype i = 0; i < Link.size(); ++i) {
        out += Link[i];
        if (Link[i] == u'%' && !(i + 2 < Link.size() && isHex(Link[i + 1]) && isHex(Link[i + 2])))
            out += QStringLiteral("25");
    }
    return out;
}

void TTickerMarquee::DoLink(const QString &Link)
{
    if (fOnLink) {
        fOnLink(this, Link);
        return;
    }
    if (Link.isEmpty())
        return;
    // Links come from server text, often typed by hand: an unencoded blank or a lone "%" is read
    // as meant (and sent encoded), but only web and mail addresses are opened.
    const QUrl url(EncodeLonePercents(Link.trimmed()), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"mailto"))
        return;
    try {
        UrlOpener().OpenUrl(url); // a failure to open is ignored
    } catch (...) {
    }
}

void TTickerMarquee::DoImage(const QString &URI, QImage &Image)
{
    {
        std::lock_guard lock(CS);
        if (fOnImage) {
            fOnImage(this, URI, Image);
            return;
        }
    }
    LoadPictureFile(URI, Image);
}

void TTickerMarquee::DoDrawItem(TMarqueeItem *Item, QImage &Bitmap)
{
    std::lock_guard lock(CS);
    if (fOnDrawItem)
        fOnDrawItem(this, Item, Bitmap);
}
