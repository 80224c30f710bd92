#include "login/dosyaindir.h"

#include "common/selvora.h"
#include "login/girisformu.h"
#include "tolvarconfig.h"
#include "toolwindow.h"
#include "uiservices.h"
#include "utils.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <zlib.h>

namespace {
constexpr int kTimeoutMs = 60000;

} // namespace

// Undoes the body's Content-Encoding as the bytes arrive. The request names the encodings it
// accepts itself ("gzip, deflate"), so the network layer hands the body over as it came.
class Tdosyaindir::TBodyDecoder {
public:
    ~TBodyDecoder()
    {
        if (FInflating)
            ::inflateEnd(&FZ);
    }

    // False for an encoding the request did not offer.
    bool Start(const QByteArray &contentEncoding)
    {
        const QByteArray e = contentEncoding.trimmed().toLower();
        if (e.isEmpty() || e == "identity")
            return true;
        if (e != "gzip" && e != "x-gzip" && e != "deflate")
            return false;
        FEncoded = true;
        FGzip = e != "deflate";
        return true;
    }

    // Appends what chunk decodes to; false when the body is not valid in its encoding.
    bool Decode(const QByteArray &chunk, QByteArray &out)
    {
        if (!FEncoded) {
            out += chunk;
            return true;
        }
        FPending += chunk;
        if (!FInflating) {
            // "deflate" is meant to come in a zlib wrapper, but some servers send the bare stream.
            if (!FGzip && FPending.size() < 2)
                return true;
            int bits = 16 + MAX_WBITS;
            if (!FGzip) {
                const auto cmf = uchar(FPending[0]), flg = uchar(FPending[1]);
                bits = (cmf & 0x0F) == Z_DEFLATED && (cmf * 256 + flg) % 31 == 0 ? MAX_WBITS : -MAX_WBITS;
            }
            if (::inflateInit2(&FZ, bits) != Z_OK)
                return false;
            FInflating = true;
        }
        if (FEnded) {
            FPending.clear();  // whatever follows the end of the stream is not ours
            return true;
        }
        FZ.next_in = reinterpret_cast<Bytef *>(FPending.data());
        FZ.avail_in = uInt(FPending.size());
        char buffer[16384];
        for (;;) {
            FZ.next_out = reinterpret_cast<Bytef *>(buffer);
            FZ.avail_out = sizeof buffer;
            const int r = ::inflate(&FZ, Z_NO_FLUSH);
            if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
                return false;
            out.append(buffer, qsizetype(sizeof buffer - FZ.avail_out));
            if (r == Z_STREAM_END) {
                FEnded = true;
                break;
            }
            if (FZ.avail_out != 0)
                break;  // all input taken
        }
        FPending.clear();
        return true;
    }

    // The encoded stream has reached its end (always so for a body without encoding).
    bool Complete() const { return !FEncoded || FEnded; }

private:
    z_stream FZ{};
    QByteArray FPending;
    bool FEncoded = false;
    bool FGzip = false;
    bool FInflating = false;
    bool FEnded = false;
};

Tdosyaindir::Tdosyaindir(QWidget *AOwner, int _y) : QDialog(AOwner)
{
    CentreWhenShown(this, TCentreOn::Screen);
    setObjectName(QStringLiteral("dosyaindir"));
    setWindowTitle(QStringLiteral("Dosya İndir"));
    SetToolWindowFrame(this);
    setFixedSize(543, 309);
    setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 11));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    sLabel1 = new QLabel(this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->setAlignment(Qt::AlignCenter);
    sLabel1->setWordWrap(true);
    sLabel1->setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 27));
    sLabel1->setStyleSheet(QStringLiteral("color: rgb(67, 76, 88); background: transparent;"));
    sLabel1->setText(QStringLiteral("Tolvar Otomotiv B2B Programının\nYeni versiyonu indirilecektir\n"
                                    "Lütfen Bekleyiniz...!\nVersion: ")
                     + QString::number(_y) + u'-' + QString::number(Tgirisform::ClientVersion));
    layout->addWidget(sLabel1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(58);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(4, 2, 4, 4);
    bilgi = new QLabel(QStringLiteral("bilgi"), Panel1);
    bilgi->setObjectName(QStringLiteral("bilgi"));
    bilgi->setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 13, true));
    panel->addWidget(bilgi);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    panel->addWidget(ProgressBar1, 1);
    layout->addWidget(Panel1);

    FUrl = QUrl(UpdateUrl());
    basladi = false;
}

Tdosyaindir::~Tdosyaindir()
{
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
    }
    if (FFile)
        FFile->cancelWriting();
    delete FFile;
}

QString Tdosyaindir::TargetPath()
{
    return GetDownloadsFolder() + QStringLiteral("/TolvarSetup.exe");
}

QString Tdosyaindir::ProgressText(qint64 readCount, qint64 contentLength)
{
    QLocale l;  // the user's decimal separator, no grouping (as "%f" prints)
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    const double percent = double(readCount) / double(contentLength) * 100.0;
    const double mb = 1024.0 * 1024.0;
    return QStringLiteral("Bilgi: %") + l.toString(percent, 'f', 2) + QStringLiteral("  İndirilen: ")
           + l.toString(double(readCount) / mb, 'f', 2) + u'/' + l.toString(double(contentLength) / mb, 'f', 2)
           + QStringLiteral(" Mb");
}

void Tdosyaindir::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void Tdosyaindir::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Where no window manager activates the window, its showing starts the download.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void Tdosyaindir::closeEvent(QCloseEvent *e)
{
    if (FClosable)
        QDialog::closeEvent(e);
    else
        e->ignore();
}

void Tdosyaindir::reject()
{
    if (FClosable)
        QDialog::reject();
}

void Tdosyaindir::FormActivate()
{
    Download();
}

namespace {
// What the user is told when the download fails on the network; Qt's own text goes to the log.
QString DownloadErrorText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("Güncelleme sunucusu zamanında yanıt vermedi. Lütfen biraz sonra tekrar deneyin.");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("Güncelleme sunucusuna bağlanılamadı. İnternet bağlantınızı kontrol edip tekrar deneyin.");
    default:
        return QStringLiteral("Güncelleme dosyası indirilemedi. Lütfen biraz sonra tekrar deneyin.");
    }
}
}  // namespace

void Tdosyaindir::Download()
{
    if (basladi)
        return;
    basladi = true;

    const QString path = TargetPath();
    if (QFile::exists(path))
        QFile::remove(path);

    FFile = new QSaveFile(path);
    if (!FFile->open(QIODevice::WriteOnly)) {
        SaveFailed(FFile->errorString());
        return;
    }
    FReceived = 0;
    FDecoder.reset();

    QNetworkRequest request(FUrl);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,"
                                   "image/apng,*/*;q=0.8");
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    request.setRawHeader("Accept-Language", "en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4");
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                                       "(KHTML, like Gecko) Chrome/60.0.3112.32 Safari/537.36");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(kTimeoutMs);

    FNet = new QNetworkAccessManager(this);
    FReply = FNet->get(request);
    connect(FReply, &QNetworkReply::readyRead, this, &Tdosyaindir::ReadBody);
    connect(FReply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { NetHTTPClient1ReceiveData(AnnouncedLength(), received); });
    connect(FReply, &QNetworkReply::finished, this, &Tdosyaindir::Finished);
}

qint64 Tdosyaindir::AnnouncedLength() const
{
    // The length the server announced for the body as it travels (encoded, if it is); -1 when none.
    if (!FReply)
        return -1;
    const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

void Tdosyaindir::NetHTTPClient1ReceiveData(qint64 AContentLength, qint64 AReadCount)
{
    if (AContentLength <= 0)
        return;
    bilgi->setText(ProgressText(AReadCount, AContentLength));
    // The bar counts in units that fit its int range.
    qint64 unit = 1;
    while (AContentLength / unit > INT_MAX)
        unit *= 1024;
    ProgressBar1->setMaximum(int(AContentLength / unit));
    ProgressBar1->setValue(int(qMin(AReadCount, AContentLength) / unit));
}

void Tdosyaindir::ReadBody()
{
    if (!FReply || !FFile)
        return;
    const QByteArray chunk = FReply->readAll();
    if (chunk.isEmpty())
        return;
    FReceived += chunk.size();
    const QVariant status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return;  // an error page: nothing to save; the end of the transfer reports the status
    if (!FDecoder) {
        FDecoder = std::make_unique<TBodyDecoder>();
        const QByteArray encoding = FReply->rawHeader("Content-Encoding");
        if (!FDecoder->Start(encoding)) {
            FailRequest(QStringLiteral("Bilinmeyen içerik kodlaması: ") + QString::fromLatin1(encoding));
            return;
        }
    }
    QByteArray body;
    if (!FDecoder->Decode(chunk, body)) {
        FailRequest(QStringLiteral("İndirilen dosya bozuk"));
        return;
    }
    if (FFile->write(body) != body.size()) {
        StopTransfer();
        SaveFailed(FFile->errorString());
    }
}

void Tdosyaindir::StopTransfer()
{
    QNetworkReply *reply = FReply;
    FReply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void Tdosyaindir::FailRequest(const QString &error)
{
    StopTransfer();
    NetHTTPClient1RequestError(error);
}

void Tdosyaindir::Finished()
{
    QNetworkReply *reply = FReply;
    FReply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    // What is left of the body.
    FReply = reply;
    while (FReply && FFile && reply->bytesAvailable() > 0)
        ReadBody();
    if (!FReply)
        return;  // the body could not be decoded or written: the user has been told
    FReply = nullptr;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        LogErrorDetail(QStringLiteral("İndirme %1: HTTP %2").arg(FUrl.toString()).arg(status.toInt()));
        NetHTTPClient1RequestError(DownloadErrorText(QNetworkReply::UnknownContentError));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        LogErrorDetail(QStringLiteral("İndirme %1: %2").arg(FUrl.toString(), reply->errorString()));
        NetHTTPClient1RequestError(DownloadErrorText(reply->error()));
        return;
    }
    // A body whose length was announced must have arrived whole.
    FReply = reply;
    const qint64 announced = AnnouncedLength();
    FReply = nullptr;
    if ((announced >= 0 && announced != FReceived) || (FDecoder && !FDecoder->Complete())) {
        NetHTTPClient1RequestError(QStringLiteral("Dosya eksik indirildi (%1/%2 bayt)").arg(FReceived).arg(announced));
        return;
    }
    if (!FFile->commit()) {
        SaveFailed(FFile->errorString());
        return;
    }
    delete FFile;
    FFile = nullptr;
    RunSetup(TargetPath());
}

void Tdosyaindir::RunSetup(const QString &path)
{
    // Downloaded files carry no execute permission.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ReadOwner);
    ProgramLauncher().StartProgram(path, {QStringLiteral("/silent")});
    EndProcess();
}

void Tdosyaindir::EndProcess()
{
    ExitProgram(0);
    // Only a test's exit hook comes back here: the window ends as the ended process would, with
    // "OK", which tells the login that the process has ended.
    FClosable = true;
    done(QDialog::Accepted);
}

void Tdosyaindir::NetHTTPClient1RequestError(const QString &AError)
{
    if (FFile) {
        FFile->cancelWriting();
        delete FFile;
        FFile = nullptr;
    }
    MessageSink().MessageDialog(QStringLiteral("Hata Oluştu !\nHata: ") + AError, mtError, {mbOK}, mbOK);
    EndProcess();
}

void Tdosyaindir::SaveFailed(const QString &error)
{
    LogErrorDetail(QStringLiteral("%1: %2").arg(TargetPath(), error));
    if (FFile) {
        FFile->cancelWriting();
        delete FFile;
        FFile = nullptr;
    }
    // The file cannot be saved: the user is told and may close the window; the login then goes on.
    FClosable = true;
    ShowErrorBox(QStringLiteral("Dosya kaydedilemedi: ") + TargetPath() + u'\n' + FileSaveErrorText(TargetPath()));
}
