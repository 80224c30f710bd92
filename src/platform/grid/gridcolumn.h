#pragma once
// Column, summary and style descriptions of a grid view (gridview.h). A window declares its
// columns once, in display order, and binds them to table fields by name:
//
//   grid->SetColumns({
//       TGridColumn::Picture("DURUM", "Merkez", 1, GridIcons::DurumItems()).Center(),
//       TGridColumn("OEM1", "Oem1", 2).Wrap().Hidden(),
//       TGridColumn("STOK_STOKNO", {}, 1).Hidden().NotOffered(),
//       TGridColumn::Custom("Fiyat Bilgisi", 2, drawPriceCell),
//   });
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

class QPainter;
class TClientDataSet;

enum class TColumnKind : uint8_t {
    Text,      // the field's display text
    Picture,   // an icon chosen by the field's integer value; no text
    CheckBox,  // a check box: 1 checked, anything else unchecked; read-only, clicks are signalled
    Image,     // a picture decoded from the field's bytes (blob), scaled into the cell
    Custom,    // drawn by the window's handler; usually not bound to a field
};

// One value of a picture column. The cell shows only the icon; the description names it for
// header filters, incremental search and the Excel export. A null icon draws nothing.
struct TPictureItem {
    int Value = 0;
    QString Description;
    QIcon Icon;
};
using TPictureItems = QVector<TPictureItem>;

struct TGridStyle;

// What a custom-draw handler gets for one cell.
struct TGridCellDraw {
    QRect Rect;                         // the cell, in the painter's coordinates
    int Record = -1;                    // row of the table
    int Position = 0;                   // position in the displayed order; the first row shown is 0
    bool Selected = false;
    QFont Font;                         // the cell's current font
    const TClientDataSet *DataSet = nullptr;
    const TGridStyle *Style = nullptr;  // the view's colours
};
// Returns true when it has drawn the cell; false leaves the cell to the grid.
using TCustomDrawCell = std::function<bool(QPainter &, const TGridCellDraw &)>;

class TGridColumn {
public:
    TGridColumn() = default;
    TGridColumn(const QString &fieldName, const QString &caption = {}, int tag = 1)
        : FieldName(fieldName), Caption(caption), Tag(tag) {}

    static TGridColumn Picture(const QString &field, const QString &caption, int tag, const TPictureItems &items);
    static TGridColumn CheckBox(const QString &field, const QString &caption, int tag = 1);
    static TGridColumn Image(const QString &field, const QString &caption = {}, int tag = 1);
    static TGridColumn Custom(const QString &caption, int tag, const TCustomDrawCell &draw);

    // The header text: the caption, or the field name when the column has none.
    QString HeaderText() const { return Caption.isEmpty() ? FieldName : Caption; }

    // Chained settings for declarations.
    TGridColumn &Hidden() { Visible = false; return *this; }
    TGridColumn &NotOffered() { Offered = false; return *this; }
    TGridColumn &Wrap() { WordWrap = true; return *this; }
    TGridColumn &Center() { Alignment = Qt::AlignHCenter; return *this; }
    TGridColumn &Right() { Alignment = Qt::AlignRight; return *this; }
    TGridColumn &Left() { Alignment = Qt::AlignLeft; return *this; }
    TGridColumn &WithWidth(int w) { Width = w; return *this; }
    TGridColumn &WithTag(int tag) { Tag = tag; return *this; }
    TGridColumn &DrawnBy(const TCustomDrawCell &draw) { CustomDraw = draw; return *this; }

    QString FieldName;           // empty for an unbound column
    QString Caption;
    int Tag = 1;                 // weight of the proportional width rule
    bool Visible = true;
    bool Offered = true;         // listed in the column chooser
    TColumnKind Kind = TColumnKind::Text;
    Qt::Alignment Alignment = {};  // horizontal; none = numbers right, everything else left
    bool WordWrap = false;
    int Width = 100;             // initial width in pixels
    TPictureItems Pictures;      // Picture columns
    TCustomDrawCell CustomDraw;  // any column may have one; Custom columns need one
};

enum class TSummaryKind : uint8_t { Count, Sum, Average };

// A footer or group-footer value. It stands under the column whose field name (or, failing that,
// caption) is Column; an empty or unknown Column puts it under the first visible column.
struct TGridSummary {
    TGridSummary(TSummaryKind kind = TSummaryKind::Count, const QString &column = {}, const QString &field = {},
                 const QString &format = {})
        : Kind(kind), Column(column), Field(field), Format(format) {}

    TSummaryKind Kind;
    QString Column;
    QString Field;   // the values summed or averaged; empty = the column's own field
    QString Format;  // number pattern ("#,###,##0.00"); empty = the field's display format,
                     // else "#,###,##0.00" (counts, and sums of integer fields, as whole numbers)
};

enum class TGroupFooterMode : uint8_t {
    None,          // no group footers
    WhenExpanded,  // a group's footer follows its rows while it is expanded
    Always,        // also under a collapsed group's row
};

// Colours, fonts and fixed sizes of a view. Rows alternate by their position in the displayed
// order: position 0, 2, 4... use EvenRow, the others OddRow.
struct TGridStyle {
    QColor Background{255, 255, 255};
    QColor EvenRow{255, 255, 255};
    QColor OddRow{239, 239, 239};
    QColor Text{0, 0, 0};
    QColor Header{61, 65, 74};
    QColor HeaderText{255, 255, 255};
    QColor Selection{210, 240, 249};
    QColor SelectionText{0, 0, 0};
    QColor Indicator{66, 66, 66};
    QColor GridLine{255, 255, 255};
    QColor GroupRow{224, 228, 234};
    QColor Footer{232, 232, 232};
    QColor FilterActive{255, 196, 0};
    QFont Font;                 // cells and footer; default: the application font
    QFont HeaderFont;           // default: Font, bold
    int RowHeight = 40;
    int HeaderHeight = 40;
    int IndicatorWidth = 0;     // 0 hides the row indicator
};
