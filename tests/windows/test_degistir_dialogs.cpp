// The balance and price change dialogs: what closes them, what they hand back, the price preview.
#include "currencyedit.h"
#include "customer/bakiyedegistir.h"
#include "customer/fiyatdegistir.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {
// Replaces the whole text of a focused edit with typed keys.
void Retype(QWidget *w, const QString &text)
{
    // Focus comes first so the keys land in this edit; Ctrl+A then Backspace clears it, so the
    // typed text replaces what the box held instead of being added to it.
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Backspace);
    // With an empty text nothing is typed and the edit stays cleared, which is how the "empty"
    // rows of the balance table are entered.
    if (!text.isEmpty())
        QTest::keyClicks(w, text);
}
} // namespace

// Each test builds its own dialog with no parent, so no state carries over from one test to the
// next.
class TestDegistirDialogs : public QObject {
    Q_OBJECT
private slots:
    // The Turkish locale is set once for the run, so the decimal comma and dot grouping in the
    // expected texts, such as "1.234,50 TL", match what the edits show.
    void initTestCase() { testsupport::UseTurkishLocale(); }

    void balanceStartsAtOne()
    {
        Tbakiyedegistir d(nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Bakiye Değiştir"));
        QCOMPARE(d.adet->value(), 1);
        QCOMPARE(d.adet->minimum(), 1);
        QCOMPARE(d.adet->maximum(), 1000);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Focus must already be on the quantity box, so the following Return reaches it without a
        // click.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.adet));
        QTest::keyClick(d.adet, Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.AdetValue(), 1);
    }

    // Each row types a text, then submits it with Return in the box or with the OK button;
    // "closes" says whether the dialog must accept, and "adet" is the quantity read back
    // afterwards.
    void balanceEnterAndButtons_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("useButton");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("adet");
        QTest::newRow("enter 25") << "25" << false << true << 25;
        QTest::newRow("button 1000") << "1000" << true << true << 1000;
        QTest::newRow("enter empty") << "" << false << false << 1;
        QTest::newRow("button empty") << "" << true << false << 1;
        QTest::newRow("enter 0") << "0" << false << false << 1;
        QTest::newRow("button 0") << "0" << true << false << 1;
        // What was typed is what is judged: the box keeps a number it cannot hold.
        QTest::newRow("enter 1001") << "1001" << false << false << 1;
        QTest::newRow("button 1001") << "1001" << true << false << 1;
        QTest::newRow("enter 10000") << "10000" << false << false << 1;
        // Under the Turkish locale the comma is the decimal separator, so "1,5" is a fraction and
        // is refused.
        QTest::newRow("enter 1,5") << "1,5" << false << false << 1;
        QTest::newRow("button 2.5") << "2.5" << true << false << 1;
        // Grouped in threes, a quantity is the whole number it reads as.
        QTest::newRow("button 1.000") << "1.000" << true << true << 1000;
        // Read the same way, "1.001" is 1001, one above the maximum, so it does not close.
        QTest::newRow("enter 1.001") << "1.001" << false << false << 1;
        QTest::newRow("enter -3") << "-3" << false << false << 1;
    }
    void balanceEnterAndButtons()
    {
        QFETCH(QString, typed);
        QFETCH(bool, useButton);
        QFETCH(bool, closes);
        QFETCH(int, adet);
        Tbakiyedegistir d(nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        Retype(d.adet, typed);
        if (useButton)
            QTest::mouseClick(d.Button1, Qt::LeftButton);
        else
            QTest::keyClick(d.adet, Qt::Key_Return);
        QCOMPARE(d.isVisible(), !closes);
        // The text is compared with what was typed, so the box must neither rewrite nor clamp the
        // entry, even when it is refused.
        QCOMPARE(d.adet->text(), typed);
        if (closes) {
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.AdetValue(), adet);
        } else {
            // A refused entry leaves EnteredAdet false and AdetValue at its starting 1.
            QVERIFY(!d.EnteredAdet());
            QCOMPARE(d.AdetValue(), 1);
        }
    }

    void balanceCancelWays()
    {
        // Three ways out: the cancel button, Escape and close(); each must reject even though a
        // valid 7 was typed.
        for (int way = 0; way < 3; ++way) {
            Tbakiyedegistir d(nullptr);
            d.show();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            Retype(d.adet, QStringLiteral("7"));
            if (way == 0)
                QTest::mouseClick(d.Button2, Qt::LeftButton);
            else if (way == 1)
                QTest::keyClick(d.adet, Qt::Key_Escape);
            else
                d.close();   // the title bar's close button
            QVERIFY(!d.isVisible());
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
    }

    void balanceLabelsTakeTextLiterally()
    {
        Tbakiyedegistir d(nullptr);
        // Markup in the name must appear as text and not be rendered, so the label's format is
        // plain text.
        d.adi->setText(QStringLiteral("<b>FREN & BALATA</b>"));
        QCOMPARE(d.adi->textFormat(), Qt::PlainText);
        d.elimizde->hide();
        // isHidden checks the caption's own flag rather than its visibility, which matters because
        // the dialog is never shown here.
        QVERIFY(!d.elimizdeCaption->isHidden());
    }

    // Rows give the price, the discount rate, the expected net and the net with VAT. For example,
    // 100 less 10 % is 90,00, and 90 × 1,20 is 108,00. Below 10 the whole part has two digits
    // ("05,00"), and the rate is held within 0..100. For thousands, 12345,5 × 0,5 is 6.172,75, and
    // × 1,20 is 7.407,30.
    void pricePreview_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("withVat");
        QTest::newRow("100 - 10 %") << 100.0 << 10.0 << "90,00" << "108,00";
        QTest::newRow("no discount") << 100.0 << 0.0 << "100,00" << "120,00";
        QTest::newRow("below 10 keeps two digits") << 5.0 << 0.0 << "05,00" << "06,00";
        QTest::newRow("negative rate counts as 0") << 80.0 << -10.0 << "80,00" << "96,00";
        QTest::newRow("rate above 100 counts as 100") << 80.0 << 150.0 << "00,00" << "00,00";
        QTest::newRow("thousands") << 12345.5 << 50.0 << "6.172,75" << "7.407,30";
    }
    void pricePreview()
    {
        QFETCH(double, price);
        QFETCH(double, rate);
        QFETCH(QString, net);
        QFETCH(QString, withVat);
        Tfiyatdegistir d(nullptr);
        d._fiyat->SetValue(price);
        d._iskonto->SetValue(rate);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Both labels still hold their caption after SetValue and show; the figures appear only
        // after a key event.
        QCOMPARE(d.LBLNET->text(), QStringLiteral("Net Fiyat:"));
        QCOMPARE(d.LABELKDV->text(), QStringLiteral("Net Fiyat:"));
        d._iskonto->setFocus();
        // End leaves the text unchanged, so the preview is driven by the key release alone.
        QTest::keyClick(d._iskonto, Qt::Key_End);   // a key release runs the preview
        QCOMPARE(d.LBLNET->text(), net);
        QCOMPARE(d.LABELKDV->text(), withVat);
    }

    void priceTypedAndRead()
    {
        Tfiyatdegistir d(nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Fiyat Değiştir"));
        d._fiyat->SetValue(1234.5);
        // SetValue formats the number with grouping, two decimals and the "TL" suffix; the rate
        // box below uses the same suffix.
        QCOMPARE(d._fiyat->text(), QStringLiteral("1.234,50 TL"));
        d._iskonto->SetValue(12);
        QCOMPARE(d._iskonto->text(), QStringLiteral("12,00 TL"));
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));

        Retype(d._fiyat, QStringLiteral("250,5"));
        // Typing alone updates the preview: 250,5 less the 12 % set above is 250,5 × 0,88 =
        // 220,44.
        QCOMPARE(d.LBLNET->text(), QStringLiteral("220,44"));
        QTest::keyClick(d._fiyat, Qt::Key_Tab);   // leaving the box formats it again
        QCOMPARE(d._fiyat->text(), QStringLiteral("250,50 TL"));

        // A minus sign cannot be typed, a rate above 100 reads as 100.
        Retype(d._fiyat, QStringLiteral("-3"));
        QCOMPARE(d._fiyat->Value(), 3.0);
        Retype(d._iskonto, QStringLiteral("250"));
        QCOMPARE(d._iskonto->Value(), 100.0);
        QTest::keyClick(d._iskonto, Qt::Key_Tab);
        // Leaving the box formats the clamped value, not the "250" that was typed.
        QCOMPARE(d._iskonto->text(), QStringLiteral("100,00 TL"));

        Retype(d._iskonto, QStringLiteral("7,5"));
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        // After OK, both values are read back from the boxes, which still hold 3 and 7,5.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d._fiyat->Value(), 3.0);
        QCOMPARE(d._iskonto->Value(), 7.5);
    }

    void priceCancelWays()
    {
        // The loop tries the cancel button and close(); each must leave the dialog rejected.
        for (int way = 0; way < 2; ++way) {
            Tfiyatdegistir d(nullptr);
            d.show();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            if (way == 0)
                QTest::mouseClick(d.Button2, Qt::LeftButton);
            else
                d.close();
            QVERIFY(!d.isVisible());
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
    }
};

QTEST_MAIN(TestDegistirDialogs)
#include "test_degistir_dialogs.moc"
