/*
 * A mail dialog: the user writes a subject and a body, and the body is sent through the server
 * together with the customer record registered for this computer. Button2Click checks both fields,
 * disables "Gönder" and runs SendMail through CreateAwait. The completion shows the outcome, then
 * enables the button and emits SendFinished if the form still exists. A disabled "Gönder" is the
 * only mark of a running send, and while it lasts "Kapat", the title-bar button and Escape do
 * nothing.
 */
#include "forms/mailformu.h"

#include "baglantiu.h"
#include "beklesinu.h"
#include "common/dialogparts.h"
#include "common/selvora.h"
#include "common/servercall.h"
#include "mobilstokunit.h"
#include "proxim.h"
#include "sqlconnection.h"
#include "utils.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// An item is quoted when it holds a character from 1 to 32, a comma or a double quote, and inner
// quotes are doubled. Example: lines {"a b", "c", ""} give "a b" in quotes, then c, then an empty
// item: "a b",c, and x"y becomes "x""y".
QString CommaText(const QStringList &lines)
{
    QStringList items;
    items.reserve(lines.size());
    for (const QString &line : lines) {
        bool quote = false;
        for (const QChar c : line) {
            if ((c.unicode() >= 1 && c.unicode() <= 32) || c == QLatin1Char(',') || c == QLatin1Char('"')) {
                quote = true;
                break;
            }
        }
        if (!quote) {
            items << line;
            continue;
        }
        QString quoted = line;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        items << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return items.join(QLatin1Char(','));
}

QStringList MemoLines(const QString &text)
{
    // An empty body gives no lines, rather than one empty line.
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // A final line break ends the last line instead of starting an empty one: "a\r\nb\r\n" gives
    // {"a", "b"}, while a lone "\r" stays inside its line.
    if (t.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

Tmailform::Tmailform(QWidget *AOwner) : QDialog(AOwner)
{
    CentreWhenShown(this, TCentreOn::MainWindow);
    setObjectName(QStringLiteral("mailform"));
    setWindowTitle(QStringLiteral("Mail Gönder"));
    setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 13, false));
    resize(560, 420);

    auto *root = new QVBoxLayout(this);
    auto *subjectRow = new QHBoxLayout;
    auto *konuLabel = new QLabel(QStringLiteral("Konu:"), this);
    baslik = new QLineEdit(this);
    baslik->setObjectName(QStringLiteral("baslik"));
    konuLabel->setBuddy(baslik);
    subjectRow->addWidget(konuLabel);
    subjectRow->addWidget(baslik, 1);
    root->addLayout(subjectRow);

    root->addWidget(new QLabel(QStringLiteral("Mail:"), this));
    konu = new QPlainTextEdit(this);
    konu->setObjectName(QStringLiteral("konu"));
    konu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    konu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    konu->setLineWrapMode(QPlainTextEdit::NoWrap);
    root->addWidget(konu, 1);

    root->addLayout(SendCloseButtons(this, Button2, Button1));

    setTabOrder(baslik, konu);
    setTabOrder(konu, Button2);
    setTabOrder(Button2, Button1);
    baslik->setFocus();

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

Tmailform::~Tmailform() = default;

std::unique_ptr<Tmailform> Tmailform::Ac(QWidget *AOwner, TSQLConnection *_c, const TSonucBilgisi *_b)
{
    auto f = std::make_unique<Tmailform>(AOwner);
    // Held through a shared_ptr so that a send already running can keep the clone alive after the
    // form is deleted.
    f->con = std::shared_ptr<TSQLConnection>(_c->CloneConnection());
    f->Bilgim = std::make_unique<TSonucBilgisi>();
    f->Bilgim->Kopyala(*_b);
    return f;
}

bool Tmailform::Sending() const
{
    return !Button2->isEnabled();
}

bool Tmailform::CheckInput()
{
    if (TrimControls(baslik->text()).isEmpty()) {
        baslik->selectAll();
        baslik->setFocus();
        ShowMessageDialog(QStringLiteral("Lütfen Başlık Giriniz !"), mtWarning, {mbOK}, mbOK, 0);
        return false;
    }
    if (TrimControls(konu->toPlainText()).isEmpty()) {
        konu->selectAll();
        konu->setFocus();
        ShowMessageDialog(QStringLiteral("Lütfen Konu Giriniz !"), mtWarning, {mbOK}, mbOK, 0);
        return false;
    }
    return true;
}

void Tmailform::Button2Click()
{
    // The Sending check also stops a second click from starting a second send.
    if (Sending() || !CheckInput())
        return;
    Button2->setEnabled(false);
    const QString subject = baslik->text();
    const QString message = CommaText(MemoLines(konu->toPlainText()));
    // The worker keeps the connection alive on its own; the completion looks whether the form
    // still exists.
    std::shared_ptr<TSQLConnection> connection = con;
    // Starts as true, so the completion reports an error unless the worker stored a success.
    auto failed = std::make_shared<bool>(true);
    // self becomes null if the form is deleted while the mail is being sent.
    QPointer<Tmailform> self(this);
    CreateAwait([connection, subject, message, failed] {
        *failed = SendMail(connection.get(), subject, message);
    })->Await([self, failed] {
        // The message appears even when the form is gone; only the button and the signal need the
        // form.
        if (*failed)
            ShowMessageDialog(QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"), mtError, {mbOK},
                              mbOK, 0);
        else
            ShowMessageDialog(QStringLiteral("Mail Gönderildi !"), mtInformation, {mbOK}, mbOK, 0);
        if (!self)
            return;
        self->Button2->setEnabled(true);
        emit self->SendFinished(*failed);
    });
}

// Returns true on failure: when CallOnConnection reports failure, when the server has no customer
// for this computer, or when anything throws. The firm and user fields of the mail come from the
// server's record, not from this form.
bool Tmailform::SendMail(TSQLConnection *connection, const QString &subject, const QString &message)
{
    try {
        bool sent = false;
        if (!CallOnConnection(connection, 1, [&](TServerMethods1Client &proxy) {
                const QString id = GetComputerId();
                const std::unique_ptr<TMobilCariBilgisi> rec = proxy.MobilCariBilgisiGetir(0, id);
                if (!rec)
                    return;   // the server knows no customer for this computer
                // An empty string fills the argument just before the message.
                proxy.MailGonserCariNormal(id, subject, rec->CARIADI(), rec->ADRES1(), rec->ADRES2(), rec->ILCE(),
                                           rec->SEHIR(), rec->TEL1(), rec->FAX1(), rec->VERGIDAIRESI(),
                                           rec->VERGINO(), rec->YETKILI(), rec->KULLANICIADI(), rec->SIFRE(),
                                           rec->MAIL(), QString(), message);
                sent = true;
            }))
            return true;
        return !sent;
    } catch (...) {
        return true;
    }
}

void Tmailform::Button1Click()
{
    // During a send "Kapat" does nothing; the completion enables it again.
    if (!Sending())
        close();
}

void Tmailform::closeEvent(QCloseEvent *event)
{
    // A running send keeps the form open: its answer is shown here.
    if (Sending()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Tmailform::reject()
{
    // Escape reaches reject without a close event, so reject needs its own guard.
    if (!Sending())
        QDialog::reject();
}
