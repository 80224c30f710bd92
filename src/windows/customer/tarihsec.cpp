/*
 * Builds a small fixed-size dialog with two date pickers that start at today and a "Seç" button
 * that accepts. The caller may hide the second row with UseOneDate before exec, then reads Tarih1
 * and Tarih2 after acceptance. There is no cancel button; closing the window rejects the dialog.
 */
#include "customer/tarihsec.h"

#include "common/dialogparts.h"
#include "datebox.h"
#include "windowplacement.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

Ttarihsec::Ttarihsec(QWidget *AOwner) : QDialog(AOwner)
{
    CentreWhenShown(this, TCentreOn::Owner);
    SetUpToolDialog(this, QStringLiteral("tarihsec"), QStringLiteral("Tarih Seç"));
    setFixedSize(366, 160);

    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    // picker also hands back the row's label through label, so UseOneDate can hide it.
    auto picker = [&](const QString &caption, const QString &name, int row, QLabel *&label) {
        label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *p = new TDateBox(QDate::currentDate(), this);
        p->setObjectName(name);
        grid->addWidget(label, row, 0);
        grid->addWidget(p, row, 1);
        return p;
    };
    DateTimePicker1 = picker(QStringLiteral("Tarih 1:"), QStringLiteral("DateTimePicker1"), 0, Label1);
    DateTimePicker2 = picker(QStringLiteral("Tarih 2:"), QStringLiteral("DateTimePicker2"), 1, Label2);

    Button1 = new QPushButton(QStringLiteral("Seç"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(258, 41);
    // The button spans both columns, centred under the pickers.
    grid->addWidget(Button1, 2, 0, 1, 2, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    DateTimePicker1->setFocus();
}

void Ttarihsec::UseOneDate()
{
    // Hiding the second row does not change its date, so Tarih2 still returns today's date unless
    // the user set it earlier.
    Label2->hide();
    DateTimePicker2->hide();
}

QDate Ttarihsec::Tarih1() const
{
    return DateTimePicker1->date();
}

QDate Ttarihsec::Tarih2() const
{
    return DateTimePicker2->date();
}
