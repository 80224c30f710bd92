// Tab captions "count=title": parsed, and drawn as the title with a red "(count)" on top and bottom
// tabs when the count is above 0; the raw caption is never drawn.
#include "tabbadgestyle.h"

#include <QApplication>
#include <QtTest>

// Registers the enum with the meta-type system so it can serve as a test data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(QTabWidget::TabPosition)

namespace {
// Pure red (255,0,0) counts as red. Title text is counted as dark only when all three channels are
// below 110.
bool IsRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }
bool IsDark(QRgb c) { return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110; }

// Bounding box of the pixels inside `area` that match.
template <class Pred>
QRect Find(const QImage &img, const QRect &area, Pred pred)
{
    // Starts as a null QRect and grows with each match. With no match it stays invalid, which the
    // tests read as "nothing of that kind drawn".
    QRect box;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pred(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Builds, sizes and shows the tab widget and waits until it is exposed, so that grabbing renders
// real pixels. The default tabSize is an invalid QSize.
struct TTabs {
    TTabBadgeWidget widget;
    explicit TTabs(const QStringList &captions, QTabWidget::TabPosition pos = QTabWidget::North, QSize tabSize = {})
    {
        widget.setTabPosition(pos);
        widget.BadgeBar()->SetTabSize(tabSize);
        for (const QString &c : captions)
            widget.addTab(new QWidget, c);
        widget.resize(700, 400);
        widget.show();
        // Only a warning: the test goes on and its pixel checks decide.
        if (!QTest::qWaitForWindowExposed(&widget))
            qWarning("tab widget not exposed");
    }
    // Converts to RGB32 so that pixel() lookups and == comparisons always see one format.
    QImage Grab() const { return widget.BadgeBar()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect Tab(int i) const { return widget.BadgeBar()->tabRect(i); }
};
}  // namespace

class TestTabBadge : public QObject {
    Q_OBJECT

private slots:
    // Rules: the count comes before the first '=' and the rest is the title. Without '=', the
    // whole caption is the title and the count is 0. A count that is not a number or overflows int
    // becomes 0. A title after '=' is cut to 100 characters.
    void parseTabCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("sayi");
        QTest::addColumn<QString>("baslik");
        QTest::newRow("count and title") << "5=Sepet" << 5 << "Sepet";
        QTest::newRow("second = belongs to the title") << "5=a=b" << 5 << "a=b";
        QTest::newRow("empty title") << "12=" << 12 << "";
        QTest::newRow("negative count") << "-3=x" << -3 << "x";
        QTest::newRow("zero") << "0=Duyurular" << 0 << "Duyurular";
        QTest::newRow("empty count") << "=x" << 0 << "x";
        QTest::newRow("no =") << "x" << 0 << "x";
        QTest::newRow("design-time caption") << "Stok Listesi" << 0 << "Stok Listesi";
        QTest::newRow("not a number") << "beş=Sepet" << 0 << "Sepet";
        // 2147483648 is one past the int maximum, so the count becomes 0; the maximum itself, on
        // the next row, is kept.
        QTest::newRow("overflow") << "2147483648=Sepet" << 0 << "Sepet";
        QTest::newRow("largest") << "2147483647=Sepet" << 2147483647 << "Sepet";
        QTest::newRow("150 characters after =") << "7=" + QString(150, 'a') << 7 << QString(100, 'a');
        QTest::newRow("150 characters without =") << QString(150, 'b') << 0 << QString(150, 'b');
        QTest::newRow("empty") << "" << 0 << "";
    }
    void parseTabCaption()
    {
        QFETCH(QString, caption);
        QFETCH(int, sayi);
        QFETCH(QString, baslik);
        const TSonuc r = ParseTabCaption(caption);
        QCOMPARE(r.sayi, sayi);
        QCOMPARE(r.baslik, baslik);
    }

    // Red pixels inside the tab only when the count is above 0 and the tabs are on top or bottom;
    // the same for the selected tab (0) and another one (1).
    void badgeIsRedOnlyWhenItShould_data()
    {
        QTest::addColumn<QTabWidget::TabPosition>("pos");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("red");
        QTest::newRow("top 5") << QTabWidget::North << "5=Sepet" << true;
        // An empty title still gets a badge when the count is positive.
        QTest::newRow("top empty title 12") << QTabWidget::North << "12=" << true;
        QTest::newRow("top 0") << QTabWidget::North << "0=Sepet" << false;
        QTest::newRow("top -3") << QTabWidget::North << "-3=Sepet" << false;
        QTest::newRow("top no count") << QTabWidget::North << "=Sepet" << false;
        QTest::newRow("top overflow") << QTabWidget::North << "99999999999=Sepet" << false;
        QTest::newRow("top plain") << QTabWidget::North << "Stok Listesi" << false;
        QTest::newRow("bottom 5") << QTabWidget::South << "5=Sepet" << true;
        QTest::newRow("bottom 0") << QTabWidget::South << "0=Sepet" << false;
        QTest::newRow("left 5") << QTabWidget::West << "5=Sepet" << false;
        QTest::newRow("right 5") << QTabWidget::East << "5=Sepet" << false;
    }
    void badgeIsRedOnlyWhenItShould()
    {
        QFETCH(QTabWidget::TabPosition, pos);
        QFETCH(QString, caption);
        QFETCH(bool, red);
        // Two identical captions, so the badge is checked on both the selected tab 0 and the
        // unselected tab 1.
        TTabs tabs({caption, caption}, pos, QSize(120, 45));   // the main window's tab size
        const QImage img = tabs.Grab();
        for (int i : {0, 1}) {
            const QRect tab = tabs.Tab(i);
            const QRect box = Find(img, tab, IsRed);
            QCOMPARE(box.isValid(), red);
            // The badge must lie right of and above the tab's centre, ending within 12 px of the
            // right edge.
            if (red) {   // in the top right corner of the tab
                QVERIFY2(box.left() > tab.center().x(), qPrintable(QString("badge starts at x=%1").arg(box.left())));
                QVERIFY(box.bottom() < tab.center().y());
                QVERIFY(tab.right() - box.right() < 12);
            }
            // Dark title pixels must be present; "12=" is exempt because its title is empty.
            QVERIFY(Find(img, tab, IsDark).isValid() || caption == "12=");   // the title is drawn
        }
    }

    // What is drawn depends on the parsed caption only: the count's text and the "=" never show.
    void rawCaptionIsNeverDrawn()
    {
        // The reference shows only the parsed titles; == on the grabs requires pixel-identical
        // drawings.
        const QSize size(160, 45);
        const QImage plain = TTabs({"Sepet", "Stok Listesi"}, QTabWidget::North, size).Grab();
        for (const char *same : {"0=Sepet", "-3=Sepet", "=Sepet", "abc=Sepet"})
            QVERIFY2(TTabs({same, "Stok Listesi"}, QTabWidget::North, size).Grab() == plain, same);
        QVERIFY(TTabs({"5=Sepet", "Stok Listesi"}, QTabWidget::North, size).Grab() != plain);

        const QString words = QString("Ab ").repeated(50);   // 150 characters
        // Tall 200 x 300 tabs let the title wrap over many lines. The version cut to 100
        // characters must draw the same as the 150-character caption behind "1=".
        const QImage cut = TTabs({"1=" + words.left(100), "x"}, QTabWidget::North, QSize(200, 300)).Grab();
        QVERIFY(TTabs({"1=" + words, "x"}, QTabWidget::North, QSize(200, 300)).Grab() == cut);
        // Without '=', all 150 characters are drawn, so the picture differs.
        QVERIFY(TTabs({words, "x"}, QTabWidget::North, QSize(200, 300)).Grab() != cut);   // drawn whole
    }

    void titleWrapsInANarrowTab()
    {
        TTabs tabs({"Sepet", "Kampanyalı Ürünler Listesi"}, QTabWidget::North, QSize(120, 45));
        QCOMPARE(tabs.Tab(1).size(), QSize(120, 45));
        const QImage img = tabs.Grab();
        const int line = tabs.widget.fontMetrics().height();
        // The 4 px inset keeps tab borders out of the dark-pixel search. Wrapped text spans more
        // than 1.5 line heights, while "Sepet" fits in one line.
        QVERIFY(Find(img, tabs.Tab(1).adjusted(4, 4, -4, -4), IsDark).height() > line * 3 / 2);
        QVERIFY(Find(img, tabs.Tab(0).adjusted(4, 4, -4, -4), IsDark).height() < line);
    }

    // The selected top tab's title sits one pixel higher; a bottom tab's one pixel lower.
    void selectedTitleShifts_data()
    {
        QTest::addColumn<QTabWidget::TabPosition>("pos");
        QTest::addColumn<int>("shift");
        QTest::newRow("top") << QTabWidget::North << -1;
        QTest::newRow("bottom") << QTabWidget::South << 1;
    }
    void selectedTitleShifts()
    {
        QFETCH(QTabWidget::TabPosition, pos);
        QFETCH(int, shift);
        TTabs tabs({"Sepet", "Sepet"}, pos, QSize(120, 45));
        // Grabs anew on each call, so the pixels reflect the current selection; the result is the
        // title's top relative to the tab's top.
        const auto titleTop = [&](int i) {
            const QImage img = tabs.Grab();
            return Find(img, tabs.Tab(i).adjusted(6, 6, -6, -6), IsDark).top() - tabs.Tab(i).top();
        };
        // Tab 0 is the selected one at first.
        const int selected = titleTop(0), other = titleTop(1);
        QCOMPARE(selected - other, shift);
        tabs.widget.setCurrentIndex(1);
        // After selecting tab 1, its title takes the offset tab 0 had while selected.
        QCOMPARE(titleTop(1), selected);
    }

    void verticalTabsShowTheTitleRotated()
    {
        TTabs tabs({"9=Duyurular", "x"}, QTabWidget::West);
        const QRect title = Find(tabs.Grab(), tabs.Tab(0).adjusted(3, 3, -3, -3), IsDark);
        QVERIFY(title.isValid());
        // Text rotated along a West tab is more than twice as tall as it is wide.
        QVERIFY2(title.height() > 2 * title.width(), "the title runs along the tab");
    }

    void hoveredTabIsTracked()
    {
        TTabs tabs({"1=a", "2=b", "3=c"});
        TTabBadgeBar *bar = tabs.widget.BadgeBar();
        QTest::mouseMove(bar, tabs.Tab(2).center());
        // QTRY_COMPARE polls until the move event has been processed.
        QTRY_COMPARE(bar->HotTab(), 2);
        QTest::mouseMove(bar, tabs.Tab(1).center());
        QTRY_COMPARE(bar->HotTab(), 1);
        // A Leave event sent directly is handled at once, so a plain QCOMPARE suffices to see -1.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(bar, &leave);
        QCOMPARE(bar->HotTab(), -1);
    }

    void sizeFollowsTitleAndBadge()
    {
        TTabs tabs({"Sepet", "0=Sepet", "15=Sepet", "=" + QString(150, 'w')});
        // A count of 0 adds no width; 15 adds badge width. The 150 w's after '=' are cut to 100,
        // so that tab must be narrower than 120 w's.
        QCOMPARE(tabs.Tab(1).width(), tabs.Tab(0).width());
        QVERIFY(tabs.Tab(2).width() > tabs.Tab(0).width());
        const QFontMetrics fm(tabs.widget.font());
        QVERIFY(tabs.Tab(3).width() < fm.horizontalAdvance(QString(120, 'w')));
    }
};

QTEST_MAIN(TestTabBadge)
#include "test_tabbadge.moc"
