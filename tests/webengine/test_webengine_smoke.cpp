#include <QtTest>

#include "login/formistekyeni.h"
#include "standinprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <unistd.h>

// The request form in the real embedded browser: the page of the stand-in web host loads and
// shows the computer identifier it was asked for; a page that never ends is stopped at a bound. Runs only in a build without sanitizers, since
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

    // The request form's page never ends: the renderer grows only up to the bound, then the page
    // is stopped, its renderer's memory is given back and the form says it could not load the
    // page. The renderer's peak is printed.
    void endlessPageIsBounded()
    {
        constexpr qint64 kBound = qint64(1) << 30;   // what the form's browser may use for a page
        StandinServer server;
        QVERIFY(server.Start());
        server.SetFault(StandinFault{QStringLiteral("web:/formmailgonder.aspx"), StandinFault::Endless, QString(), 0, 1});
        {
            Tformistekyeni form(nullptr);
            QWidget *view = form.sitem()->Widget();
            QVERIFY(view->inherits("QWebEngineView"));
            form.Navigate(IstekFormuAdresi(server.WebUrl(), QStringLiteral("SONSUZ-PC")));
            form.show();
            QObject *page = nullptr;
            for (QObject *o : view->findChildren<QObject *>())
                if (o->inherits("QWebEnginePage"))
                    page = o;
            QVERIFY(page);
            const QLabel *why = form.findChild<QLabel *>(QStringLiteral("lblhata"));
            qint64 pid = 0, peak = 0;
            QElapsedTimer clock;
            clock.start();
            // Without a bound the renderer would grow for ever: the test gives up at twice the
            // bound or after 90 s.
            while (!(why && why->isVisible()) && peak < 2 * kBound && clock.elapsed() < 90000) {
                QTest::qWait(50);
                if (const qint64 p = page->property("renderProcessPid").toLongLong(); p > 0)
                    pid = p;
                peak = std::max(peak, ResidentBytes(pid));
            }
            qInfo("the renderer's peak: %lld MiB, after %lld ms", peak >> 20, clock.elapsed());
            QVERIFY2(why && why->isVisible(), "the page was not stopped");
            QCOMPARE(why->text(), QStringLiteral("Sayfa yüklenemedi: sayfa, bu pencere için ayrılan belleği aştı."));
            QVERIFY(peak > kBound / 2);
            QVERIFY(peak < kBound + (qint64(256) << 20));
            // The renderer has gone, and its memory with it.
            QTRY_COMPARE_WITH_TIMEOUT(ResidentBytes(pid), qint64(0), 10000);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            QVERIFY(!form.isVisible());
        }
        QVERIFY(server.Stop());
    }

private:
    // The resident size of a process; 0 once it has gone.
    static qint64 ResidentBytes(qint64 pid)
    {
        if (pid <= 0)
            return 0;
        QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readLine().split(' ');
        return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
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
