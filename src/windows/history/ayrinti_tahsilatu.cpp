#include "history/ayrinti_tahsilatu.h"

#include "common/dialogparts.h"
#include "connectionguard.h"
#include "dsutils.h"
#include "gridview.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "uiservices.h"
#include "utils.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QPushButton>
#include <QVBoxLayout>

Tayrinti_tahsilat::Tayrinti_tahsilat(QWidget *owner) : TAyrintiPencere(owner, QStringLiteral("Evrak Ayrıntı"))
{
    setObjectName(QStringLiteral("ayrinti_tahsilat"));
    // No captions: the headers show the field names.
    auto col = [](const char *field) { return TGridColumn(QString::fromUtf8(field)); };
    cxGrid2->SetColumns({col("Tarih"), col("Türü"), col("Cins"), col("Vade"), col("Tutar"), col("Açıklama"),
                         col("EvrakNo").Hidden(), col("Ref").Hidden(), col("Saat").Hidden(),
                         col("Kur").Hidden().NotOffered(), col("KurTL").Hidden().NotOffered(),
                         col("Döviz Tutar").Hidden().NotOffered()});
    FBottom->addStretch(1);
    auto *buttons = new QVBoxLayout;
    belgeyaz = new QPushButton(QStringLiteral("PDF Al"), this);
    belgeyaz->setObjectName(QStringLiteral("belgeyaz"));
    belgeyaz->setAutoDefault(false);
    belgeyaz->setVisible(false);
    Kapat = new QPushButton(QStringLiteral("Kapat"), this);
    Kapat->setObjectName(QStringLiteral("Kapat"));
    Kapat->setAutoDefault(false);
    Button2 = ExcelButton;
    buttons->addWidget(belgeyaz);
    buttons->addWidget(Kapat);
    buttons->addWidget(Button2);
    FBottom->addLayout(buttons);
    connect(Kapat, &QPushButton::clicked, this, &QDialog::close);
    connect(belgeyaz, &QPushButton::clicked, this, [this] {
        try {
            belgeyazClick();
        } catch (...) {
            ShowException(std::current_exception());
        }
    });
}

void Tayrinti_tahsilat::EnIyile()
{
    ShowData(TAH);
    if (TAH) {
        SetFloatDisplayFormats(*TAH);
        cxGrid2->DataChanged();   // the amounts are shown, and measured, in their new format
    }
    FitToColumns();
}

void Tayrinti_tahsilat::FitToColumns()
{
    // The window opens wide enough for every shown column (within the screen), not at the
    // smallest size its buttons allow.
    const QMargins margins = layout()->contentsMargins();
    const int wanted = cxGrid2->Header()->length() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                       + margins.left() + margins.right() + 12;
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().width() - 40 : wanted;
    resize(std::max(minimumSizeHint().width(), std::min(wanted, most)), std::max(height(), kOpeningHeight));
}

QString Tayrinti_tahsilat::ReceiptPath() const
{
    return QDir(GetDocumentsFolder()).filePath(QStringLiteral("sanalposodeme%1.pdf").arg(sirano));
}

void Tayrinti_tahsilat::belgeyazClick()
{
    const QString path = ReceiptPath();
    if (QFile::exists(path))
        QFile::remove(path);
    int64_t size = 0;
    con->Open();   // one plain attempt; a failure ends the click with its error
    TConnectionGuard closer(con);
    std::optional<QByteArray> receipt;
    try {
        TServerMethods1Client proxy(con->DBXConnection());
        const QByteArray stream = proxy.SAnalPosPdfVer(sirano, size);
        receipt = ReadServerStream(stream, size);
    } catch (...) {
        // A missing receipt or a failed call opens nothing and says nothing.
    }
    // Only a receipt that arrived whole and that this click wrote is opened.
    if (receipt && !receipt->isEmpty())
        SaveAndOpenDocument(path, *receipt);
}
