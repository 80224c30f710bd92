/*
 * Serves a small set of HTTP pages on the loopback address only; each connection reads one request
 * header, gets one answer and is closed. Accept sets up the per-socket state, an idle timer and a
 * read handler. The handler parses the request line and hands the method and target to Serve,
 * which takes any web fault for the path and asks PageAt for the page. PageAt builds HTML through
 * Page, and the picture path asks the data thread for a stock row before drawing it. A fault of
 * kind Endless turns the answer into a body that never ends.
 */
#include "webhost.h"

#include "database.h"
#include "datathread.h"
#include "faults.h"
#include "pictures.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <sys/socket.h>
#include <optional>

namespace standin {

namespace {

// A request whose blank line is not found within 16 KiB, or lies beyond that point, is answered
// with 431.
constexpr qsizetype kMaxHeader = 16 * 1024;
constexpr int kIdleMs = 30000;

const char *Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 431: return "Request Header Fields Too Large";
    default: return "Error";
    }
}

// Every value taken from the request passes through this before it goes into a page.
QString Esc(const QString &s) { return s.toHtmlEscaped(); }

}  // namespace

WebHost::WebHost(DataThread &data, Database &db, FaultTable *faults, QObject *parent)
    : QObject(parent), FData(data), FDb(db), FFaults(faults)
{
    connect(&FServer, &QTcpServer::newConnection, this, &WebHost::Accept);
}

bool WebHost::Listen(quint16 port, QString &error)
{
    // Binds to the loopback address only; port 0 lets the system choose, and Port then reports the
    // chosen port.
    if (FServer.listen(QHostAddress::LocalHost, port))
        return true;
    error = QStringLiteral("Web portu %1 dinlenemiyor: %2").arg(port).arg(FServer.errorString());
    return false;
}

void WebHost::Close() { FServer.close(); }

void WebHost::Accept()
{
    while (QTcpSocket *socket = FServer.nextPendingConnection()) {
        // The socket deletes itself once the peer disconnects; the shared buffer and flag live as
        // long as the lambdas that hold them.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        // Shared between the idle timer and the read handler, so the handler can tell the timer to
        // spare a connection serving an endless page.
        auto endless = std::make_shared<bool>(false);
        QPointer<QTcpSocket> guard(socket);
        // After 30 seconds the connection is aborted whether or not its answer has gone out,
        // unless it is endless. The socket is the timer's context and the QPointer is checked as
        // well, so a socket already deleted is not touched.
        QTimer::singleShot(kIdleMs, socket, [guard, endless] {
            if (guard && !*endless)
                guard->abort();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, endless] {
            buffer->append(socket->readAll());
            // The search covers everything buffered so far, because a request may arrive in
            // several pieces. For example, 20 KiB with no blank line passes this point and is
            // answered with 431.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0 && buffer->size() <= kMaxHeader)
                return;  // the header is not complete yet
            Response r;
            QByteArray method;
            if (end < 0 || end > kMaxHeader) {
                r = Page(431, QStringLiteral("İstek çok büyük"), QString());
            } else {
                // Only the first line is parsed: it must split on spaces into exactly three parts,
                // the last starting with HTTP/. Other header lines are ignored, and a request body
                // is never read as such.
                const QList<QByteArray> parts = buffer->left(buffer->indexOf("\r\n")).split(' ');
                if (parts.size() != 3 || !parts[2].startsWith("HTTP/"))
                    r = Page(400, QStringLiteral("Geçersiz istek"), QString());
                else {
                    method = parts[0];
                    r = Serve(method, parts[1]);
                }
            }
            // From here on whatever else comes is read and dropped: closing on unread data would
            // reset the connection and could take the answer with it.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            // A HEAD request whose path has an Endless fault falls through to the ordinary answer,
            // with a Content-Length.
            if (r.Endless && method != "HEAD") {
                // No length and no end: the page, then its lines again and again, kept a little
                // ahead of what the client has read, until it goes.
                *endless = true;
                // There is no Content-Length, and the status is 200 whatever status the page
                // itself had.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + r.ContentType
                              + "\r\nConnection: close\r\nServer: tolvar-standin\r\n\r\n");
                socket->write(r.Body);
                QByteArray lines;
                // The repeated block is built once and captured by value in feed.
                for (int i = 0; i < 512; ++i)
                    lines += "<p>Bu sayfa hiç bitmiyor: satır satır, durmadan, yeni paragraflar gelmeye devam ediyor.</p>\n";
                const auto feed = [socket, lines] {
                    // Writes the block while less than 1 MiB is waiting to be sent. Because feed
                    // is also connected to bytesWritten, it tops the buffer up each time some of
                    // it has gone, so the pending output stays bounded until the client leaves.
                    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < (1 << 20))
                        socket->write(lines);
                };
                connect(socket, &QTcpSocket::bytesWritten, socket, feed);
                feed();
                return;
            }
            // Once the answer has left, end our side; the client closes after reading it.
            connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                // shutdown with SHUT_WR sends end-of-stream but leaves the socket readable, so the
                // drain handler above keeps emptying what the client sends and the connection is
                // not reset.
                if (socket->bytesToWrite() == 0)
                    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
            });
            // Reason maps any status it does not list to "Error".
            QByteArray head = "HTTP/1.1 " + QByteArray::number(r.Status) + ' ' + Reason(r.Status) + "\r\n";
            head += "Content-Type: " + r.ContentType + "\r\n";
            head += "Content-Length: " + QByteArray::number(r.Body.size()) + "\r\n";
            head += "Connection: close\r\nServer: tolvar-standin\r\n\r\n";
            socket->write(head);
            // HEAD gets the same head, including the Content-Length of the body it does not
            // receive.
            if (method != "HEAD")
                socket->write(r.Body);
        });
    }
}

WebHost::Response WebHost::Page(int status, const QString &title, const QString &bodyHtml)
{
    // Only the title is escaped here; bodyHtml goes in as it is, so callers escape whatever they
    // put into it.
    const QString html = QStringLiteral(
                             "<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\"><title>%1</title>"
                             "<style>body{font-family:Tahoma,sans-serif;margin:2em;color:#434c58}"
                             "h1{color:#e20a17}label{display:inline-block;width:9em}input{margin:.2em}</style>"
                             "</head><body><h1>%1</h1>%2</body></html>\n")
                             .arg(Esc(title), bodyHtml);
    return {status, "text/html; charset=utf-8", html.toUtf8()};
}

WebHost::Response WebHost::Picture(const QString &id)
{
    bool ok = false;
    // A non-numeric id gets 400 without touching the database.
    const int stokno = id.toInt(&ok);
    if (!ok)
        return {400, "text/plain; charset=utf-8", QByteArray("Geçersiz stok numarası\n")};
    // The query runs through FData.Run and its result comes back here. A row is found only when
    // the stock number exists and its RESIM column is 1; otherwise the answer is 404.
    const std::optional<StockLook> look = FData.Run([this, stokno]() -> std::optional<StockLook> {
        QSqlQuery q = FDb.Exec(QStringLiteral("SELECT ADI, MARKA, ANAGRUP FROM stok WHERE STOKNO = ? AND RESIM = 1"), {stokno});
        if (!q.next())
            return std::nullopt;
        return StockLook{stokno, q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    });
    if (!look)
        return {404, "text/plain; charset=utf-8", QByteArray("Resim bulunamadı\n")};
    // WebPictureFormat chooses the image format from the stock number, and the content type comes
    // with it.
    const PictureFormat format = WebPictureFormat(stokno);
    return {200, format.ContentType, DrawStockPicture(*look, format.ImageFormat)};
}

WebHost::Response WebHost::Serve(const QByteArray &method, const QByteArray &target)
{
    // Any method other than GET or HEAD, including a POST, gets 405.
    if (method != "GET" && method != "HEAD")
        return {405, "text/plain; charset=utf-8", QByteArray("Yalnızca GET\n")};
    const QUrl url = QUrl::fromEncoded(target, QUrl::TolerantMode);
    // The path is decoded and lower-cased, so /ResimGoster.ashx and /resimgoster.ashx reach the
    // same page, and the fault key is "web:" plus this lower-cased path.
    const QString path = url.path(QUrl::FullyDecoded).toLower();
    // A fault is taken for every request, including one for a page that does not exist; with no
    // fault table, none applies. Only a fault of kind Endless changes the answer here; any other
    // kind leaves the answer as PageAt made it.
    const std::optional<Fault> fault = FFaults ? FFaults->Take(QStringLiteral("web:") + path) : std::nullopt;
    Response r = PageAt(path, url);
    r.Endless = fault && fault->Kind == FaultKind::Endless;
    return r;
}

WebHost::Response WebHost::PageAt(const QString &path, const QUrl &url)
{
    // Forms send blanks as "+"; a plus sign itself comes as "%2B".
    const QUrlQuery query(url.query(QUrl::FullyEncoded).replace(u'+', QStringLiteral("%20")));
    // Values are read fully decoded after the + replacement above, so a form field typed as "a b"
    // arrives as "a b".
    auto value = [&](const char *key) { return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); };

    if (path == QLatin1StringView("/") || path == QLatin1StringView("/index.html")) {
        return Page(200, QStringLiteral("Tolvar Otomotiv"),
                    QStringLiteral("<p>Otomotiv yedek parça dağıtımında güvenilir çözüm ortağınız.</p>"
                                   "<p>Bayilerimiz B2B programı ile stoklarımızı inceleyip sipariş verebilir.</p>"
                                   "<ul><li><a href=\"formmailgonder.aspx?carino=0&amp;kullanici=%20&amp;id=\">"
                                   "B2B kullanıcı isteği</a></li>"
                                   "<li><a href=\"exe/TolvarSetup.exe\">B2B programını indir</a></li></ul>"));
    }
    if (path == QLatin1StringView("/resimgoster.ashx"))
        return Picture(value("id"));
    if (path == QLatin1StringView("/formmailgonder.aspx")) {
        // A request that carries gonder, which the form sets as a hidden field, is treated as a
        // sent form; only the firma value is echoed back, escaped.
        if (query.hasQueryItem(QStringLiteral("gonder")))
            return Page(200, QStringLiteral("İsteğiniz alındı"),
                        QStringLiteral("<p>%1 için isteğiniz alındı. En kısa sürede size dönülecektir.</p>")
                            .arg(Esc(value("firma"))));
        // The form repeats the id, carino and kullanici it was opened with as hidden fields, so
        // the sending request carries them back.
        return Page(200, QStringLiteral("B2B Kullanıcı İstek Formu"),
                    QStringLiteral("<p>Bilgisayar ID: <b>%1</b></p>"
                                   "<form method=\"get\" action=\"formmailgonder.aspx\">"
                                   "<input type=\"hidden\" name=\"carino\" value=\"%2\">"
                                   "<input type=\"hidden\" name=\"kullanici\" value=\"%3\">"
                                   "<input type=\"hidden\" name=\"id\" value=\"%1\">"
                                   "<input type=\"hidden\" name=\"gonder\" value=\"1\">"
                                   "<p><label>Firma Adı:</label><input name=\"firma\"></p>"
                                   "<p><label>Yetkili:</label><input name=\"yetkili\"></p>"
                                   "<p><label>Telefon:</label><input name=\"telefon\"></p>"
                                   "<p><label>Mail:</label><input name=\"mail\"></p>"
                                   "<p><button type=\"submit\">Gönder</button></p></form>")
                        .arg(Esc(value("id")), Esc(value("carino")), Esc(value("kullanici"))));
    }
    if (path == QLatin1StringView("/exe/tolvarsetup.exe"))
        return {200, "application/octet-stream", SetupProgram()};
    // The 404 page shows the path as it arrived, escaped, not the lower-cased one.
    return Page(404, QStringLiteral("Sayfa bulunamadı"), QStringLiteral("<p>%1</p>").arg(Esc(url.path())));
}

}  // namespace standin
