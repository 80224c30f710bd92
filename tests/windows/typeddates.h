#pragma once
// Typed dates and the dates they give, for every date box of the program: the box shows
// 15.06.2025 when the typing starts; a text that is no date leaves that date.
#include "datebox.h"

#include <QDate>
#include <QLineEdit>
#include <QtTest>

namespace typeddates {

inline const QDate Shown(2025, 6, 15);

inline void AddRows()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("dd.MM.yyyy, first of January") << "01.01.2026" << QDate(2026, 1, 1);
    QTest::newRow("dd.MM.yyyy, day and month differ") << "05.02.2026" << QDate(2026, 2, 5);
    QTest::newRow("d.M.yyyy") << "1.1.2026" << QDate(2026, 1, 1);
    QTest::newRow("d.M.yyyy, day and month differ") << "5.2.2026" << QDate(2026, 2, 5);
    QTest::newRow("d.MM.yyyy") << "5.12.2026" << QDate(2026, 12, 5);
    QTest::newRow("dd.M.yyyy") << "25.3.2026" << QDate(2026, 3, 25);
    QTest::newRow("ddMMyyyy") << "05022026" << QDate(2026, 2, 5);
    QTest::newRow("ddMMyy") << "050226" << QDate(2026, 2, 5);
    QTest::newRow("slashes, two-digit year") << "1/3/26" << QDate(2026, 3, 1);
    QTest::newRow("last day of the year") << "31.12.2025" << QDate(2025, 12, 31);
    QTest::newRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
    QTest::newRow("day and month: shown year") << "7.3" << QDate(2025, 3, 7);
    QTest::newRow("day alone: shown month") << "9" << QDate(2025, 6, 9);
    QTest::newRow("seven digits, one reading") << "1532026" << QDate(2026, 3, 15);
    QTest::newRow("seven digits, two readings: kept") << "1112026" << Shown;
    QTest::newRow("no such day: kept") << "31.02.2026" << Shown;
    QTest::newRow("no such month: kept") << "01.13.2026" << Shown;
}

// Types text into the box as the user does: a click into it, the keys, then Tab to leave it.
inline void TypeInto(TDateBox *box, const QString &text)
{
    QLineEdit *edit = box->findChild<QLineEdit *>();
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(!box->hasFocus());
}

}  // namespace typeddates
