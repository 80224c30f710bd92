#pragma once
// "Mail Gönder": a free message with a subject to the distributor. The server turns the call into
// a mail that also carries the registered customer data of this computer.
//
//   std::unique_ptr<Tmailform> f = Tmailform::Ac(this, bagc.get(), sbilgi.get());
//   f->exec();
//
// The send runs on a worker with the form's own clone of the connection; "Gönder" stays disabled
// until its completion has run, and the form cannot be closed meanwhile.
#include <QDialog>
#include <QStringList>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TSQLConnection;
class TSonucBilgisi;

// The lines joined by commas. A line holding a character from U+0001 to the blank, a comma or a
// double quote is put in double quotes with its double quotes doubled; an empty line is an empty
// item.
QString CommaText(const QStringList &lines);
// The lines of a memo's text: a final line break ends the last line and opens no new one.
QStringList MemoLines(const QString &text);

class Tmailform : public QDialog {
    Q_OBJECT
public:
    explicit Tmailform(QWidget *AOwner = nullptr);
    ~Tmailform() override;

    // The form for the user of _b (copied), with its own clone of _c (lent, not freed here).
    static std::unique_ptr<Tmailform> Ac(QWidget *AOwner, TSQLConnection *_c, const TSonucBilgisi *_b);

    // Warns about an empty subject or message and focuses it; true when both are given.
    bool CheckInput();
    // True while a send runs.
    bool Sending() const;

    std::shared_ptr<TSQLConnection> con;   // shared with a running send
    std::unique_ptr<TSonucBilgisi> Bilgim;

    QLineEdit *baslik = nullptr;       // subject
    QPlainTextEdit *konu = nullptr;    // message
    QPushButton *Button2 = nullptr;    // "Gönder"
    QPushButton *Button1 = nullptr;    // "Kapat"

    void Button2Click();
    void Button1Click();

signals:
    // A send has ended and its message has been shown.
    void SendFinished(bool failed);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // The send on a worker; true when it failed.
    static bool SendMail(TSQLConnection *connection, const QString &subject, const QString &message);
};
