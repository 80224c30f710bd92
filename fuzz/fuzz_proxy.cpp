// The proxy's frame reader and answer decoder. One input is what the server sends on the
// connection: its first byte chooses the call, the rest is the byte stream that follows the
// opening handshake (length-prefixed frames; a stream may carry two answers when the byte asks for
// two calls). Selector 0xFF fuzzes the handshake answer itself.
//
// The bytes go through a socketpair into the real connection (TDBXConnection::OpenSocket), the
// real frame reader (wire::WireSocket) and the proxy's public methods, so the decoding behind
// them may change without touching this target. A well-formed answer gives values; anything
// else must end as EConnectionError (the connection closed) or EServerError. Any other
// exception, crash or sanitizer report is a fault.
//
// Part of the answers (chosen by the selector's low bits) is there at once, the rest is written
// by a thread in small pieces (1 to 61 bytes), so that the client reads answers while they still
// arrive as well as whole.
#include "baglantiu.h"
#include "clientdataset.h"
#include "dbxconnection.h"
#include "errors.h"
#include "fuzzsupport.h"
#include "mobilstokunit.h"
#include "proxim.h"
#include "recordjson.h"
#include "wireframe.h"

#include <QJsonArray>
#include <algorithm>
#include <functional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Reads every cell the way the windows do.
void Touch(const std::unique_ptr<TClientDataSet> &t)
{
    if (!t)
        return;
    for (int r = 0; r < t->RecordCount(); ++r)
        for (int c = 0; c < t->ColumnCount(); ++c) {
            (void)t->DisplayText(r, c);
            (void)t->GetValue(r, c);
        }
    for (t->First(); !t->Eof(); t->Next())
        if (t->ColumnCount() > 0)
            (void)t->Fields(0).AsString();
}

template <class R>
void TouchRecord(const std::unique_ptr<R> &record)
{
    if (record)
        (void)MarshalRecord(record.get());
}

using TCall = std::function<void(TServerMethods1Client &, const TSonucBilgisi &)>;

// Operations of every result kind and with out parameters of every type.
const std::vector<TCall> &Calls()
{
    static const std::vector<TCall> calls = {
        [](TServerMethods1Client &p, const TSonucBilgisi &b) { Touch(p.Tolvar(QStringLiteral("FREN"), &b)); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { Touch(p.OncekiSiparisler(1)); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { Touch(p.SepetVer2(1)); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { Touch(p.CariEkstreVerClevrin(1)); },
        [](TServerMethods1Client &p, const TSonucBilgisi &b) { Touch(p.BalonGetir(&b)); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { TouchRecord(p.BuyukGetir(QStringLiteral("DEMO-PC"))); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { TouchRecord(p.SiparisAytintisiDip(1, 2)); },
        [](TServerMethods1Client &p, const TSonucBilgisi &b) { TouchRecord(p.TusSonuclariVer(&b)); },
        [](TServerMethods1Client &p, const TSonucBilgisi &b) { TouchRecord(p.MobilStokara(QStringLiteral("A"), &b, 0, 10)); },
        [](TServerMethods1Client &p, const TSonucBilgisi &b) { TouchRecord(p.MobilStokNoAra(5, &b)); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { TouchRecord(p.SepetMobilVer(1)); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { TouchRecord(p.MobilCariBilgisiGetir(1, QStringLiteral("X"))); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { TouchRecord(p.AcilisREklamVer(0)); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { TouchRecord(p.AcilisEkranlarVer()); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { TouchRecord(p.AcilisEkranlarVer2()); },
        [](TServerMethods1Client &p, const TSonucBilgisi &b) {
            bool kalan = false;
            int toplam = 0;
            TouchRecord(p.MobilStokaraAdimli(QStringLiteral("A"), &b, 0, 10, 1, 5, kalan, toplam));
        },
        [](TServerMethods1Client &p, const TSonucBilgisi &) {
            int64_t size = 0;
            const QByteArray bytes = p.ResimVer5(7, size);
            (void)ReadServerStream(bytes, size);
        },
        [](TServerMethods1Client &p, const TSonucBilgisi &) {
            int64_t size = 0;
            QString name;
            const QByteArray bytes = p.BelgeIndir(3, size, name);
            (void)ReadServerStream(bytes, size);
        },
        [](TServerMethods1Client &p, const TSonucBilgisi &) {
            int64_t size = 0;
            (void)p.BannerResimVer3(size);
        },
        [](TServerMethods1Client &p, const TSonucBilgisi &) {
            int64_t size = 0;
            (void)p.ResimVer6(7, size);
        },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { (void)p.CarileriVer(); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) {
            double usd = 0, eur = 0;
            (void)p.KurlariAl(usd, eur);
        },
        [](TServerMethods1Client &p, const TSonucBilgisi &) {
            int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
            (void)p.BalonGetir2(1, a, b, c, d, e, f);
        },
        [](TServerMethods1Client &p, const TSonucBilgisi &) {
            int mail = 0;
            (void)p.SifremiUnuttum(QStringLiteral("DEMO-PC"), mail);
        },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { (void)p.KayanYaziGetir(); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) {
            int boy = 0;
            (void)p.BuyukResimVer(7, boy);
        },
        [](TServerMethods1Client &p, const TSonucBilgisi &b) {
            (void)p.SiparisKaydet(&b, 1, 0, 1, QStringLiteral("not"), 0, 0);
        },
        [](TServerMethods1Client &p, const TSonucBilgisi &b) {
            (void)p.SepetEkle2(&b, 1, 5, QStringLiteral("B"), QStringLiteral("S"), 2, 20, 10.5, 0, 0, 0, 0, 0, 0);
        },
        [](TServerMethods1Client &p, const TSonucBilgisi &b) { p.CikisGonder(&b); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { p.HttpResimVer3(7); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { (void)p.EnVer(7); },
        [](TServerMethods1Client &p, const TSonucBilgisi &) { p.DSServerModuleCreate(nullptr); },
    };
    return calls;
}

// Writes the server's side of the conversation from offset on in pieces of the given size, then
// ends it (the client sees the end of the stream after the last byte).
void WriteAll(int fd, QByteArray bytes, qsizetype sent, qsizetype piece)
{
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(std::min(piece, bytes.size() - sent)), MSG_NOSIGNAL);
        if (n <= 0)
            break;  // the client has closed its end
        sent += n;
        std::this_thread::yield();
    }
    ::shutdown(fd, SHUT_WR);
}

// What fits into the socket's buffer at once, up to limit bytes; the rest needs a writer thread.
qsizetype WriteNow(int fd, const QByteArray &bytes, qsizetype limit)
{
    qsizetype sent = 0;
    while (sent < limit) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(limit - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        sent += n;
    }
    if (sent == bytes.size())
        ::shutdown(fd, SHUT_WR);
    return sent;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInitCore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool handshake = selector == 0xFF;
    const QByteArray stream = handshake ? rest : wire::Frame(wire::ConnectedMessage()) + rest;

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return 0;
    // A quarter, a half, three quarters or all of the answers at once.
    const qsizetype atOnce = stream.size() - rest.size() + rest.size() * (1 + (selector & 3)) / 4;
    const qsizetype sent = WriteNow(fds[1], stream, atOnce);
    std::thread server;
    if (sent < stream.size())
        server = std::thread(WriteAll, fds[1], stream, sent, qsizetype(1 + selector % 61));
    {
        TDBXConnection connection;
        try {
            connection.OpenSocket(fds[0]);
            if (!handshake) {
                TServerMethods1Client proxy(&connection);
                TSonucBilgisi bilgi;
                bilgi.SetBILGISAYARID(QStringLiteral("DEMO-PC"));
                const std::vector<TCall> &calls = Calls();
                calls[selector % calls.size()](proxy, bilgi);
                // A second call on the same connection reads the next frame.
                if (selector >= 0x80)
                    calls[(selector / calls.size()) % calls.size()](proxy, bilgi);
            }
        } catch (const EConnectionError &) {
            if (connection.IsOpen())
                __builtin_trap();  // a broken answer must close the connection
        } catch (const EServerError &) {
        }
    }
    if (server.joinable())
        server.join();
    ::close(fds[1]);
    return 0;
}
