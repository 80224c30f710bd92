// The web form window: the page address reaches the browser, "Kapat" and the title-bar button
// both end it with "Cancel".
#include "login/formistekyeni.h"
#include "windowtests.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Every test builds a Tformistekyeni; the fake web view, put in place once before them, means no
// real browser is loaded.
class TestFormIstekYeni : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        UseFakeWebView();
    }

    void requestFormAddressKeepsTheBlank()
    {
        const QString a = IstekFormuAdresi("http://127.0.0.1:8080/", "DEMO-PC-9");
        // The blank user name stays a single space in the built address, and carino is 0.
        QCOMPARE(a, QString("http://127.0.0.1:8080/formmailgonder.aspx?carino=0&kullanici= &id=DEMO-PC-9"));

        Tformistekyeni w(nullptr);
        w.Navigate(a);
        // The browser keeps the address exactly as given; only its encoded form turns the space
        // into %20.
        QCOMPARE(w.sitem()->Url().toString(), a);
        // On the wire the blank travels encoded.
        QCOMPARE(w.sitem()->Url().toEncoded(),
                 QByteArray("http://127.0.0.1:8080/formmailgonder.aspx?carino=0&kullanici=%20&id=DEMO-PC-9"));
    }

    void layout()
    {
        Tformistekyeni w(nullptr);
        w.setWindowTitle("Tolvar Otomotiv B2B İstek Formu");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.Button1->text(), QString("Kapat"));
        // Fixed pixel sizes: a 131-wide close button over a 41-high bottom panel.
        QCOMPARE(w.Button1->width(), 131);
        QCOMPARE(w.Panel1->height(), 41);
        QCOMPARE(w.sitem()->Widget()->objectName(), QString("sitem"));
        // The browser fills the window above the panel.
        QCOMPARE(w.sitem()->Widget()->geometry().bottom() + 1, w.Panel1->geometry().top());
        // Full width, with no margin at the sides.
        QCOMPARE(w.sitem()->Widget()->width(), w.width());
    }

    void closeButtonsEndWithCancel_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Kapat") << false;
        QTest::newRow("title-bar button") << true;
    }

    void closeButtonsEndWithCancel()
    {
        QFETCH(bool, titleBar);
        Tformistekyeni w(nullptr);
        // A zero-delay timer fires only once exec() has started its own event loop, so the close
        // happens while the dialog is modal; both routes must return Rejected.
        QTimer::singleShot(0, &w, [&] {
            if (titleBar)
                w.close();
            else
                QTest::mouseClick(w.Button1, Qt::LeftButton);
        });
        QCOMPARE(w.exec(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestFormIstekYeni)
#include "test_formistekyeni.moc"
