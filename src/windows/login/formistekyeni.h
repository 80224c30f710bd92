#pragma once
// A window that shows one page of the distributor's web site in an embedded browser, with a
// "Kapat" button below it. The login opens it for the request form of a computer that the server
// does not know.
//
// The browser is made by a replaceable factory: the program uses QtWebEngine when it is built with
// it (loaded on first use from the tolvar-webview module); tests and builds without it use a light
// view of their own.
#include <QDialog>
#include <QUrl>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

// The embedded browser of the window, as far as the window needs it.
class TWebView {
public:
    virtual ~TWebView() = default;
    virtual QWidget *Widget() = 0;            // owned by the window once placed
    virtual void Navigate(const QUrl &url) = 0;
    virtual QUrl Url() const = 0;             // the address last navigated to
    // Stops loading the page; the window calls it when it closes.
    virtual void Stop() {}

    // The page could not be shown: it grew past what the browser may use for one page (its
    // renderer past kMaxRendererBytes), so its loading was stopped and what it held let go.
    std::function<void()> OnPageTooLarge;
    static constexpr qint64 kMaxRendererBytes = qint64(1) << 30;
};

// What the embedded browser needs before the application object exists: its sandbox off when the
// program runs as root (it refuses to start as root otherwise). The OpenGL context it shares is made
// when the first view is. Every program that may show the browser calls it first.
void PrepareEmbeddedBrowser();

using TWebViewFactory = std::function<std::unique_ptr<TWebView>(QWidget *parent)>;
// Installs the factory for new windows; an empty one restores the built-in view. Returns the
// factory installed before.
TWebViewFactory SetWebViewFactory(TWebViewFactory factory);

// The request-form address for a computer the server does not know: the web root followed by
// "formmailgonder.aspx?carino=0&kullanici= &id=" and the identifier (the blank is part of it).
QString IstekFormuAdresi(const QString &webRoot, const QString &computerId);

class Tformistekyeni : public QDialog {
    Q_OBJECT
public:
    explicit Tformistekyeni(QWidget *AOwner);
    ~Tformistekyeni() override;

    // Lets the browser open the address.
    void Navigate(const QString &address);

    TWebView *sitem() const { return FView.get(); }
    QWidget *Panel1 = nullptr;
    QPushButton *Button1 = nullptr;   // "Kapat"
    QLabel *lblhata = nullptr;        // why the page is not shown; hidden while all is well

    // Closing stops the page: nothing goes on loading behind a window that has gone.
    void done(int r) override;

private:
    void Button1Click();

    std::unique_ptr<TWebView> FView;
};
