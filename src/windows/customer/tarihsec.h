#pragma once
// "Tarih Seç": asks for the date, or the two dates, of an account report. Both pickers start at
// today; "Seç" closes with OK; the title bar cancels. A caller that needs one date hides Label2
// and DateTimePicker2 before showing it.
#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;
class TDateBox;

class Ttarihsec : public QDialog {
    Q_OBJECT
public:
    explicit Ttarihsec(QWidget *AOwner);

    // Shows only the first picker.
    void UseOneDate();
    // The chosen days (pickers hold no time of day).
    QDate Tarih1() const;
    QDate Tarih2() const;

    QLabel *Label1 = nullptr;             // "Tarih 1:"
    TDateBox *DateTimePicker1 = nullptr;
    QLabel *Label2 = nullptr;             // "Tarih 2:"
    TDateBox *DateTimePicker2 = nullptr;
    QPushButton *Button1 = nullptr;       // "Seç"
};
