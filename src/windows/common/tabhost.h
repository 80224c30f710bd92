#pragma once
// What a tab sheet of the main window needs of the window it sits in, and nothing more. The main
// window implements it and hands it to each sheet when it makes the sheet; a sheet reports back
// by its own signals (TTabSheet), which the window wires in one place. A test can give a sheet a
// small host of its own instead of a logged-in main window.
#include "gridcolumn.h"

#include <QString>
#include <QVector>

class QTabWidget;
class QWidget;
class TAddToBasket;
class TBusyAnimation;
class TGridView;
class TSQLConnection;
class TSonucBilgisi;

class TTabHost {
public:
    virtual ~TTabHost() = default;

    // The window: the owner of the dialogs a sheet opens.
    virtual QWidget *HostWindow() = 0;
    // The page control the sheets are pages of.
    virtual QTabWidget *Pages() = 0;

    // The window's connection (the sheets' loads clone it; the detail windows call on it) and the
    // login record, which holds the customer chosen now.
    virtual TSQLConnection *Connection() = 0;
    virtual TSonucBilgisi *LoginRecord() = 0;

    // The customer type of the login and its column rules.
    virtual int CustomerType() const = 0;
    virtual void SetViewColumns(TGridView *view, QVector<TGridColumn> columns) = 0;

    // The width of the screen the window is on, and the window's own width (the width rules of the
    // grids look at them).
    virtual int ScreenWidth() const = 0;
    virtual int WindowWidth() const = 0;

    // The add-to-basket path of the stock grids.
    virtual TAddToBasket &BasketAdder() = 0;

    // The search row: a busy sign placed in it (before its closing stretch), and the search box,
    // which waits while a search runs.
    virtual TBusyAnimation *AddSearchRowBusySign(const QString &name) = 0;
    virtual QWidget *SearchBox() = 0;
};
