#pragma once
// The scrolling marquee: a line that moves its items (plain text, HTML or owner-drawn pictures)
// through its area, horizontally or vertically, with links that open on a click.
//
// Threads. Each marquee has a thread of its own that runs the steps: it moves the picture of
// the line by Step pixels every Interval milliseconds and paints the uncovered strip into an
// off-screen picture under the marquee's lock; the widget presents that picture on the
// user-interface thread. The steps keep a fixed beat (each is due one interval after the one
// before it was due): a late step does not push the later ones back, and when the thread could
// not run at all for longer than an interval, the steps whose time has wholly passed are left
// out instead of being run one after another. Items are rendered into QImages on the marquee's
// thread, outside the lock, so neither rendering nor a DUR pause ever holds up the
// user-interface thread.
//
// Contract for handlers: OnDrawItem and OnImage run on the marquee's own thread with its lock
// held. They receive a QImage to fill, must not touch widgets or QPixmap, and must never wait
// for the user-interface thread (which may be waiting for the lock). Every other event
// (OnWrap, OnLink, OnClick, OnMouseEnter, OnMouseLeave) runs on the user-interface thread.
#include "MiniHTML.h"

#include <QImage>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TTickerMarquee;
class TMarqueeCollection;

enum TMarqueeStyle { msText = 0, msHTML = 1, msOwnerDraw = 2 };
using TMarqueeTextStyle = TMarqueeStyle; // msText or msHTML
enum TMarqueeAlignment { maCenter = 0, maLeftOrTop = 1, maRightOrBottom = 2 };
enum TMarqueeOrientation { moHorizontal = 0, moVertical = 1 };

// What rendering an item takes from its marquee; copied under the lock.
struct TMarqueeLook {
    QFont Font;
    QColor FontColor;
    QColor Color;
    QPalette Palette;
    bool Vertical = false;
    int ClientWidth = 0;
    bool RightToLeft = false;
};

// One rendering of an item.
struct TMarqueeRendering {
    QImage Bitmap;
    QSize Size;
    std::unique_ptr<TMiniLinks> Links;
};

class TMarqueeItem {
public:
    ~TMarqueeItem();
    TMarqueeItem(const TMarqueeItem &) = delete;
    TMarqueeItem &operator=(const TMarqueeItem &) = delete;

    // Copies the text and the style (not the alignment nor the tag).
    void Assign(const TMarqueeItem &Source);
    QString GetDisplayName() const;

    TMarqueeAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TMarqueeAlignment Value);
    TMarqueeStyle Style() const { return fStyle; }
    void SetStyle(TMarqueeStyle Value);
    QString Text() const { return fText; }
    void SetText(const QString &Value);
    qint32 Tag() const { return fTag; }
    void SetTag(qint32 Value) { fTag = Value; }

    TTickerMarquee *Marquee() const;
    TMarqueeCollection *Collection() const { return fCollection; }
    int Index() const;
    bool Showing() const;

    // The calls below expect the marquee's lock to be held by the caller.
    bool Prepared() const { return fPrepared; }
    void Unprepare();
    void Prepare();
    // Copies the rendering to Target with its top left corner at (X, Y); renders first when needed.
    void Draw(QPainter &Target, int X, int Y);
    bool GetLinkAt(int X, int Y, QString &Link) const;
    int GetLength();
    int GetWidth();
    int GetHeight();
    QSize Size() const { return fSize; }
    const QImage &Bitmap() const { return fBitmap; }
    const TMiniLinks *Links() const { return fLinks.get(); }

private:
    friend class TMarqueeCollection;
    friend class TTickerMarquee;
    explicit TMarqueeItem(TMarqueeCollection *Collection);
    void Changed();
    void Install(TMarqueeRendering &Rendering);
    void PrepareText();
    void PrepareHTML();
    void PrepareOwnerDraw();

    TMarqueeCollection *fCollection;
    QString fText;
    TMarqueeAlignment fAlignment = maCenter;
    TMarqueeStyle fStyle = msText;
    bool fPrepared = false;
    QImage fBitmap;
    std::unique_ptr<TMiniLinks> fLinks;
    QSize fSize{0, 0};
    qint32 fTag = 0;
    quint64 fSerial;         // identifies the item while it renders without the lock
    quint64 fGeneration = 0; // grows with every change that makes a rendering stale
};

class TMarqueeCollection {
public:
    explicit TMarqueeCollection(TTickerMarquee *AOwner);
    ~TMarqueeCollection();
    TMarqueeCollection(const TMarqueeCollection &) = delete;
    TMarqueeCollection &operator=(const TMarqueeCollection &) = delete;

    TTickerMarquee *Marquee() const { return fOwner; }
    int Count() const { return int(fItems.size()); }
    // The item at Index; std::out_of_range outside 0..Count-1.
    TMarqueeItem *GetItems(int Index) const;
    TMarqueeItem *operator[](int Index) const { return GetItems(Index); }
    int IndexOf(const TMarqueeItem *Item) const;

    TMarqueeItem *Add();
    TMarqueeItem *Insert(int Index);
    void Delete(int Index);
    void Clear();
    void Assign(const TMarqueeCollection &Source);

    // BeginUpdate takes the marquee lock and EndUpdate releases it; the outermost EndUpdate
    // reports a change of all items.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return fUpdateCount; }
    void Update(TMarqueeItem *Item);
    void UnprepareAll();

    // One item per line, the line being the item's text.
    void LoadFromStrings(const QStringList &Strings, TMarqueeTextStyle TextStyle);
    void SaveToStrings(QStringList &Strings) const;

private:
    friend class TMarqueeItem;
    friend class TTickerMarquee;
    void Changed(TMarqueeItem *Item);
    TMarqueeItem *FindSerial(quint64 Serial) const;

    TTickerMarquee *fOwner;
    std::vector<std::unique_ptr<TMarqueeItem>> fItems;
    int fUpdateCount = 0;
    bool fDestroying = false;
};

class TTickerMarquee : public QWidget {
    Q_OBJECT
public:
    using TMarqueeDrawItemEvent = std::function<void(TTickerMarquee *Sender, TMarqueeItem *Item, QImage &Bitmap)>;
    using TMarqueeImageEvent = std::function<void(TTickerMarquee *Sender, const QString &URI, QImage &Image)>;
    using TMarqueeLinkEvent = std::function<void(TTickerMarquee *Sender, const QString &Link)>;
    using TMarqueeNotifyEvent = std::function<void(TTickerMarquee *Sender)>;

    // Thread: the steps run on the marquee's own thread in real time. Manual: no thread; time
    // stands still until AdvanceClock moves it, and the steps that fall due run in that call.
    enum class TDrive { Thread, Manual };

    static constexpr quint32 MinInterval = 1;
    static constexpr quint32 MaxInterval = 1000000;

    explicit TTickerMarquee(QWidget *Parent = nullptr, TDrive Drive = TDrive::Thread);
    ~TTickerMarquee() override;
    // Stops the marquee for good and waits for its thread, which ends its current step soon
    // (a DUR pause is cut short). The destructor does it; a subclass that overrides one of the
    // Do... operations calls it first in its own destructor.
    void Shutdown();

    void Lock() const { CS.lock(); }
    void Unlock() const { CS.unlock(); }
    bool TryLock() const { return CS.try_lock(); }
    // Ends the current run: the next step starts again with the first item at the entering edge.
    void Reset();
    // Asks for the whole line to be painted again and the link under the mouse to be checked.
    virtual void Invalidate();

    bool Active() const;
    void SetActive(bool Value);
    quint32 Interval() const { return fInterval; }
    void SetInterval(quint32 Value);
    quint32 Resolution() const { return fResolution; }
    TMarqueeCollection *Items() const { return fItems.get(); }
    void SetItems(const TMarqueeCollection &Value);
    quint32 NumLoops() const { return fNumLoops; }
    void SetNumLoops(quint32 Value) { fNumLoops = Value; }
    int LoopSpacing() const { return fLoopSpacing; }
    void SetLoopSpacing(int Value);
    int Spacing() const { return fSpacing; }
    void SetSpacing(int Value);
    TMarqueeOrientation Orientation() const { return fOrientation; }
    void SetOrientation(TMarqueeOrientation Value);
    quint8 Step() const { return fStep; }
    void SetStep(quint8 Value);
    // The background of the line (the palette's window colour); the text takes the palette's
    // window text colour and the widget's font.
    QColor Color() const;
    void SetColor(const QColor &Value);

    quint32 LoopCount() const;
    quint32 VisibleCount() const;

    void SetOnDrawItem(TMarqueeDrawItemEvent Value);
    void SetOnImage(TMarqueeImageEvent Value);
    void SetOnLink(TMarqueeLinkEvent Value) { fOnLink = std::move(Value); }
    void SetOnWrap(TMarqueeNotifyEvent Value) { fOnWrap = std::move(Value); }
    void SetOnClick(TMarqueeNotifyEvent Value) { fOnClick = std::move(Value); }
    void SetOnMouseEnter(TMarqueeNotifyEvent Value) { fOnMouseEnter = std::move(Value); }
    void SetOnMouseLeave(TMarqueeNotifyEvent Value) { fOnMouseLeave = std::move(Value); }

    // The link under the mouse as found by the last check; empty when none.
    QString ActiveLink() const { return fActiveLink; }
    // A copy of the picture of the line as the widget presents it.
    QImage Frame() const;

    // --- Diagnostics and tests -------------------------------------------------------------
    bool TimerArmed() const;
    // Manual drive: moves the clock on and runs every step and repaint that falls due.
    void AdvanceClock(quint32 Milliseconds);
    // Called on the marquee's thread after each step: when the step was due and when it started,
    // in microseconds on the marquee's clock, and how many steps due before it were left out.
    using TStepProbe = std::function<void(qint64 DueMicroseconds, qint64 StartedMicroseconds, quint32 Skipped)>;
    void SetStepProbe(TStepProbe Value);
    qint32 OldestIndex() const;
    qint32 NewestIndex() const;
    qint32 NewestOffset() const;
    qint32 OldestOffset() const;
    TMarqueeLook Look() const;

    // --- Used by the items, the collection and the marquee's thread (lock held or taken) --------
    void Tick();
    void PaintItems(QPainter &Target, const QRect &R);
    bool LinkAtPoint(const QPoint &P, QString &Link);
    void RecalcVisible();
    virtual void ItemChanged(TMarqueeItem *Item);
    void StartTimer();
    void StopTimer();
    void UpdateTimer();
    virtual void Click();
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void DoWrap();
    // Without an OnLink handler, opens http, https and mailto links through the program's URL
    // opener (uiservices.h); other links are ignored.
    virtual void DoLink(const QString &Link);
    virtual void DoImage(const QString &URI, QImage &Image);
    virtual void DoDrawItem(TMarqueeItem *Item, QImage &Bitmap);
    TMiniPause &Pause() { return fPause; }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    friend class TMarqueeItem;
    friend class TMarqueeCollection;
    struct TRenderJob;

    int Extent() const;
    int CrossSize() const;
    void UpdateGaps();
    void UpdateLook();
    void CheckCursor();
    void PostCursorCheck();
    void PostPresent();
    void Present();
    void RequestRepaint();
    qint64 NowMicroseconds() const;
    void ThreadMain();
    void RunStep(qint64 Due, qint64 Started, quint32 Skipped);
    void RunRepaint();
    void RenderAhead();
    void SettleVisible();
    template <class Visit> void WalkAppearances(const QRect &R, bool StopAtEdges, bool Prepare, Visit &&Visitor);

    // Guarded by CS.
    mutable std::recursive_mutex CS;
    std::unique_ptr<TMarqueeCollection> fItems;
    bool fActive = false;
    std::atomic<quint32> fInterval{10};
    std::atomic<quint32> fResolution{1};
    quint8 fStep = 1;
    int fSpacing = 100;
    int fLoopSpacing = 100;
    std::atomic<quint32> fNumLoops{0};
    TMarqueeOrientation fOrientation = moHorizontal;
    quint32 fVisibleCount = 0;
    quint32 TimerID = 0;
    quint32 fLastTimerID = 0;
    qint32 fOldestIndex = 0;
    qint32 fNewestIndex = 0;
    qint32 fNewestOffset = 0;
    qint32 fOldestOffset = 0;
    quint32 LoopsStarted = 0;
    quint32 LoopsEnded = 0;
    qint32 GapBetweenItems = 0;
    qint32 GapBetweenLoops = 0;
    QSize fClientSize;
    TMarqueeLook fLook;
    bool fWindowCreated = false;
    bool fRepaintPending = false; // the whole line awaits painting
    bool fRecalcPending = false;  // the newest item awaits its rendering before the range is rebuilt
    TMarqueeDrawItemEvent fOnDrawItem;
    TMarqueeImageEvent fOnImage;
    TStepProbe fStepProbe;
    qint64 fStepDue; // the due time of the step under way; the next one is due an interval later

    // The picture of the line, kept twice over along the scrolling axis: the line's picture is
    // the window of one extent that starts at Start, so a step moves the window instead of the
    // pixels and paints only the strip it uncovers (into both copies of those pixels).
    struct TScrollRing {
        QImage Image;
        QSize Client;
        bool Vertical = false;
        bool Reverse = false; // the picture moves to the right (right to left reading)
        int Start = 0;
        quint64 Generation = 0; // grows with every painting of the whole line
        qint64 Travel = 0;      // pixels moved since then
        int Extent() const { return Vertical ? Client.height() : Client.width(); }
        bool Fits(const QSize &Size, bool AVertical, bool AReverse) const;
        void Reset(const QSize &Size, bool AVertical, bool AReverse);
        void Clear();
        // Moves the window by Pixels; answers the uncovered strip in the line's coordinates.
        QRect Advance(int Pixels);
        // The window of the picture as it stood when Travel was At; whether the ring still
        // holds the part R of that picture (the ring keeps the newest extent of pixels).
        QRect Window(qint64 At) const;
        QRect Window() const { return Window(Travel); }
        bool Holds(qint64 At, const QRect &R) const;
        // Copies the pixels of R (in the line's coordinates) to their second copy.
        void Mirror(const QRect &R);
    };
    void PaintRing(const QRect &R);

    // The presented picture, guarded by fFrameMutex (taken after CS, or alone).
    mutable std::mutex fFrameMutex;
    TScrollRing fRing;

    // The marquee's thread and its clock, guarded by fWakeMutex (taken after CS, or alone).
    const TDrive fDrive;
    std::mutex fWakeMutex;
    std::condition_variable fWake;
    qint64 fDue;                   // microseconds on the marquee's clock; none when armed nothing
    bool fRepaintRequested = false;
    bool fQuit = false;
    std::atomic<qint64> fManualNow{0};
    std::thread fThread;
    TMiniPause fPause;

    std::atomic<bool> fPresentPosted{false};
    // What the widget shows (guarded by fFrameMutex, written on the user-interface thread).
    bool fShownValid = false;
    quint64 fShownGeneration = 0;
    qint64 fShownTravel = 0;
    std::atomic<bool> fCursorPosted{false};
    std::atomic<bool> fMouseInside{false};

    // User-interface thread only.
    QString fActiveLink;
    QPoint fMousePos;
    bool fPressed = false;
    TMarqueeLinkEvent fOnLink;
    TMarqueeNotifyEvent fOnWrap, fOnClick, fOnMouseEnter, fOnMouseLeave;
};
