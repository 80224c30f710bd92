#include <QtTest>

#include "login/formistekyeni.h"
#include "standinprocess.h"

// The request form in the real embedded browser: the page of the stand-in web host loads and
// shows the computer identifier it was asked for. Runs only in a build without sanitizers, since
// the browser engine does not run under AddressSanitizer. Like the program, the test neither
// links QtWebEngine nor prepares OpenGL at start: the form loads the browser module when it first
// opens, and the view is reached through its meta-object.
class TestWebEngineSmoke : public QObject {
    Q_OBJECT
private slots:
    void requestFormLoads()
    {
        StandinServer server;
        QVERIFY(server.Start());
        {
            Tformistekyeni form(nullptr);
            QWidget *view = form.sitem()->Widget();
            QVERIFY2(view->inherits("QWebEngineView"), "the window must hold the real browser view in this build");
            QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
            form.Navigate(IstekFormuAdresi(server.WebUrl(), QStringLiteral("SMOKE-PC-7")));
            form.show();
            QVERIFY(loaded.wait(60000) || loaded.count() > 0);
            QCOMPARE(loaded.first().first().toBool(), true);
            QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), QStringLiteral("B2B Kullanıcı İstek Formu"), 20000);
            // The identifier is on the page: select all of it, as the user would, and read the selection.
            view->setFocus();
            QWidget *target = view->focusProxy() ? view->focusProxy() : view;
            QTRY_VERIFY_WITH_TIMEOUT(
                (QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier), view->property("hasSelection").toBool()), 20000);
            const QString text = view->property("selectedText").toString();
            QVERIFY2(text.contains(QStringLiteral("SMOKE-PC-7")), qPrintable(text));
        }
        QVERIFY(server.Stop());
    }
};

int main(int argc, char **argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox --disable-background-networking");
    QApplication app(argc, argv);
    TestWebEngineSmoke t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_webengine_smoke.moc"
