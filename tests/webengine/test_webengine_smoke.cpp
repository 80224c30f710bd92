#include <QtTest>
#include <QWebEngineView>
#include <QWebEnginePage>

#include "login/formistekyeni.h"
#include "standinprocess.h"

// The request form in the real embedded browser: the page of the stand-in web host loads and
// shows the computer identifier it was asked for. Runs only in a build without sanitizers, since
// the browser engine does not run under AddressSanitizer.
class TestWebEngineSmoke : public QObject {
    Q_OBJECT
private slots:
    void requestFormLoads()
    {
        StandinServer server;
        QVERIFY(server.Start());
        {
            Tformistekyeni form(nullptr);
            auto *view = qobject_cast<QWebEngineView *>(form.sitem()->Widget());
            QVERIFY2(view, "the window must hold the real browser view in this build");
            QSignalSpy loaded(view, &QWebEngineView::loadFinished);
            form.Navigate(IstekFormuAdresi(server.WebUrl(), QStringLiteral("SMOKE-PC-7")));
            form.show();
            QVERIFY(loaded.wait(60000) || loaded.count() > 0);
            QCOMPARE(loaded.first().first().toBool(), true);
            QString text;
            bool done = false;
            view->page()->toPlainText([&](const QString &t) { text = t; done = true; });
            QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
            QVERIFY2(text.contains(QStringLiteral("SMOKE-PC-7")), qPrintable(text));
        }
        QVERIFY(server.Stop());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox --disable-background-networking");
    QApplication app(argc, argv);
    TestWebEngineSmoke t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_webengine_smoke.moc"
