#pragma once
// A stand-in for every user-interface service, for tests: while a TRecordingUi lives it is the
// message sink, the exit hook, the URL opener, the file dialogs and the program launcher. It
// records each call and answers without showing anything, so nothing blocks and nothing ends the
// test runner. The previous services come back when it is destroyed.
//
//   TRecordingUi ui;
//   ui.QueueAnswer(mrNo);                       // the next message dialog answers No
//   window.DeleteButton->click();
//   QCOMPARE(ui.Messages().size(), 1);
//   QCOMPARE(ui.Messages()[0].Text, "Silinsin mi?");
#include "uiservices.h"

#include <QList>
#include <QMutex>
#include <QQueue>
#include <functional>

struct TRecordedMessage {
    enum TWhat { Message, Error, Dialog };
    TWhat What = Message;
    QString Caption;            // Message: the caption; Error: ApplicationTitle(); Dialog: the kind's title
    QString Text;
    TMsgDlgType Kind = mtCustom;         // Dialog only
    TMsgDlgButtons Buttons;              // Dialog only
    TMsgDlgBtn DefaultButton = mbOK;     // Dialog only
    int Result = mrOk;                   // what the call answered
    bool OnUiThread = true;              // was the call made on the user-interface thread
};

struct TRecordedLaunch {
    QString Program;
    QStringList Arguments;
};

class TRecordingUi final : public TMessageSink, public TExitHook, public TUrlOpener, public TFileDialogs,
                           public TProgramLauncher {
public:
    TRecordingUi();
    ~TRecordingUi() override;
    TRecordingUi(const TRecordingUi &) = delete;
    TRecordingUi &operator=(const TRecordingUi &) = delete;

    // ---- messages
    // Answers for the next message dialogs, in order; without one a dialog answers its default
    // button (as Enter would).
    void QueueAnswer(int modalResult);
    // Runs for every recorded message, on the calling thread, after it is recorded.
    void SetOnMessage(std::function<void(const TRecordedMessage &)> f);
    QList<TRecordedMessage> Messages() const;
    QStringList Texts() const;   // the texts of all messages, in order
    void ClearMessages();

    // ---- exit
    QList<int> ExitCodes() const;   // one entry per ExitProgram call

    // ---- opener
    QList<QUrl> OpenedUrls() const;
    QStringList OpenedDocuments() const;
    void SetOpenResult(bool ok);

    // ---- file dialogs: answers in order; without one a dialog is cancelled (empty name)
    void QueueFileName(const QString &name);
    QList<TFileDialogRequest> SaveRequests() const;
    QList<TFileDialogRequest> OpenRequests() const;

    // ---- launcher
    QList<TRecordedLaunch> Launches() const;
    void SetLaunchResult(bool ok);

    // The service interfaces.
    void ShowMessage(const QString &caption, const QString &text) override;
    void ShowError(const QString &text) override;
    int MessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                      TMsgDlgBtn defaultButton) override;
    void Exit(int code) override;
    bool OpenUrl(const QUrl &url) override;
    bool OpenDocument(const QString &path) override;
    QString GetSaveFileName(QWidget *parent, const TFileDialogRequest &request) override;
    QString GetOpenFileName(QWidget *parent, const TFileDialogRequest &request) override;
    bool StartProgram(const QString &program, const QStringList &arguments) override;

private:
    void Record(TRecordedMessage m);
    QString NextFileName();

    mutable QMutex FLock;
    QList<TRecordedMessage> FMessages;
    QQueue<int> FAnswers;
    std::function<void(const TRecordedMessage &)> FOnMessage;
    QList<int> FExitCodes;
    QList<QUrl> FUrls;
    QStringList FDocuments;
    bool FOpenResult = true;
    QQueue<QString> FFileNames;
    QList<TFileDialogRequest> FSaveRequests;
    QList<TFileDialogRequest> FOpenRequests;
    QList<TRecordedLaunch> FLaunches;
    bool FLaunchResult = true;

    TMessageSink *FPrevSink;
    TExitHook *FPrevExit;
    TUrlOpener *FPrevOpener;
    TFileDialogs *FPrevFileDialogs;
    TProgramLauncher *FPrevLauncher;
};
