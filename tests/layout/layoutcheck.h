#pragma once
// What a user sees of a window on a real screen with a window manager: where the window lies, whether
// its controls lie inside the window and the screen, whether they overlap or run out of their
// parents, whether every caption shows its whole text, whether the window opened at least as large
// as its layout needs, whether the controls that matter are visible, and whether each grid shows
// its figures whole, inside its width and in its own font, and whether a grid elides a text or
// breaks it inside a word while one of its columns has width to spare. Each finding is one line
// "FAIL <screen> <window>: <check>: <detail>"; a finding that the expected-failure table names is
// reported as "XFAIL <name>: ..." and does not fail the run.
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

enum class TPlacement {
    Free,        // only inside the screen's available area
    Screen,      // centred on the screen
    MainWindow,  // centred on the program's main window
    Owner,       // centred on the window that owns it
    Maximized,   // fills the available area
    Embedded,    // not a window of its own (a tab's page): only its controls are checked
};

// What the test expects of one window: where it lies, which controls must be visible, the kind of
// frame it asks for.
struct TExpectedWindow {
    QString Name;                // used in the findings and in the screenshot's file name
    TPlacement Placement = TPlacement::Free;
    QPointer<QWidget> Anchor;    // the main window or the owner for the centred placements
    QStringList Named;           // object names of controls that must be visible
    bool Tool = false;           // a tool-window border: no minimise or maximise button
    QList<QPair<const char *, QWidget *>> Widgets;   // more controls that must be visible, unnamed ones
    bool Sizeable = false;       // with Tool: a tool window that the user may size
    bool Taskbar = false;        // has its own entry in the taskbar (the login, the main window)
};

class TLayoutChecker {
public:
    explicit TLayoutChecker(QString screenName, QString shotDir);

    // Runs every check on the window (or embedded page) w and, with a screenshot folder, saves
    // "<folder>/<screen>-<name>.png".
    void Check(QWidget *w, const TExpectedWindow &expected);
    // A finding of the driver itself ("did not open", "did not close").
    void Fail(const QString &window, const QString &check, const QString &detail);

    int Failures() const { return FFailures; }
    int Checked() const { return FChecked; }
    // Expected failures that did not occur in this run (printed at the end, informative).
    QStringList UnusedExpectations() const;

private:
    void CheckPlacement(QWidget *w, const TExpectedWindow &expected);
    void CheckOnScreen(QWidget *w, const TExpectedWindow &expected);
    void CheckChildren(QWidget *container, const TExpectedWindow &expected);
    void CheckTexts(QWidget *w, const TExpectedWindow &expected);
    void CheckMinimumSize(QWidget *w, const TExpectedWindow &expected);
    void CheckNamed(QWidget *w, const TExpectedWindow &expected);
    void CheckGrids(QWidget *w, const TExpectedWindow &expected);
    void CheckGridTexts(QWidget *w, const QString &window);
    void CheckBorder(QWidget *w, const TExpectedWindow &expected);
    void Screenshot(QWidget *w, const TExpectedWindow &expected);

    QString FScreen;
    QString FShotDir;
    int FFailures = 0;
    int FChecked = 0;
    QStringList FUsedExpectations;
};

// Tolerance of the centred placements, in pixels.
inline constexpr int kCentreTolerance = 6;
