#include "login/formistekyeni.h"

#include "common/selvora.h"
#include "uiservices.h"
#include "windowplacement.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <unistd.h>

#ifdef TOLVAR_WEBVIEW_MODULE
#include <QDir>
#include <QLibrary>
#include <QOpenGLContext>

// The process-wide OpenGL context that QtWebEngine shares with the windows (QtGui's own, exported;
// QGuiApplication makes it at start when Qt::AA_ShareOpenGLContexts is set before it; QtWebEngine
// asks for that attribute only so as to find this context).
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
#endif

namespace {

// Without an embedded browser (or its module) the window names the page and offers to open it in
// the user's own browser.
class TLinkView final : public TWebView {
public:
    explicit TLinkView(QWidget *parent) : FLabel(new QLabel(parent))
    {
        FLabel->setAlignment(Qt::AlignCenter);
        FLabel->setWordWrap(true);
        FLabel->setTextFormat(Qt::RichText);
        FLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
        QObject::connect(FLabel, &QLabel::linkActivated, FLabel,
                         [this](const QString &) { UrlOpener().OpenUrl(FUrl); });
    }
    QWidget *Widget() override { return FLabel; }
    void Navigate(const QUrl &url) override
    {
        FUrl = url;
        FLabel->setText(QStringLiteral("Sayfayı tarayıcınızda açmak için <a href=\"#\">tıklayınız</a>.<br>")
                        + url.toString().toHtmlEscaped());
    }
    QUrl Url() const override { return FUrl; }

private:
    QLabel *FLabel;
    QUrl FUrl;
};

#ifdef TOLVAR_WEBVIEW_MODULE
using TMakeView = TWebView *(*)(QWidget *parent);

// Where the module is looked for: beside the program (the client in its build folder), then where
// the installation puts it, TOLVAR_WEBVIEW_INSTALLED relative to the program's folder. Programs that
// run from the build folder (the tests) also find it where the build wrote it; an installed program
// never loads a module from a build folder, which on the user's computer may be anyone's.
QStringList WebViewModulePaths()
{
    const QString dir = QCoreApplication::applicationDirPath();
    QStringList paths{dir + QStringLiteral("/tolvar-webview.so"),
                      QDir::cleanPath(dir + QStringLiteral("/" TOLVAR_WEBVIEW_INSTALLED "/tolvar-webview.so"))};
    const QString build = QDir(QStringLiteral(TOLVAR_BUILD_DIR)).canonicalPath();
    if (!build.isEmpty() && QDir(dir).canonicalPath().startsWith(build + u'/'))
        paths << QStringLiteral(TOLVAR_WEBVIEW_MODULE);
    return paths;
}

// The browser view lives in a module (tolvar-webview.so) loaded when the first
// view is made, so that neither QtWebEngine nor an OpenGL context is set up before the browser is
// needed: together they made the login window appear twice as late and the process four times as
// large. The share context that QtWebEngine expects from the start is made here first, before
// the module is loaded. Null when the module cannot be loaded.
TMakeView EngineViewMaker()
{
    static const TMakeView make = []() -> TMakeView {
        if (!qt_gl_global_share_context()) {
            // Kept even when no OpenGL is to be had (the offscreen platform): QtWebEngine reads its
            // format and then draws in software, as when QGuiApplication made it.
            auto *context = new QOpenGLContext(qApp);
            context->setFormat(QSurfaceFormat::defaultFormat());
            context->create();
            qt_gl_set_global_share_context(context);
            QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
        }
        for (const QString &path : WebViewModulePaths()) {
            QLibrary module(path);
            if (auto make = reinterpret_cast<TMakeView>(module.resolve("TolvarMakeEngineView")))
                return make;  // the module stays loaded
        }
        return nullptr;
    }();
    return make;
}
#endif

std::unique_ptr<TWebView> BuiltInView(QWidget *parent)
{
#ifdef TOLVAR_WEBVIEW_MODULE
    if (const TMakeView make = EngineViewMaker())
        return std::unique_ptr<TWebView>(make(parent));
#endif
    return std::make_unique<TLinkView>(parent);
}

TWebViewFactory &Factory()
{
    static TWebViewFactory factory;
    return factory;
}

} // namespace

void PrepareEmbeddedBrowser()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

TWebViewFactory SetWebViewFactory(TWebViewFactory factory)
{
    TWebViewFactory before = std::move(Factory());
    Factory() = std::move(factory);
    return before;
}

QString IstekFormuAdresi(const QString &webRoot, const QString &computerId)
{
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
    lblhata = new QLabel(Panel1);
    lblhata->setObjectName(QStringLiteral("lblhata"));
    lblhata->setStyleSheet(QStringLiteral("color: #C00000; font-weight: bold;"));
    lblhata->hide();
    panel->addWidget(lblhata, 1);
    panel->addStretch(1);
    layout->addWidget(Panel1);

    connect(Button1, &QPushButton::clicked, this, &Tformistekyeni::Button1Click);
    FView->OnPageTooLarge = [this] {
        lblhata->setText(QStringLiteral("Sayfa yüklenemedi: sayfa, bu pencere için ayrılan belleği aştı."));
        lblhata->show();
    };
}

Tformistekyeni::~Tformistekyeni() = default;

void Tformistekyeni::Navigate(const QString &address)
{
    lblhata->hide();
    FView->Navigate(QUrl(address));
}

void Tformistekyeni::done(int r)
{
    FView->Stop();
    QDialog::done(r);
}

void Tformistekyeni::Button1Click()
{
    reject();  // the modal result is "Cancel", as with the title-bar button
}
