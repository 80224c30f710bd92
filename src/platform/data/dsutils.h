#pragma once
// Money rounding and the small helpers the windows use on their client datasets.
#include "clientdataset.h"

#include <QString>
#include <QStringView>
#include <initializer_list>

// Amounts: thousands grouped, two decimals.
inline const QString FloatDisplayFormat = QStringLiteral("#,###,##0.00");
// General totals of the detail and balances windows: as above with at least two integer digits.
inline const QString TotalDisplayFormat = QStringLiteral("#,###,##00.00");

// Rounds a money value to two decimals: the value's decimal text with 15 significant digits,
// rounded half away from zero (1.005 -> 1.01, 2.675 -> 2.68, -2.675 -> -2.68). Independent of
// the locale; large values keep their exact cents (see numberformat.h); 0 and -0.001 give 0.
double Round2(double x);

// Gives every Float column (not Currency or Bcd) the display format FloatDisplayFormat.
void SetFloatDisplayFormats(TClientDataSet &ds);

// The table is open and has at least one row.
bool HasRecords(const TClientDataSet &ds);

// Whether a basket line is flagged for sending (SEC = 1). Walks from the first row and leaves the
// cursor on the first such row, or past the last row when there is none. A closed or empty table
// gives false without moving the cursor; a table without SEC raises EDatabaseError
// ("'SEC' alanı bulunamadı").
bool AnyLineSelected(TClientDataSet &ds);

// Checks that a table from the server has every field a window reads from it. An answer without
// one is of the wrong shape, like one the protocol refuses: EConnectionError naming the operation's
// list and the missing field, before anything of the table is shown.
void RequireFields(const TClientDataSet &ds, const QString &operation, std::initializer_list<QStringView> fields);
