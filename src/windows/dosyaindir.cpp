/*
 * Downloads the setup program from UpdateUrl into the Downloads folder, shows the progress, then
 * starts the program with "/silent" and ends this one. Showing or activating the window calls
 * Download, which does its work only once. After that, the reply's readyRead feeds ReadBody, which
 * appends each chunk to a QSaveFile and counts FWritten, and downloadProgress feeds the label and
 * the bar. Its finished signal runs Finished, which reads what is left, checks the HTTP status,
 * the network error and the announced length, and commits the file. The window ignores closing
 * while FClosable is false, and only SaveFailed or EndProcess set it.
 */
#include "dosyaindir.h"

#include "girisformu.h"
#include "selvora.h"
#include "tolvarconfig.h"
#include "uiservices.h"
#include "utils.h"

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

namespace {
// Passed to setTransferTimeout: Qt aborts the reply when no data moves for 60 000 ms, and Finished
// then meets it as a network error.
constexpr int kTimeoutMs = 60000;

} // namespace

Tdosyaindir::Tdosyaindir(QWidget *AOwner, int _y) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("dosyaindir"));
    setWindowTitle(QStringLiteral("Dosya İndir"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
    // The version line joins _y and Tgirisform::ClientVersion with a hyphen; for example, _y 12
    // with ClientVersion 10 shows "Version: 12-10".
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
    // A placeholder range: NetHTTPClient1ReceiveData replaces the maximum once a length is
    // announced; without an announced length the bar stays at 0.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    panel->addWidget(ProgressBar1, 1);
    layout->addWidget(Panel1);

    FUrl = QUrl(UpdateUrl());
    // The activation handler and the show timer both call FormActivate; this flag lets only the
    // first call start the download.
    basladi = false;
}

Tdosyaindir::~Tdosyaindir()
{
    // A reply still running is disconnected before abort, so the finished signal that abort emits
    // cannot run Finished on a dialog being destroyed. cancelWriting then keeps the partial body
    // from being committed to the target path.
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
    // Callers pass a positive contentLength only. Example: 5 242 880 of 10 485 760 bytes gives
    // "Bilgi: %50,00  İndirilen: 5,00/10,00 Mb" under a Turkish locale.
    const double percent = double(readCount) / double(contentLength) * 100.0;
    const double mb = 1024.0 * 1024.0;
    return QStringLiteral("Bilgi: %") + l.toString(percent, 'f', 2) + QStringLiteral("  İndirilen: ")
           + l.toString(double(readCount) / mb, 'f', 2) + u'/' + l.toString(double(contentLength) / mb, 'f', 2)
           + QStringLiteral(" Mb");
}

void Tdosyaindir::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // Only becoming the active window counts, since losing activation sends the same event type.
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
    // FClosable stays false while the download runs, so the title-bar button does nothing; reject
    // below keeps the same rule, because Escape reaches it without a close event.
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

void Tdosyaindir::Download()
{
    if (basladi)
        return;
    // Set before anything can fail, so a failed open is not tried again on the next activation.
    basladi = true;

    const QString path = TargetPath();
    // An earlier download is removed first; the later commit decides whether the new file can take
    // its place.
    if (QFile::exists(path))
        QFile::remove(path);

    // QSaveFile writes to a temporary file and only commit moves it to path, so the installer is
    // never started from a partial file.
    FFile = new QSaveFile(path);
    // When the temporary file cannot be opened no request is sent, and SaveFailed makes the window
    // closable.
    if (!FFile->open(QIODevice::WriteOnly)) {
        SaveFailed(FFile->errorString());
        return;
    }
    FWritten = 0;

    QNetworkRequest request(FUrl);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,"
                                   "image/apng,*/*;q=0.8");
    request.setRawHeader("Accept-Language", "en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4");
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                                       "(KHTML, like Gecko) Chrome/60.0.3112.32 Safari/537.36");
    // Accept-Encoding is Qt's own, so that it decodes what it asked for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Redirects are followed except from HTTPS to HTTP, and no cookies are read from or stored in
    // the manager's cookie jar.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(kTimeoutMs);

    // Parented to the dialog, so the manager goes away with it.
    FNet = new QNetworkAccessManager(this);
    FReply = FNet->get(request);
    connect(FReply, &QNetworkReply::readyRead, this, &Tdosyaindir::ReadBody);
    // Qt's total is ignored: AnnouncedLength is -1 for a compressed body, and
    // NetHTTPClient1ReceiveData then leaves the label and the bar unchanged.
    connect(FReply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { NetHTTPClient1ReceiveData(AnnouncedLength(), received); });
    connect(FReply, &QNetworkReply::finished, this, &Tdosyaindir::Finished);
}

qint64 Tdosyaindir::AnnouncedLength() const
{
    // The length the server announced for the body; -1 when none. A compressed body is checked by
    // Qt's decoder: its announced length counts the compressed bytes, not those we receive.
    if (!FReply || !FReply->rawHeader("Content-Encoding").isEmpty())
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
    // Example: a 5 GiB body (5 368 709 120 bytes) exceeds INT_MAX, so unit becomes 1024 and the
    // maximum is 5 242 880; a body under 2 GiB keeps unit 1 and counts bytes.
    while (AContentLength / unit > INT_MAX)
        unit *= 1024;
    ProgressBar1->setMaximum(int(AContentLength / unit));
    // qMin keeps the value within the maximum when more arrives than was announced.
    ProgressBar1->setValue(int(qMin(AReadCount, AContentLength) / unit));
}

void Tdosyaindir::ReadBody()
{
    if (!FReply || !FFile)
        return;
    const QByteArray chunk = FReply->readAll();
    if (chunk.isEmpty())
        return;
    if (FFile->write(chunk) != chunk.size()) {
        const QString error = FFile->errorString();
        QNetworkReply *reply = FReply;
        FReply = nullptr;
        // FReply is cleared and the reply disconnected before abort, so its finished signal cannot
        // reach Finished; deleteLater is used because this may run from the reply's own readyRead.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        SaveFailed(error);
        return;
    }
    // Finished compares this byte count with the announced length.
    FWritten += chunk.size();
}

void Tdosyaindir::Finished()
{
    QNetworkReply *reply = FReply;
    FReply = nullptr;
    // A reply already dropped by a failed write leaves FReply null, so nothing more is done.
    if (!reply)
        return;
    reply->deleteLater();
    // What is left of the body.
    FReply = reply;
    // FReply is set again only because ReadBody reads through it. The loop ends when the buffer is
    // empty or when a failed write clears FReply, which the next check catches.
    while (FReply && FFile && reply->bytesAvailable() > 0)
        ReadBody();
    if (!FReply)
        return;  // the file could not be written; SaveFailed has told the user
    FReply = nullptr;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is checked before the network error, so a refused request reads as, for example,
    // "HTTP 404"; a reply with no HTTP status skips this check.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        NetHTTPClient1RequestError(QStringLiteral("HTTP ") + QString::number(status.toInt()));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        NetHTTPClient1RequestError(reply->errorString());
        return;
    }
    // A body whose length was announced must have arrived whole.
    FReply = reply;
    // AnnouncedLength reads through FReply, hence the brief restore around this call.
    const qint64 announced = AnnouncedLength();
    FReply = nullptr;
    if (announced >= 0 && announced != FWritten) {
        // Example: 990 bytes written against an announced 1000 reports "Dosya eksik indirildi
        // (990/1000 bayt)"; an unknown length (-1) skips the check.
        NetHTTPClient1RequestError(QStringLiteral("Dosya eksik indirildi (%1/%2 bayt)").arg(FWritten).arg(announced));
        return;
    }
    // commit renames the temporary file onto TargetPath; only after it succeeds is FFile released
    // and the installer started.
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
    // The installer is started with "/silent", and then this program ends.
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
    // The partial file is discarded and the error shown; EndProcess then ends the program, as it
    // does after a successful download.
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
    // Reached from Download's failed open, from ReadBody's short write and from a failed commit,
    // so FFile may still be open here; it is discarded before the message.
    if (FFile) {
        FFile->cancelWriting();
        delete FFile;
        FFile = nullptr;
    }
    // The file cannot be saved: the user is told and may close the window; the login then goes on.
    FClosable = true;
    ShowErrorBox(QStringLiteral("Dosya kaydedilemedi: ") + TargetPath() + u'\n' + error);
}
