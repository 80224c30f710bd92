#pragma once
// The update window: downloads the current set-up program, starts it with "/silent" and ends the
// client. Opened by the login when the server expects another client version. It only informs:
// no buttons, and the close button has no effect while the download runs.
//
// The download runs on the event loop (the window stays painted and responsive). The body is
// written to a temporary file beside the target and renamed over it only when the answer arrived
// whole: a 2xx status, when the server announced a length exactly that many bytes, and a gzip or
// deflate body decoded to its end. Anything
// else is a request error: the error box "Hata Oluştu !" with the error text, then the end of the
// process. The set-up program is made executable before it is started.
#include <QDialog>
#include <QUrl>
#include <memory>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QSaveFile;

class Tdosyaindir : public QDialog {
    Q_OBJECT
public:
    // The window ends with "OK" once it has ended the process, and with "Cancel" when the user
    // closes it after the file could not be saved.
    // _y: the client version the server expects. The label's last line reads "Version: _y-5".
    Tdosyaindir(QWidget *AOwner, int _y);
    ~Tdosyaindir() override;

    // The set-up program's download address (TOLVAR_UPDATE_URL or the maker's host).
    QUrl Address() const { return FUrl; }
    // Where the set-up program is saved: the downloads folder + "/TolvarSetup.exe".
    static QString TargetPath();
    // The progress text for a read count of a known length, e.g. under tr_TR
    // "Bilgi: %25,00  İndirilen: 1,00/4,00 Mb".
    static QString ProgressText(qint64 readCount, qint64 contentLength);

    bool basladi = false;   // the download has been started

    QLabel *sLabel1 = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *bilgi = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

public slots:
    void reject() override;   // Escape: nothing while the download runs

protected:
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormActivate();
    void Download();
    void RunSetup(const QString &path);
    void NetHTTPClient1ReceiveData(qint64 AContentLength, qint64 AReadCount);
    void NetHTTPClient1RequestError(const QString &AError);
    qint64 AnnouncedLength() const;
    void ReadBody();
    void Finished();
    void SaveFailed(const QString &error);
    void StopTransfer();                      // aborts the reply; its signals no longer arrive
    void FailRequest(const QString &error);   // stops the transfer, then the request error
    void EndProcess();

    QUrl FUrl;
    QNetworkAccessManager *FNet = nullptr;
    QNetworkReply *FReply = nullptr;
    QSaveFile *FFile = nullptr;
    class TBodyDecoder;
    std::unique_ptr<TBodyDecoder> FDecoder;
    qint64 FReceived = 0;     // body bytes as they came over the network
    bool FClosable = false;   // the download ended without ending the process
};
