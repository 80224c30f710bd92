#pragma once
// User-interface services that the program reaches through one replaceable object each, so that
// tests can stand in for them: the message sink (every message box and message dialog), the exit
// hook, the URL and document opener, the file dialogs and the program launcher.
//
// The program uses the widget implementations installed by default. A test installs a recording
// implementation (TRecordingUi, recordingui.h) that records what would have been shown and answers
// dialogs, so that no test blocks on a modal box or ends the test runner.
//
// All services are called on the user-interface thread. Code on a worker reaches them through the
// blocking hand-over Synchronize (beklesinu.h).
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>

class QFileDialog;
class QWidget;

// Kinds of message dialog. The values are those the callers pass and the tables use.
enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Buttons of a message dialog, in the order in which the dialog lays them out.
enum TMsgDlgBtn {
    mbYes = 0, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,
    mbClose
};
inline constexpr int kMsgDlgBtnCount = 12;

// A set of buttons: ShowMessageDialog(..., mtConfirmation, {mbYes, mbNo}, mbNo, 0).
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            FBits |= Bit(b);
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return (FBits & Bit(b)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr bool operator==(const TMsgDlgButtons &) const = default;

private:
    static constexpr uint16_t Bit(TMsgDlgBtn b) { return uint16_t(1u << int(b)); }
    uint16_t FBits = 0;
};

// Modal results: what a dialog returns for the button that closed it.
enum TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrClose = 8, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};

// The caption of the program's plain message boxes and error boxes.
QString ApplicationTitle();  // "Tolvar Otomotiv B2B"

// Button captions, results and titles of the message dialog.
QString MsgDlgButtonCaption(TMsgDlgBtn b);   // "Evet", "Hayır", "Tamam", "Vazgeç", ...
int MsgDlgButtonResult(TMsgDlgBtn b);        // mrYes, mrNo, mrOk, ...; 0 for Help (it does not close)
QString MsgDlgTitle(TMsgDlgType kind);       // "Uyarı", "Hata", "Bilgi", "Soru"; the title for others
// The system sound of a kind, as the beep number the program has always used (48 exclamation,
// 16 hand, 64 asterisk, 32 question); -1 when the kind plays none.
int MsgDlgBeep(TMsgDlgType kind);
// What Escape and the close box answer: Cancel if the set has it, else No, else OK (else Cancel).
int MsgDlgEscapeResult(TMsgDlgButtons buttons);

// ---- the services

class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    // A plain box with one OK button (caption: the application title) that waits for the user.
    virtual void ShowMessage(const QString &caption, const QString &text) = 0;
    // The program's error box for an error that no handler caught.
    virtual void ShowError(const QString &text) = 0;
    // The message dialog; returns the modal result of the button that closed it.
    virtual int MessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                              TMsgDlgBtn defaultButton) = 0;
};

class TExitHook {
public:
    virtual ~TExitHook() = default;
    // Ends the process at once with the exit code: no window is destroyed, nothing is written.
    // A test implementation records the call and returns; callers return right after it.
    virtual void Exit(int code) = 0;
};

class TUrlOpener {
public:
    virtual ~TUrlOpener() = default;
    virtual bool OpenUrl(const QUrl &url) = 0;             // in the user's browser / mail program
    virtual bool OpenDocument(const QString &path) = 0;    // a local file with its usual program
};

// A file dialog request; an empty answer means the user cancelled.
struct TFileDialogRequest {
    QString Caption;
    QString Directory;
    QString FileName;   // suggested file name (save only)
    QString Filter;     // "Excel|*.xls*" style or Qt style "Excel (*.xls*)"
};

class TFileDialogs {
public:
    virtual ~TFileDialogs() = default;
    virtual QString GetSaveFileName(QWidget *parent, const TFileDialogRequest &request) = 0;
    virtual QString GetOpenFileName(QWidget *parent, const TFileDialogRequest &request) = 0;
};

// The save dialog as the program shows it (Qt's own file dialog, in Turkish), before it is run.
std::unique_ptr<QFileDialog> NewSaveFileDialog(QWidget *parent, const TFileDialogRequest &request);

class TProgramLauncher {
public:
    virtual ~TProgramLauncher() = default;
    // Starts a program detached from this one; false when it cannot be started.
    virtual bool StartProgram(const QString &program, const QStringList &arguments) = 0;
};

// ---- the current implementations

TMessageSink &MessageSink();
TExitHook &ExitHook();
TUrlOpener &UrlOpener();
TFileDialogs &FileDialogs();
TProgramLauncher &ProgramLauncher();

// Install a replacement (not owned); nullptr restores the widget implementation. Each returns the
// replacement that was installed before, so that a scope can put it back.
TMessageSink *SetMessageSink(TMessageSink *sink);
TExitHook *SetExitHook(TExitHook *hook);
TUrlOpener *SetUrlOpener(TUrlOpener *opener);
TFileDialogs *SetFileDialogs(TFileDialogs *dialogs);
TProgramLauncher *SetProgramLauncher(TProgramLauncher *launcher);

// ---- short forms for callers

// The plain box of the program: caption ApplicationTitle(), the text, one OK button.
void ShowMessage(const QString &text);
// The program's error box.
void ShowErrorBox(const QString &text);
// The error's own message: Exception::Message() (the server's text of an EServerError as it
// stands, our own Turkish texts for the others), what() of other standard exceptions, Turkish
// texts for a lack of memory and for anything else.
QString ExceptionText(const std::exception_ptr &e);
// Shows the current or given exception's own message (ExceptionText) in the program's error box;
// for catch (...) blocks of handlers and completions, so that no exception crosses the event loop.
void ShowException(const std::exception_ptr &e);
// Writes technical detail of a failure to the program's log (standard error), not to the user.
void LogErrorDetail(const QString &detail);

// Why a file could not be written, as a Turkish sentence for the user, found by looking at the
// path itself (a folder of that name, a missing folder, no permission); a general sentence when
// none of these is the cause. The system's own text goes to the log.
QString FileSaveErrorText(const QString &path);

// The text every window shows when the server cannot be reached.
QString ConnectionFailedMessage();   // "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"
// A connection that waits for another call of this program: the server is not unreachable.
QString ConnectionBusyMessage();
// Ends the program through the exit hook (exit code 0 unless given).
void ExitProgram(int code = 0);

// The main window that dialogs centre on: the one set here, else the first visible QMainWindow.
void SetMainWindow(QWidget *w);
QWidget *MainWindow();
// True on the thread of the application object (also when there is none yet).
bool IsUiThread();
