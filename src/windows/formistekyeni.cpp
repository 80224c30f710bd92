/*
 * Shows the request-form page, whose address IstekFormuAdresi builds, inside a dialog. The view
 * comes from the factory set through SetWebViewFactory or, when none is set, from BuiltInView.
 * BuiltInView makes an embedded WebEngine view when the program is built with it, and otherwise a
 * label whose link opens the page in the user's browser. Navigate passes the address to whichever
 * view was made, and "Kapat" closes the dialog as a rejection.
 */
#include "formistekyeni.h"

#include "selvora.h"
#include "uiservices.h"
#include "windowplacement.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <unistd.h>

#ifdef TOLVAR_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

namespace {

#ifdef TOLVAR_HAVE_WEBENGINE
class TEngineView final : public TWebView {
public:
    // The view is parented to the dialog, which owns and deletes it; the wrapper only points at
    // it.
    explicit TEngineView(QWidget *parent) : FView(new QWebEngineView(parent)) {}
    QWidget *Widget() override { return FView; }
    void Navigate(const QUrl &url) override
    {
        // Url returns the last address requested, not a page the view later moved to.
        FUrl = url;
        FView->load(url);
    }
    QUrl Url() const override { return FUrl; }

private:
    QWebEngineView *FView;
    QUrl FUrl;
};
#else
// Without an embedded browser the window names the page and offers to open it in the user's own
// browser.
class TLinkView final : public TWebView {
public:
    explicit TLinkView(QWidget *parent) : FLabel(new QLabel(parent))
    {
        FLabel->setAlignment(Qt::AlignCenter);
        FLabel->setWordWrap(true);
        FLabel->setTextFormat(Qt::RichText);
        FLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // The link's own target is ignored, and a click always opens the stored FUrl. The label is
        // the connection's context, so the connection ends with it.
        QObject::connect(FLabel, &QLabel::linkActivated, FLabel,
                         [this](const QString &) { UrlOpener().OpenUrl(FUrl); });
    }
    QWidget *Widget() override { return FLabel; }
    void Navigate(const QUrl &url) override
    {
        FUrl = url;
        // The address is escaped because the label shows rich text.
        FLabel->setText(QStringLiteral("Sayfayı tarayıcınızda açmak için <a href=\"#\">tıklayınız</a>.<br>")
                        + url.toString().toHtmlEscaped());
    }
    QUrl Url() const override { return FUrl; }

private:
    QLabel *FLabel;
    QUrl FUrl;
};
#endif

std::unique_ptr<TWebView> BuiltInView(QWidget *parent)
{
#ifdef TOLVAR_HAVE_WEBENGINE
    return std::make_unique<TEngineView>(parent);
#else
    return std::make_unique<TLinkView>(parent);
#endif
}

TWebViewFactory &Factory()
{
    static TWebViewFactory factory;
    return factory;
}

} // namespace

void PrepareEmbeddedBrowser()
{
    // Qt takes this attribute only before the application object exists, so this call must come
    // before it is built.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Under an effective user id of 0, the WebEngine sandbox is switched off unless the
    // environment already sets the variable.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

TWebViewFactory SetWebViewFactory(TWebViewFactory factory)
{
    // The previous factory is returned so that a caller can put it back; an empty factory sends
    // later dialogs to BuiltInView again.
    TWebViewFactory before = std::move(Factory());
    Factory() = std::move(factory);
    return before;
}

QString IstekFormuAdresi(const QString &webRoot, const QString &computerId)
{
    // webRoot is joined without adding a separator; for example, root "R/" and id "X1" give
    // "R/formmailgonder.aspx?carino=0&kullanici= &id=X1".
    return webRoot + QStringLiteral("formmailgonder.aspx?carino=0&kullanici= &id=") + computerId;
}

Tformistekyeni::Tformistekyeni(QWidget *AOwner) : QDialog(AOwner)
{
    CentreWhenShown(this, TCentreOn::Screen);
    setObjectName(QStringLiteral("formistekyeni"));
    resize(780, 555);
    setFont(selvora::PixelFont(QStringLiteral("Tahoma"), 11));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The factory is read when the dialog is built, so a factory set later affects only dialogs
    // made afterwards.
    FView = Factory() ? Factory()(this) : BuiltInView(this);
    FView->Widget()->setObjectName(QStringLiteral("sitem"));
    layout->addWidget(FView->Widget(), 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(4, 4, 4, 4);
    Button1 = new QPushButton(QStringLiteral("Kapat"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedWidth(131);
    Button1->setAutoDefault(false);
    panel->addWidget(Button1);
    panel->addStretch(1);
    layout->addWidget(Panel1);

    connect(Button1, &QPushButton::clicked, this, &Tformistekyeni::Button1Click);
}

Tformistekyeni::~Tformistekyeni() = default;

void Tformistekyeni::Navigate(const QString &address)
{
    FView->Navigate(QUrl(address));
}

void Tformistekyeni::Button1Click()
{
    reject();  // the modal result is "Cancel", as with the title-bar button
}
