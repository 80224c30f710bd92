#pragma once
// Tabs with count badges. A tab caption of the form count "=" title ("5=Sepet") is drawn as the
// title with a red "(5)" in the tab's top right corner; a count of 0 or less shows the title only;
// a caption without "=" ("Stok Listesi") is drawn as it stands. Left and right tabs show the title
// rotated and never a count. The raw caption is never drawn.
//
// TTabBadgeWidget is the page control whose tab bar draws this way; the windows set their tab
// captions with setTabText("5=Sepet").
#include <QTabBar>
#include <QTabWidget>
#include <cstdint>

// A parsed tab caption.
struct TSonuc {
    int32_t sayi = 0;   // the count; 0 without "=" and when the text before "=" is not a whole number
    QString baslik;     // the title: at most 100 characters after the first "=", else the whole caption
};

// Splits a caption at its first "="; later "=" belong to the title. A count that is not a whole
// number or does not fit 32 bits counts as 0.
TSonuc ParseTabCaption(const QString &caption);

class TTabBadgeBar : public QTabBar {
    Q_OBJECT
public:
    explicit TTabBadgeBar(QWidget *parent = nullptr);

    // A fixed size for every tab (width x height as seen on a top tab); an invalid size lets each
    // tab take the room its title and count need.
    void SetTabSize(const QSize &size);
    QSize TabSize() const { return FTabSize; }
    // The tab under the mouse, -1 when none.
    int HotTab() const { return FHot; }

protected:
    void paintEvent(QPaintEvent *e) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void DrawTab(QPainter &p, int index);
    bool Vertical() const;

    QSize FTabSize;
    int FHot = -1;
};

class TTabBadgeWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TTabBadgeWidget(QWidget *parent = nullptr);
    TTabBadgeBar *BadgeBar() const { return FBar; }

private:
    TTabBadgeBar *FBar;
};
