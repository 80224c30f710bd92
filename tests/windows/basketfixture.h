#pragma once
// The main window logged in against a stand-in server whose data file the test reads and writes:
// a known basket for the dealer (customer 1001), the grid's cells to click, the call log.
#include "baglantiu.h"
#include "gridview.h"
#include "mainformfixture.h"
#include "recordingui.h"
#include "standinprocess.h"
#include "tabbadgestyle.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace basket {

// One basket line as the stand-in stores it.
struct TLine {
    int Stokno;
    double Miktar, Fiyat, Ind1;
    int Sec;
};

// The dealer's basket of the totals example: SEC 1, 0, 1; TUTAR 100, 50, 20; discounts 10, 0, 2;
// VAT 18, 10, 3.60 (VAT rate 20).
inline QList<TLine> ExampleBasket()
{
    return {{10001, 1, 100, 10, 1}, {10002, 1, 50, 0, 0}, {10003, 2, 10, 10, 1}};
}

class TServerData {
public:
    // Starts the stand-in on a fresh seeded data file and opens the file for the test.
    // Serve the demo's opening adverts (the adverts window then shows after the start-up loads).
    bool Adverts = false;

    bool Start()
    {
        testsupport::UseHomeFolder(FDir.path());
        const QString file = FDir.filePath(QStringLiteral("standin.db"));
        QStringList args{QStringLiteral("--db"), file, QStringLiteral("--seed")};
        if (Adverts)
            args << QStringLiteral("--with-adverts");
        if (!Server.Start(args))
            return false;
        Server.ExportClientEnvironment();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("basketdata"));
        db.setDatabaseName(file);
        return db.open();
    }
    ~TServerData() { QSqlDatabase::removeDatabase(QStringLiteral("basketdata")); }

    // Readies the server for the next test: the client pointed at it again (a test may point it
    // elsewhere), no faults, an empty call log.
    void BeginTest()
    {
        Server.ExportClientEnvironment();
        Server.ClearFaultsAndCallLog();
    }

    QSqlQuery Exec(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("basketdata")));
        q.prepare(sql);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        if (!q.exec())
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q;
    }
    QVariant Scalar(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q = Exec(sql, binds);
        return q.next() ? q.value(0) : QVariant();
    }
    QList<int> Ints(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q = Exec(sql, binds);
        QList<int> values;
        while (q.next())
            values << q.value(0).toInt();
        return values;
    }

    // Replaces the basket of a customer; returns the line numbers in order.
    QList<int> SetBasket(const QList<TLine> &lines, int carino = 1001)
    {
        Exec(QStringLiteral("DELETE FROM sepet WHERE CARINO = ?"), {carino});
        for (const TLine &l : lines)
            Exec(QStringLiteral("INSERT INTO sepet (CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, KDV, FIYAT, IND1, IND2,"
                                " IND3, IND4, VERENID, K, SEC, TARIH) SELECT ?, STOKNO, BARKOD, ADI, ?, 20, ?, ?, 0, 0,"
                                " 0, 1, 0, ?, 45000 FROM stok WHERE STOKNO = ?"),
                 {carino, l.Miktar, l.Fiyat, l.Ind1, l.Sec, l.Stokno});
        return Basket(carino);
    }
    QList<int> Basket(int carino = 1001)
    {
        return Ints(QStringLiteral("SELECT SIRANO FROM sepet WHERE CARINO = ? ORDER BY SIRANO"), {carino});
    }
    QList<int> Selections(int carino = 1001)
    {
        return Ints(QStringLiteral("SELECT SEC FROM sepet WHERE CARINO = ? ORDER BY SIRANO"), {carino});
    }
    void SetWarning(int carino, const QString &text)
    {
        Exec(QStringLiteral("UPDATE cari SET VADEUYARI = ? WHERE CARINO = ?"), {text, carino});
    }

    // The calls since the last ClearCallLog, by name.
    QStringList Operations() { return ::Operations(Server.CallLog()); }

    StandinServer Server;

private:
    QTemporaryDir FDir;
};

// Creates the main window, logs in through the login window (the dealer unless said otherwise),
// shows it and waits for its start-up loads.
inline bool LogInAndShow(TForm1 &form, const QString &name = QStringLiteral("BAYI"),
                         const QString &password = QStringLiteral("BAYI1"))
{
    if (!LogIn(form, name, password))
        return false;
    form.show();
    return QTest::qWaitFor([&] { return form.LoadsFinished(); }, 10000);
}

// Shows the basket tab and waits until its load has been shown and its overdue warning asked for,
// so that the calls a test makes next are the only ones in the call log.
inline bool ShowBasketTab(TForm1 &form)
{
    if (form.sPageControl1->currentWidget() == form.ssepet)
        form.sPageControl1->setCurrentWidget(form.sstoklistesi);
    form.sPageControl1->setCurrentWidget(form.ssepet);
    return QTest::qWaitFor([&] { return !form.ssepet->BasketLoading() && !form.ssepet->WarningRunning(); }, 15000);
}

// Double-clicks the cell of a table row in the column of a field.
inline void DoubleClickCell(TGridView *grid, int record, const QString &field)
{
    QTableView *view = grid->TableView();
    const QModelIndex index = view->model()->index(record, grid->FindColumn(field));
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

// Right-clicks the cell of a table row in the column of a field and chooses an item of the popup
// menu that opens there with the mouse.
inline bool ChooseFromCellMenu(TGridView *grid, int record, const QString &field, QMenu *menu, QAction *item)
{
    QTableView *view = grid->TableView();
    const QModelIndex index = view->model()->index(record, grid->FindColumn(field));
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    if (!QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; }, 5000))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return true;
}

inline int Sec(const TForm1 &form, int record)
{
    return int(form.Basket->sepet->GetInt(record, form.Basket->sepet->ColumnIndex(u"SEC")));
}

inline QStringList Totals(const TForm1 &form)
{
    return {form.ssepet->aratoplaml->text(), form.ssepet->indiriml->text(), form.ssepet->nettutarl->text(), form.ssepet->vergil->text(),
            form.ssepet->geneltoplaml->text()};
}

}  // namespace basket
