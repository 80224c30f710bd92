#include "asyncresimu.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// True when the transfer brought the server's whole answer: without an error, or with an HTTP
// error status, which is an answer like any other (a 404 may carry a picture). A transfer broken
// off on the way (connection lost, time-out, abandoned) is not, whatever part of the body came.
bool TransferCompleted(const QNetworkReply &reply)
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
    return !length.isValid() || length.toLongLong() == reply.bytesAvailable();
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
    FHTTPRequest = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &TAsyncResim::ReceiveData);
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
    QNetworkReply *reply = FHTTPRequest.data();
    FHTTPRequest.clear();
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void TAsyncResim::ReceiveData(qint64 received, qint64 total)
{
    if (received > FMaxBodySize || total > FMaxBodySize) {
        AbandonTransfer();
        emit Finished();
    }
}

void TAsyncResim::Geldi(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != FHTTPRequest.data())
        return;
    FHTTPRequest.clear();
    if (TransferCompleted(*reply) && reply->bytesAvailable() <= FMaxBodySize) {
        QByteArray body = reply->readAll();
        if (!body.isEmpty()) {
            QBuffer stream(&body);
            stream.open(QIODevice::ReadOnly);
            LoadPictureFromStream(QString::fromLatin1(reply->rawHeader("Content-Type")), stream);
        }
    }
    emit Finished();
}

bool TAsyncResim::LoadPictureFromStream(const QString &ContentType, QIODevice &Stream)
{
    const QString T = ContentType.mid(6).toLower();
    QByteArray format;
    if (T == QLatin1String("png"))
        format = "png";
    else if (T == QLatin1String("bmp"))
        format = "bmp";
    else if (T == QLatin1String("jpeg") || T == QLatin1String("jpg"))
        format = "jpeg";
    else
        return false;
    Stream.seek(0);
    QImageReader reader(&Stream, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    SetPicture(picture);
    return true;
}
