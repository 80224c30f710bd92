#pragma once
// TAsyncResim: a picture control that loads its picture from an address over HTTP.
//
// Setting Url to a new, non-empty address starts a GET in the background; the window goes on
// working meanwhile. When the answer arrives with a body, its "Content-Type" decides the format:
// the first six characters are dropped and the rest is taken in lower case, so "image/png" reads
// "png" and "IMAGE/JPEG" reads "jpeg"; "png", "bmp", "jpeg" and "jpg" are decoded as that format
// (the body is not sniffed), anything else ("gif", "png; charset=x", an HTML page) is ignored.
// The status code is not looked at: a 404 that carries a picture still shows it. Only a completed
// transfer is decoded: one broken off on the way (connection closed mid-body, time-out) is not,
// whatever part of the body arrived. An empty body, a failed transfer or a body that does not
// decode leaves the picture as it was, silently.
//
// Only the answer to the current address counts: setting another address (or an empty one)
// abandons the transfer under way, so a slow earlier answer never replaces a newer picture.
// Every transfer has a time-out and a body size cap. The cap holds where the bytes arrive: the
// network thread keeps no more than a small read buffer unread, and the body is read into a buffer
// that never grows past the cap. The body is decoded off the user-interface thread, within the
// bounds of picturedecode.h. Destroying the control, or setting an empty address, aborts its
// transfer and drops its decoding; nothing of them reaches the control afterwards.
#include "imagecontrol.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <memory>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
template <typename T>
class QFutureWatcher;

class TAsyncResim : public TImage {
    Q_OBJECT
public:
    // A transfer that takes longer in all, or stays silent that long, is abandoned.
    static constexpr int kDefaultTransferTimeoutMs = 30000;
    // Larger bodies are abandoned as soon as their size is known or their bytes pass it.
    static constexpr qint64 kDefaultMaxBodySize = 16 * 1024 * 1024;
    // What the network thread may hold unread before it stops reading from the connection.
    static constexpr qint64 kReadBufferSize = 64 * 1024;

    // Stretch, Proportional, Center and Transparent start switched on.
    explicit TAsyncResim(QWidget *AOwner = nullptr);
    ~TAsyncResim() override;

    const QString &Url() const { return FUrl; }
    // The same address again does nothing; an empty one starts nothing and keeps the picture.
    void SetUrl(const QString &V);

    void SetTransferTimeout(int ms) { FTransferTimeoutMs = ms; }
    void SetMaxBodySize(qint64 bytes) { FMaxBodySize = bytes; }

    // Decodes Stream (from its start) by ContentType as described above, on the calling thread,
    // and makes it the picture. False, with the picture unchanged, for an unknown type or a body
    // that does not decode.
    bool LoadPictureFromStream(const QString &ContentType, QIODevice &Stream);

    // A transfer or its decoding is under way (for tests and the dialogs that wait for it).
    bool IsLoading() const { return !FHTTPRequest.isNull() || FDecoding; }

signals:
    // Every answer of the current address has been handled (picture taken or not).
    void Finished();

private:
    void StartDownload();
    void AbandonTransfer();
    // Takes what has arrived into FBody; false (and the transfer abandoned) past the cap.
    bool ReceiveData(QNetworkReply *reply);
    void Geldi(QNetworkReply *reply);
    void Decode(const QByteArray &format);

    QString FUrl;
    std::unique_ptr<QNetworkAccessManager> FHTTPClient;
    QPointer<QNetworkReply> FHTTPRequest;   // the transfer of the current address
    QByteArray FBody;                       // its body so far
    QFutureWatcher<QImage> *FDecoding = nullptr;   // the decoding of its body
    int FTransferTimeoutMs = kDefaultTransferTimeoutMs;
    qint64 FMaxBodySize = kDefaultMaxBodySize;
};
