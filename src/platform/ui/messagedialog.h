#pragma once
// The program's message dialog: icon of the kind, the message, one button per kind in the set in
// a fixed order (Yes, No, OK, Cancel, Abort, Retry, Ignore, All, No to all, Yes to all, Help,
// Close), with Turkish captions and a Turkish title.
//
// Keys: the caller's default button has the focus when the dialog opens and answers Enter; a
// button reached with Tab answers Enter (and Space) itself. Escape and the close box answer Cancel
// if the set has it, else No, else OK. The default button is the first in the tab order.
#include "uiservices.h"

#include <QDialog>
#include <QMap>

class QLabel;
class QPushButton;

class TMessageDialog : public QDialog {
    Q_OBJECT
public:
    struct TOptions {
        QString Caption;          // empty: the title of the kind
        int MessagePointSize = 0; // 0: the application font's size
        bool ShowIcon = true;
    };

    TMessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                   TMsgDlgBtn defaultButton, QWidget *parent = nullptr);
    TMessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                   TMsgDlgBtn defaultButton, const TOptions &options, QWidget *parent = nullptr);

    QPushButton *Button(TMsgDlgBtn b) const;   // nullptr when the set does not hold it
    QLabel *MessageLabel() const { return FMessage; }
    // Moves the dialog to the centre of the main window (of the screen when there is none).
    void CentreOnMainWindow();

    void reject() override;   // Escape and the close box

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Build(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
               const TOptions &options);

    QLabel *FMessage = nullptr;
    QMap<int, QPushButton *> FButtons;
    QPushButton *FDefault = nullptr;
    int FEscapeResult = mrCancel;
    bool FCentred = false;
};

// Shows the dialog modally (with the kind's beep, centred on the main window) and returns the
// modal result. The widget implementation of the message sink uses it.
int ExecMessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                      const TMessageDialog::TOptions &options = {});
