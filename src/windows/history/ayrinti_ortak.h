#pragma once
// The common frame of the order, invoice and collection windows: a read-only grid over one
// dataset, "Excel Kaydet" and a close button, centred on the owner.
#include "clientdataset.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TGridView;

class TAyrintiPencere : public QDialog {
    Q_OBJECT
public:
    TAyrintiPencere(QWidget *owner, const QString &caption);

    TGridView *cxGrid2 = nullptr;                // also the table view cxGridDBTableView1
    TGridView *cxGridDBTableView1 = nullptr;
    QPushButton *ExcelButton = nullptr;          // "Excel Kaydet" (Button2 of each window)

    // "Excel Kaydet": every row to the file chosen in the save dialog ("Excel|*.xls*").
    void Button2Click();

protected:
    // Shows ds in the grid (the windows are filled after their creation).
    void ShowData(const TClientDataSetPtr &ds);
    // Width and height from the screen the owner is on; shown, the window is centred on its owner.
    void PlaceOnScreen(int widthMargin, int heightMargin);

    // The button column at the right end of the bottom row: the close button (named closeName)
    // above "Excel Kaydet". Returns the close button.
    QPushButton *AddButtonColumn(const QString &closeName);

    QVBoxLayout *FMain = nullptr;
    QHBoxLayout *FBottom = nullptr;   // under the grid: the windows' panels, then the buttons
};
