#pragma once
// Helpers of the window tests: a browser view that only records, the captions a grid shows, and
// (from modaltest.h) a watcher that acts on a window once it shows.
#include "gridview.h"
#include "login/formistekyeni.h"
#include "modaltest.h"

#include <QStringList>
#include <QWidget>

class TFakeView final : public TWebView {
public:
    explicit TFakeView(QWidget *parent) : FWidget(new QWidget(parent)) {}
    QWidget *Widget() override { return FWidget; }
    void Navigate(const QUrl &url) override { FUrl = url; }
    QUrl Url() const override { return FUrl; }

private:
    QWidget *FWidget;
    QUrl FUrl;
};

inline void UseFakeWebView()
{
    SetWebViewFactory([](QWidget *parent) { return std::make_unique<TFakeView>(parent); });
}

// The captions of a grid's visible columns, in order.
inline QStringList VisibleCaptions(TGridView *grid)
{
    QStringList captions;
    for (int c : grid->VisibleColumns())
        captions << grid->Column(c).HeaderText();
    return captions;
}
