/*
 * Holds the process-wide user-interface services (message sink, exit hook, URL and document
 * opener, file dialogs, program launcher), each in a slot with a widget or desktop default that
 * can be replaced at run time. The free functions such as ShowMessage, ShowErrorBox and
 * ExitProgram always go through the current service, so installing a replacement, as TRecordingUi
 * does, redirects them all. It also supplies the button captions, titles, beeps and result codes
 * that the message dialog and the recorder share, builds the save dialog, turns exceptions and
 * failed saves into text for the user, and finds the main window that dialogs centre on.
 */
#include "uiservices.h"

#include "errors.h"
#include "messagedialog.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <unistd.h>

QString ApplicationTitle() { return QStringLiteral("Tolvar Otomotiv B2B"); }

// Every enumerator has a case; the closing return is reached only by a value outside the
// enumeration.
QString MsgDlgButtonCaption(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return QStringLiteral("Evet");
    case mbNo: return QStringLiteral("Hayır");
    case mbOK: return QStringLiteral("Tamam");
    case mbCancel: return QStringLiteral("Vazgeç");
    case mbAbort: return QStringLiteral("İptal");
    case mbRetry: return QStringLiteral("Tekrar");
    case mbIgnore: return QStringLiteral("Atla");
    case mbAll: return QStringLiteral("Tümü");
    case mbNoToAll: return QStringLiteral("Tümüne Hayır");
    case mbYesToAll: return QStringLiteral("Tümüne Evet");
    case mbHelp: return QStringLiteral("Yardım");
    case mbClose: return QStringLiteral("Kapat");
    }
    return {};
}

int MsgDlgButtonResult(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    // Help answers mrNone; TMessageDialog connects no click to mbHelp, so that button never closes
    // the dialog.
    case mbHelp: return mrNone;
    case mbClose: return mrClose;
    }
    return mrNone;
}

QString MsgDlgTitle(TMsgDlgType kind)
{
    switch (kind) {
    case mtWarning: return QStringLiteral("Uyarı");
    case mtError: return QStringLiteral("Hata");
    case mtInformation: return QStringLiteral("Bilgi");
    case mtConfirmation: return QStringLiteral("Soru");
    default: return ApplicationTitle();
    }
}

// A value of zero or more makes ExecMessageDialog beep; -1, for mtCustom and any other kind, keeps
// it silent.
int MsgDlgBeep(TMsgDlgType kind)
{
    switch (kind) {
    case mtWarning: return 48;
    case mtError: return 16;
    case mtInformation: return 64;
    case mtConfirmation: return 32;
    default: return -1;
    }
}

// Escape follows Cancel, then No, then OK: {mbYes, mbNo} gives mrNo, {mbOK, mbCancel} gives
// mrCancel, and a set with none of them, e.g. {mbAbort, mbRetry}, still gives mrCancel.
int MsgDlgEscapeResult(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mbCancel))
        return mrCancel;
    if (buttons.Contains(mbNo))
        return mrNo;
    if (buttons.Contains(mbOK))
        return mrOk;
    return mrCancel;
}

namespace {
// Delphi-style filters ("Excel|*.xls*|Tümü|*.*") become Qt filters ("Excel (*.xls*);;Tümü (*.*)").
QString QtFilter(const QString &filter)
{
    // A filter without '|' is taken to be in Qt form already and is passed through unchanged.
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts come in description and pattern pairs; an unpaired description at the end is dropped.
    // "Excel|*.xls;*.xlsx" becomes "Excel (*.xls *.xlsx)", because Qt separates the patterns of
    // one filter with spaces.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

class TWidgetMessageSink final : public TMessageSink {
public:
    void ShowMessage(const QString &caption, const QString &text) override
    {
        TMessageDialog::TOptions o;
        o.Caption = caption;
        o.ShowIcon = false;
        ExecMessageDialog(text, mtCustom, {mbOK}, mbOK, o);
    }
    void ShowError(const QString &text) override
    {
        TMessageDialog::TOptions o;
        o.Caption = ApplicationTitle();
        ExecMessageDialog(text, mtError, {mbOK}, mbOK, o);
    }
    // Only MessageDialog enlarges the text, to 15 points; ShowMessage shows no icon and ShowError
    // uses the error kind's icon and beep.
    int MessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                      TMsgDlgBtn defaultButton) override
    {
        TMessageDialog::TOptions o;
        o.MessagePointSize = 15;
        return ExecMessageDialog(msg, kind, buttons, defaultButton, o);
    }
};

class TProcessExit final : public TExitHook {
public:
    // _exit ends the process at once: no static destructors, no atexit handlers, no return to the
    // event loop.
    void Exit(int code) override { ::_exit(code); }
};

class TDesktopOpener final : public TUrlOpener {
public:
    bool OpenUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
    bool OpenDocument(const QString &path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

class TWidgetFileDialogs final : public TFileDialogs {
public:
    QString GetSaveFileName(QWidget *parent, const TFileDialogRequest &r) override
    {
        const std::unique_ptr<QFileDialog> d = NewSaveFileDialog(parent, r);
        // A cancelled dialog, or an accepted one with no selection, gives an empty name.
        return d->exec() == QDialog::Accepted ? d->selectedFiles().value(0) : QString();
    }
    QString GetOpenFileName(QWidget *parent, const TFileDialogRequest &r) override
    {
        return QFileDialog::getOpenFileName(parent, r.Caption, r.Directory, QtFilter(r.Filter));
    }
};

class TDetachedLauncher final : public TProgramLauncher {
public:
    bool StartProgram(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
};

// A null Current means the default is in use. Set returns the previous override, nullptr when none
// was installed, so passing that back restores the default. Get returns a reference to the
// installed object itself, which must outlive every use through the slot.
template <class T>
struct TSlot {
    T *Default;
    std::atomic<T *> Current{nullptr};
    T &Get() const
    {
        T *c = Current.load();
        return c ? *c : *Default;
    }
    T *Set(T *replacement) { return Current.exchange(replacement); }
};

TWidgetMessageSink gWidgetSink;
TProcessExit gProcessExit;
TDesktopOpener gDesktopOpener;
TWidgetFileDialogs gWidgetFileDialogs;
TDetachedLauncher gDetachedLauncher;

TSlot<TMessageSink> gSink{&gWidgetSink};
TSlot<TExitHook> gExit{&gProcessExit};
TSlot<TUrlOpener> gOpener{&gDesktopOpener};
TSlot<TFileDialogs> gFileDialogs{&gWidgetFileDialogs};
TSlot<TProgramLauncher> gLauncher{&gDetachedLauncher};

// QPointer turns null when the widget is destroyed, so MainWindow then falls back to searching the
// top-level widgets.
QPointer<QWidget> gMainWindow;
}  // namespace

std::unique_ptr<QFileDialog> NewSaveFileDialog(QWidget *parent, const TFileDialogRequest &r)
{
    QString start = r.Directory;
    // Directory "/home/u" with FileName "a.xlsx" starts at "/home/u/a.xlsx"; no directory gives
    // the name alone, no name gives the directory.
    if (!r.FileName.isEmpty())
        start = start.isEmpty() ? r.FileName : start + QLatin1Char('/') + r.FileName;
    auto d = std::make_unique<QFileDialog>(parent, r.Caption, start, QtFilter(r.Filter));
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog opens with its columns at fixed widths, too narrow for the Turkish caption
    // "Değiştirilme Tarihi" over a date: the size and date columns follow their caption and
    // values, the name takes the rest, and the dialog opens wide enough for all four.
    if (auto *view = d->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        // When no tree view named "treeView" is found, columns and size stay as Qt set them.
        QHeaderView *header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        // Columns 1 and 3 are size and date; the type column keeps its own width.
        for (int column : {1, 3})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        // At least 760 by 460 pixels, larger when the dialog's size hint asks for more.
        d->resize(std::max(d->sizeHint().width(), 760), std::max(d->sizeHint().height(), 460));
    }
    return d;
}

TMessageSink &MessageSink() { return gSink.Get(); }
TExitHook &ExitHook() { return gExit.Get(); }
TUrlOpener &UrlOpener() { return gOpener.Get(); }
TFileDialogs &FileDialogs() { return gFileDialogs.Get(); }
TProgramLauncher &ProgramLauncher() { return gLauncher.Get(); }

TMessageSink *SetMessageSink(TMessageSink *sink) { return gSink.Set(sink); }
TExitHook *SetExitHook(TExitHook *hook) { return gExit.Set(hook); }
TUrlOpener *SetUrlOpener(TUrlOpener *opener) { return gOpener.Set(opener); }
TFileDialogs *SetFileDialogs(TFileDialogs *dialogs) { return gFileDialogs.Set(dialogs); }
TProgramLauncher *SetProgramLauncher(TProgramLauncher *launcher) { return gLauncher.Set(launcher); }

void ShowMessage(const QString &text) { MessageSink().ShowMessage(ApplicationTitle(), text); }

void ShowErrorBox(const QString &text) { MessageSink().ShowError(text); }

// Exception keeps its own message; bad_alloc is caught before std::exception, from which it
// derives. A null pointer skips the rethrow and, like any other thrown type, gets the generic
// text.
QString ExceptionText(const std::exception_ptr &e)
{
    try {
        if (e)
            std::rethrow_exception(e);
    } catch (const Exception &ex) {
        return ex.Message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Bellek yetersiz: işlem tamamlanamadı");
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
    }
    return QStringLiteral("Beklenmeyen bir hata oluştu");
}

QString ConnectionFailedMessage() { return QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"); }

QString ConnectionBusyMessage()
{
    return QStringLiteral("Sunucu bağlantısı şu anda başka bir işlemin yanıtını bekliyor. Lütfen o işlem bitince tekrar "
                          "deneyin.");
}

// The checks run in order: the path names a folder, the folder does not exist, no write permission
// on the folder or the existing file; anything else gets the disk-space and open-elsewhere
// message. Paths are shown with native separators.
QString FileSaveErrorText(const QString &path)
{
    const QFileInfo file(path);
    const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
    const QFileInfo folder(file.absolutePath());
    if (file.isDir())
        return QStringLiteral("\"%1\" bir klasörün adı. Lütfen dosya için başka bir ad seçin.").arg(shown);
    if (!folder.isDir())
        return QStringLiteral("\"%1\" klasörü bulunamadı. Lütfen başka bir klasör seçin.")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return QStringLiteral("\"%1\" dosyasını yazma izniniz yok. Lütfen başka bir klasör ya da ad seçin.").arg(shown);
    return QStringLiteral("\"%1\" dosyası yazılamadı. Diskte yer olduğunu ve dosyanın başka bir programda açık "
                          "olmadığını denetleyip tekrar deneyin.")
        .arg(shown);
}

void LogErrorDetail(const QString &detail) { qWarning().noquote() << detail; }

void ShowException(const std::exception_ptr &e) { ShowErrorBox(ExceptionText(e)); }

// Goes through the exit slot, so an installed recorder stores the code instead of ending the
// process.
void ExitProgram(int code) { ExitHook().Exit(code); }

void SetMainWindow(QWidget *w) { gMainWindow = w; }

// A window set with SetMainWindow wins; otherwise the first visible QMainWindow among the
// top-level widgets; nullptr when there is neither.
QWidget *MainWindow()
{
    if (gMainWindow)
        return gMainWindow;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}

bool IsUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Before the application object exists, every thread counts as the user-interface thread.
    return !app || QThread::currentThread() == app->thread();
}
