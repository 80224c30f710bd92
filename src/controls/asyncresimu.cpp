#include "asyncresimu.h"

#include "picturedecode.h"

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// True when the transfer brought the server's whole answer: without an error, or with an HTTP
// error status, which is an answer like any other (a 404 may carry a picture). A transfer broken
// off on the way (connection lost, time-out, abandoned) is not, whatever part of the body came.
bool TransferCompleted(const QNetworkReply &reply, qint64 bodySize)
{
    const QNetworkReply::NetworkError e = reply.error();
    if (e == QNetworkReply::NoError)
        return true;
    const bool httpStatus = (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
                            (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
    if (!httpStatus || !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    // An error status is reported as soon as the header arrives, so a connection lost later in
    // the body does not change the error: the body is whole only when it has its announced length.
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return !length.isValid() || length.toLongLong() == bodySize;
}

// The reader for a content type: its first six characters dropped, the rest in lower case;
// empty for a type the control does not show.
QByteArray PictureFormat(const QString &ContentType)
{
    const QString T = ContentType.mid(6).toLower();
    if (T == QLatin1String("png"))
        return "png";
    if (T == QLatin1String("bmp"))
        return "bmp";
    if (T == QLatin1String("jpeg") || T == QLatin1String("jpg"))
        return "jpeg";
    return {};
}

}  // namespace

TAsyncResim::TAsyncResim(QWidget *AOwner) : TImage(AOwner), FHTTPClient(std::make_unique<QNetworkAccessManager>())
{
    SetStretch(true);
    SetProportional(true);
    SetCenter(true);
    SetTransparent(true);
}

TAsyncResim::~TAsyncResim()
{
    // Nothing of a transfer may reach the control from here on: cut the reply off first, then
    // abort it; the client goes with its replies.
    AbandonTransfer();
    FHTTPClient.reset();
}

void TAsyncResim::SetUrl(const QString &V)
{
    if (V == FUrl)
        return;
    FUrl = V;
    AbandonTransfer();
    StartDownload();
}

void TAsyncResim::StartDownload()
{
    if (FUrl.isEmpty())
        return;
    QNetworkRequest request{QUrl(FUrl)};
    request.setTransferTimeout(FTransferTimeoutMs);
    QNetworkReply *reply = FHTTPClient->get(request);
    // The network thread stops reading from the connection while this much waits unread, so a
    // body that never ends cannot pile up there whatever this thread is doing.
    reply->setReadBufferSize(kReadBufferSize);
    FHTTPRequest = reply;
    FBody.clear();
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (ReceiveData(reply))
            return;
        AbandonTransfer();
        emit Finished();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Geldi(reply); });
    // The request's own time-out only counts silence; a server that keeps sending a byte now
    // and then must not hold the transfer open either, so the whole transfer is bounded too.
    QTimer::singleShot(FTransferTimeoutMs, reply, [this, reply] {
        if (reply != FHTTPRequest.data())
            return;
        AbandonTransfer();
        emit Finished();
    });
}

void TAsyncResim::AbandonTransfer()
{
    FBody = QByteArray();
    if (FDecoding) {
        // The decoding runs to its end on its own thread; its picture goes nowhere.
        FDecoding->disconnect(this);
        FDecoding->deleteLater();
        FDecoding = nullptr;
    }
    QNetworkReply *reply = FHTTPRequest.data();
    FHTTPRequest.clear();
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

bool TAsyncResim::ReceiveData(QNetworkReply *reply)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > FMaxBodySize)
        return false;
    // One byte past the cap is enough to know the body is too large.
    FBody += reply->read(FMaxBodySize + 1 - FBody.size());
    return FBody.size() <= FMaxBodySize;
}

void TAsyncResim::Geldi(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != FHTTPRequest.data())
        return;
    const bool whole = ReceiveData(reply) && TransferCompleted(*reply, FBody.size());
    const QByteArray format = PictureFormat(QString::fromLatin1(reply->rawHeader("Content-Type")));
    FHTTPRequest.clear();
    if (whole && !FBody.isEmpty() && !format.isEmpty()) {
        Decode(format);
        return;
    }
    FBody = QByteArray();
    emit Finished();
}

void TAsyncResim::Decode(const QByteArray &format)
{
    FDecoding = new QFutureWatcher<QImage>(this);
    QFutureWatcher<QImage> *watcher = FDecoding;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        FDecoding = nullptr;
        const QImage picture = watcher->result();
        if (!picture.isNull())
            SetPicture(picture);
        emit Finished();
    });
    watcher->setFuture(QtConcurrent::run([body = std::exchange(FBody, {}), format] {
        return DecodePicture(body, format, true);
    }));
}

bool TAsyncResim::LoadPictureFromStream(const QString &ContentType, QIODevice &Stream)
{
    const QByteArray format = PictureFormat(ContentType);
    if (format.isEmpty())
        return false;
    Stream.seek(0);
    const QImage picture = DecodePicture(Stream.readAll(), format, true);
    if (picture.isNull())
        return false;
    SetPicture(picture);
    return true;
}
