/*
 * Records each user-interface service call that a test makes and answers it from queued or preset
 * values instead of showing anything. The constructor installs the object in all five service
 * slots and keeps the services those slots held before, and the destructor puts them back. All
 * recorded state sits behind FLock, so calls made from worker threads are recorded too. Message
 * dialogs take the next queued answer, file dialogs the next queued name, and the opener and
 * launcher return a result set beforehand.
 */
#include "recordingui.h"

#include <QMutexLocker>

// Each Set* call returns the service that was installed until now, which is kept so the destructor
// can restore it.
TRecordingUi::TRecordingUi()
    : FPrevSink(SetMessageSink(this)),
      FPrevExit(SetExitHook(this)),
      FPrevOpener(SetUrlOpener(this)),
      FPrevFileDialogs(SetFileDialogs(this)),
      FPrevLauncher(SetProgramLauncher(this))
{
}

TRecordingUi::~TRecordingUi()
{
    SetMessageSink(FPrevSink);
    SetExitHook(FPrevExit);
    SetUrlOpener(FPrevOpener);
    SetFileDialogs(FPrevFileDialogs);
    SetProgramLauncher(FPrevLauncher);
}

void TRecordingUi::QueueAnswer(int modalResult)
{
    QMutexLocker l(&FLock);
    FAnswers.enqueue(modalResult);
}

void TRecordingUi::SetOnMessage(std::function<void(const TRecordedMessage &)> f)
{
    QMutexLocker l(&FLock);
    FOnMessage = std::move(f);
}

QList<TRecordedMessage> TRecordingUi::Messages() const
{
    QMutexLocker l(&FLock);
    return FMessages;
}

QStringList TRecordingUi::Texts() const
{
    QStringList out;
    // Messages() hands back a copy taken under the lock, so this loop runs without holding it.
    for (const TRecordedMessage &m : Messages())
        out << m.Text;
    return out;
}

void TRecordingUi::ClearMessages()
{
    QMutexLocker l(&FLock);
    FMessages.clear();
}

void TRecordingUi::Record(TRecordedMessage m)
{
    // Taken on the calling thread, the thread that asked for the message, before any lock is held.
    m.OnUiThread = IsUiThread();
    // The callback is copied under the lock and called after it is released, so a callback that
    // calls Messages(), QueueAnswer or raises another message does not deadlock on the
    // non-recursive FLock.
    std::function<void(const TRecordedMessage &)> onMessage;
    {
        QMutexLocker l(&FLock);
        FMessages.append(m);
        onMessage = FOnMessage;
    }
    if (onMessage)
        onMessage(m);
}

void TRecordingUi::ShowMessage(const QString &caption, const QString &text)
{
    TRecordedMessage m;
    m.What = TRecordedMessage::Message;
    m.Caption = caption;
    m.Text = text;
    Record(m);
}

void TRecordingUi::ShowError(const QString &text)
{
    TRecordedMessage m;
    m.What = TRecordedMessage::Error;
    m.Caption = ApplicationTitle();
    m.Text = text;
    m.Kind = mtError;
    Record(m);
}

int TRecordingUi::MessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                                TMsgDlgBtn defaultButton)
{
    TRecordedMessage m;
    m.What = TRecordedMessage::Dialog;
    m.Caption = MsgDlgTitle(kind);
    m.Text = msg;
    m.Kind = kind;
    m.Buttons = buttons;
    m.DefaultButton = defaultButton;
    {
        QMutexLocker l(&FLock);
        // Dequeued under the lock so two threads never take the same answer; with an empty queue
        // the default button answers, e.g. defaultButton mbNo gives mrNo. Result is set before
        // Record so the callback already sees it.
        m.Result = FAnswers.isEmpty() ? MsgDlgButtonResult(defaultButton) : FAnswers.dequeue();
    }
    Record(m);
    return m.Result;
}

QList<int> TRecordingUi::ExitCodes() const
{
    QMutexLocker l(&FLock);
    return FExitCodes;
}

void TRecordingUi::Exit(int code)
{
    QMutexLocker l(&FLock);
    FExitCodes.append(code);
}

QList<QUrl> TRecordingUi::OpenedUrls() const
{
    QMutexLocker l(&FLock);
    return FUrls;
}

QStringList TRecordingUi::OpenedDocuments() const
{
    QMutexLocker l(&FLock);
    return FDocuments;
}

void TRecordingUi::SetOpenResult(bool ok)
{
    QMutexLocker l(&FLock);
    FOpenResult = ok;
}

// OpenUrl and OpenDocument share FOpenResult, so one SetOpenResult call governs both.
bool TRecordingUi::OpenUrl(const QUrl &url)
{
    QMutexLocker l(&FLock);
    FUrls.append(url);
    return FOpenResult;
}

bool TRecordingUi::OpenDocument(const QString &path)
{
    QMutexLocker l(&FLock);
    FDocuments.append(path);
    return FOpenResult;
}

void TRecordingUi::QueueFileName(const QString &name)
{
    QMutexLocker l(&FLock);
    FFileNames.enqueue(name);
}

QList<TFileDialogRequest> TRecordingUi::SaveRequests() const
{
    QMutexLocker l(&FLock);
    return FSaveRequests;
}

QList<TFileDialogRequest> TRecordingUi::OpenRequests() const
{
    QMutexLocker l(&FLock);
    return FOpenRequests;
}

// Called only from the two file-dialog methods, which already hold FLock; an empty queue gives an
// empty name, which callers take as a cancelled dialog.
QString TRecordingUi::NextFileName() { return FFileNames.isEmpty() ? QString() : FFileNames.dequeue(); }

QString TRecordingUi::GetSaveFileName(QWidget *, const TFileDialogRequest &request)
{
    QMutexLocker l(&FLock);
    FSaveRequests.append(request);
    return NextFileName();
}

QString TRecordingUi::GetOpenFileName(QWidget *, const TFileDialogRequest &request)
{
    QMutexLocker l(&FLock);
    FOpenRequests.append(request);
    return NextFileName();
}

QList<TRecordedLaunch> TRecordingUi::Launches() const
{
    QMutexLocker l(&FLock);
    return FLaunches;
}

void TRecordingUi::SetLaunchResult(bool ok)
{
    QMutexLocker l(&FLock);
    FLaunchResult = ok;
}

// The launch is recorded even when FLaunchResult reports failure.
bool TRecordingUi::StartProgram(const QString &program, const QStringList &arguments)
{
    QMutexLocker l(&FLock);
    FLaunches.append({program, arguments});
    return FLaunchResult;
}
