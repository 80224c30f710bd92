// The request form's browser view on QtWebEngine, built as a module that the program loads when
// the form first opens (see WebEngineView in formistekyeni.cpp, which prepares OpenGL for it).
#include "login/formistekyeni.h"

#include <QWebEngineView>

namespace {

class TEngineView final : public TWebView {
public:
    explicit TEngineView(QWidget *parent) : FView(new QWebEngineView(parent)) {}
    QWidget *Widget() override { return FView; }
    void Navigate(const QUrl &url) override
    {
        FUrl = url;
        FView->load(url);
    }
    QUrl Url() const override { return FUrl; }

private:
    QWebEngineView *FView;
    QUrl FUrl;
};

}  // namespace

extern "C" Q_DECL_EXPORT TWebView *TolvarMakeEngineView(QWidget *parent)
{
    return new TEngineView(parent);
}
