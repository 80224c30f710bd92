#pragma once
// The main window. It owns the one server connection `bagc` and the login record `sbilgi` for the
// whole run. Its creation runs the login; nothing of it is shown before the login succeeded. The
// customer type of the login then shapes it (columns, tabs, buttons, menu items), and the start-up
// loads fill its labels, news line, banners and tab counters on one worker, one after another.
#include "gridcolumn.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TBusyAnimation;
class TGridView;
class TSQLConnection;
class TSonucBilgisi;
class TTabBadgeWidget;

// What a customer type does to one grid column: nothing, shown (visible and offered in the
// column chooser) or hidden (neither).
enum class TColumnRule : uint8_t { Keep, Show, Hide };

// One row of the customer-type rules of the main window's grid columns.
struct TCustomerTypeColumnRule {
    QString View;        // the grid view's name
    QString Component;   // the column's name
    QString Field;
    TColumnRule Type12;  // customer types 1 and 2 (representatives)
    TColumnRule Type3;
    TColumnRule Type4;
    TColumnRule For(int musteriTipi) const;
};
// The rules, one per column, in the order they are applied.
const QList<TCustomerTypeColumnRule> &CustomerTypeColumnRules();

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The creation of the main window: caption and title, login record and connection settings,
    // the login with its customer-type rules, then the start-up loads. False when the login did not
    // end with "OK": the process has then been ended and the window must not be shown.
    bool FormCreate();

    // One start-up load: runs on the worker; control changes go through Synchronize.
    struct TStartupLoad {
        QString Name;
        std::function<void()> Run;
    };

    // Declares a grid view's columns with the customer-type rules of the logged-in user applied.
    void SetViewColumns(TGridView *view, QVector<TGridColumn> columns);
    int CustomerType() const { return FCustomerType; }
    // The start-up loads and the step after them have run.
    bool LoadsFinished() const { return FLoadsFinished; }

    // ---- fields other windows read
    std::unique_ptr<TSQLConnection> bagc;
    std::unique_ptr<TSonucBilgisi> sbilgi;
    int _acilisadet = 0;

    // ---- header
    QWidget *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QWidget *GridPanel1 = nullptr;
    QLabel *kullanicilbl = nullptr;
    QLabel *cariadilbl = nullptr;
    QLabel *saticilbl = nullptr;
    QLabel *RxGIFAnimator1 = nullptr;   // banner
    QToolButton *Button3 = nullptr;
    QMenu *Genelmenu = nullptr;
    QAction *M1 = nullptr;
    QAction *N8 = nullptr;
    QAction *N4 = nullptr;
    QAction *N3 = nullptr;
    QAction *websitesi1 = nullptr;
    QAction *N2 = nullptr;
    QAction *G1 = nullptr;
    QAction *N10 = nullptr;
    QAction *R1 = nullptr;

    // ---- search row
    QWidget *Panel2 = nullptr;
    QLineEdit *araedit = nullptr;
    QToolButton *SpeedButton2 = nullptr;   // "Ara"
    QToolButton *SpeedButton1 = nullptr;   // "Temizle"
    QPushButton *musteritus = nullptr;     // "Başka Cari Seç"
    TBusyAnimation *gifstokara = nullptr;
    QLabel *RxGIFAnimator2 = nullptr;      // banner strip under the search row

    // ---- tabs
    TTabBadgeWidget *sPageControl1 = nullptr;
    QWidget *sstoklistesi = nullptr;
    QWidget *ssepet = nullptr;
    QWidget *sonceki = nullptr;
    QWidget *sccariekstre = nullptr;
    QWidget *syeniler = nullptr;
    QWidget *skampanyali = nullptr;
    QWidget *sTabSheetduyuru = nullptr;
    QWidget *sbakiyeler = nullptr;
    QWidget *ssanalpos = nullptr;
    TGridView *cxGrid1DBTableView1 = nullptr;          // stock list
    TGridView *cxGridDBTableView1 = nullptr;           // basket
    TGridView *cxGridDBTableView5 = nullptr;           // new stocks
    TGridView *cxGridDBTableViewkampanyali = nullptr;  // campaign stocks

    // ---- bottom
    QWidget *Panel3 = nullptr;   // status legend
    QWidget *Panel5 = nullptr;   // news strip

protected:
    void closeEvent(QCloseEvent *e) override;
    // The loads of the start-up sequence, in order.
    virtual QList<TStartupLoad> StartupLoads();
    // After the loads: the opening adverts, when there are any.
    virtual void ShowOpeningAdverts();

private:
    void BuildHeader();
    void BuildSearchRow();
    void BuildTabs();
    void BuildLegend();
    QVector<TGridColumn> StockColumns() const;
    TGridView *View(const QString &name) const;

    bool RunLogin();
    void ApplyCustomerTypeRules();
    void StartLoads();
    void AnaBilgiAl();
    bool FormCloseQuery();
    void G1Click();
    void websitesi1Click();

    int FCustomerType = 0;
    bool FLoadsFinished = false;
    QHash<TGridView *, QVector<TGridColumn>> FDeclaredColumns;
};
