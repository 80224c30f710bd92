#pragma once
// Excel export of a grid view (TGridView::ExportToExcel / SaveToExcel write through these).
#include <QString>

// The save dialog's filter, in the "Caption|*.ext" form that the windows use.
inline const QString ExcelFilter = QStringLiteral("Excel|*.xls*");

// The name the export writes: the content is always .xlsx, so a name without an Excel suffix
// gets ".xlsx", a name ending in ".xls" is completed to ".xlsx" (Excel warns when .xlsx content
// is named .xls), and ".xlsx" stays as it is.
QString ExcelFileName(const QString &chosen);
