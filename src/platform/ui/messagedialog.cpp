#include "messagedialog.h"

#include "windowplacement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QStyle::StandardPixmap IconOf(TMsgDlgType kind)
{
    switch (kind) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_CustomBase;
    }
}

constexpr int kMessageWidth = 520;

bool IsPunctuationOnly(QStringView text)
{
    text = text.trimmed();
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPunct() || c.isSymbol() || c.isSpace(); });
}

// Whether wrapping the message at width leaves a line of punctuation alone ("!" under its
// sentence). The lines are broken as the label breaks them.
bool LeavesPunctuationAlone(const QFont &font, const QString &msg, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    for (const QString &paragraph : msg.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        bool alone = false;
        for (QTextLine line = layout.createLine(); line.isValid() && !alone; line = layout.createLine()) {
            line.setLineWidth(width);
            alone = line.textStart() > 0 && IsPunctuationOnly(QStringView(paragraph).mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (alone)
            return true;
    }
    return false;
}

// The width of the message: its widest line, capped, so that short messages keep one line and
// long ones wrap. Where the wrap would leave punctuation alone on a line, the box grows (by up to
// an eighth of the cap) until it joins its words, else the text breaks earlier.
int MessageWidth(const QLabel *label, const QString &msg)
{
    const QFont font = label->font();
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString &line : msg.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    const int width = std::min(widest + 4, kMessageWidth);
    for (int w = width; w <= kMessageWidth * 9 / 8; w += 2)
        if (!LeavesPunctuationAlone(font, msg, w))
            return w;
    for (int w = width - 2; w >= kMessageWidth / 2; w -= 2)
        if (!LeavesPunctuationAlone(font, msg, w))
            return w;
    return width;
}
}  // namespace

TMessageDialog::TMessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                               TMsgDlgBtn defaultButton, QWidget *parent)
    : TMessageDialog(msg, kind, buttons, defaultButton, TOptions{}, parent)
{
}

TMessageDialog::TMessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                               TMsgDlgBtn defaultButton, const TOptions &options, QWidget *parent)
    : QDialog(parent)
{
    CentreWhenShown(this, TCentreOn::MainWindow);
    Build(msg, kind, buttons, defaultButton, options);
}

void TMessageDialog::Build(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                           TMsgDlgBtn defaultButton, const TOptions &options)
{
    setWindowTitle(options.Caption.isEmpty() ? MsgDlgTitle(kind) : options.Caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(false);
    if (buttons.Empty())
        buttons = {mbOK};
    if (!buttons.Contains(defaultButton)) {
        defaultButton = buttons.Contains(mbOK) ? mbOK : buttons.Contains(mbYes) ? mbYes : mbRetry;
        for (int i = 0; i < kMsgDlgBtnCount && !buttons.Contains(defaultButton); ++i)
            defaultButton = TMsgDlgBtn(i);  // none of those: the first button of the set
    }
    FEscapeResult = MsgDlgEscapeResult(buttons);

    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    const QStyle::StandardPixmap icon = IconOf(kind);
    if (options.ShowIcon && icon != QStyle::SP_CustomBase) {
        auto *iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("icon"));
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
        iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        top->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    FMessage = new QLabel(msg, this);
    FMessage->setObjectName(QStringLiteral("message"));
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setWordWrap(true);
    FMessage->setTextInteractionFlags(Qt::NoTextInteraction);
    if (options.MessagePointSize > 0) {
        QFont f = FMessage->font();
        f.setPointSize(options.MessagePointSize);
        FMessage->setFont(f);
    }
    // Exactly this wide, so that the label breaks its lines where MessageWidth looked.
    FMessage->setFixedWidth(MessageWidth(FMessage, msg));
    top->addWidget(FMessage, 1);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < kMsgDlgBtnCount; ++i) {
        const auto b = TMsgDlgBtn(i);
        if (!buttons.Contains(b))
            continue;
        auto *button = new QPushButton(MsgDlgButtonCaption(b), this);
        button->setObjectName(QStringLiteral("button%1").arg(i));
        button->setAutoDefault(true);
        const int result = MsgDlgButtonResult(b);
        if (b != mbHelp)
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        FButtons.insert(i, button);
        row->addWidget(button);
    }
    row->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(row);

    // The default button answers Enter and comes first when the user presses Tab.
    FDefault = FButtons.value(int(defaultButton));
    FDefault->setDefault(true);
    QWidget *previous = FDefault;
    for (QPushButton *button : std::as_const(FButtons)) {
        if (button == FDefault)
            continue;
        setTabOrder(previous, button);
        previous = button;
    }
    // A fixed size, set before the window exists (the user does not resize a message).
    setFixedSize(sizeHint());
}

QPushButton *TMessageDialog::Button(TMsgDlgBtn b) const { return FButtons.value(int(b), nullptr); }

void TMessageDialog::reject() { done(FEscapeResult); }

void TMessageDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!FCentred) {
        FCentred = true;
        CentreOnMainWindow();
    }
    FDefault->setFocus(Qt::OtherFocusReason);
}

void TMessageDialog::CentreOnMainWindow()
{
    // The placement itself follows once shown (CentreWhenShown), when the frame's size is known.
    adjustSize();
}

int ExecMessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                      const TMessageDialog::TOptions &options)
{
    TMessageDialog dialog(msg, kind, buttons, defaultButton, options, MainWindow());
    if (MsgDlgBeep(kind) >= 0)
        QApplication::beep();
    return dialog.exec();
}
