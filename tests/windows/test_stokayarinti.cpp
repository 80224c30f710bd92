// The add-to-basket dialog as the user sees it: the amounts after every change, the discount row,
// F4, the keys that close it and the quantities OK refuses. Numbers in Turkish format.
#include "asyncresimu.h"
#include "basket/stokayarinti.h"
#include "common/selvora.h"
#include "currencyedit.h"
#include "endlesshttp.h"
#include "testsupport.h"
#include "uiservices.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QtTest>

namespace {
struct TFill {
    double Price = 0;
    double Vat = 20;
    double D[4] = {0, 0, 0, 0};
    bool Writable = false;
};

std::unique_ptr<Tstokayarinti> Open(const TFill &fill, int stokno = 0)
{
    auto dlg = std::make_unique<Tstokayarinti>(nullptr, stokno);
    dlg->kdvoran = fill.Vat;
    dlg->birimfiyat->SetValue(fill.Price);
    TCurrencyEdit *d[] = {dlg->edindirim1, dlg->edindirim2, dlg->edindirim3, dlg->edindirim4};
    for (int i = 0; i < 4; ++i)
        d[i]->SetValue(fill.D[i]);
    if (fill.Writable) {
        dlg->SetAmountsWritable(true);
        dlg->GridPanel2->show();
    }
    dlg->show();
    return dlg;
}

// Replaces the text of a box the way a user does: select everything, type.
void TypeInto(QWidget *w, const QString &text)
{
    w->setFocus();
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        spin->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(w, Qt::Key_Delete);
    else
        QTest::keyClicks(w, text);
}

// Whether a box shows its whole text: a box scrolls a text wider than itself to keep the cursor
// in view, so the cursor before the first and after the last character (each painted) then lie
// closer together than the text is wide.
bool ShowsWhole(QLineEdit *e)
{
    auto cursorX = [e] {
        e->repaint();
        return e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    e->home(false);
    const int start = cursorX();
    e->end(false);
    const int end = cursorX();
    return end - start >= e->fontMetrics().horizontalAdvance(e->text()) - 1;
}

// Whether the quantity box shows itself refused: a reddish background left of the right-aligned
// text, and the range in its tooltip.
bool ShownRefused(TQuantitySpinBox *box)
{
    const QImage image = box->grab().toImage();
    const QColor c = image.pixelColor(6, image.height() / 2);
    const bool red = c.red() > c.green() + 12 && c.red() > c.blue() + 12;
    return red && box->toolTip().contains(QStringLiteral("1 ile 10.000"));
}

QStringList Amounts(const Tstokayarinti &dlg)
{
    return {dlg.indtutar->text(), dlg.kdvdahiltutar->text(), dlg.geneltutar->text()};
}
}

class TestStokAyarinti : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testsupport::UseTurkishLocale();
        qputenv("TOLVAR_WEB_URL", "http://127.0.0.1:1/");
    }

    // In the program's look, every amount box shows the largest amount the dialog can compute
    // whole: a dealer's read-only price, or the highest price a representative can type, at the
    // highest quantity.
    void amountBoxesShowLargestAmounts_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("price");   // typed by the representative; empty: as filled
        QTest::addColumn<QString>("quantity");
        QTest::newRow("representative, 150") << true << QString() << "150";
        QTest::newRow("representative, 10000") << true << QString() << "10000";
        QTest::newRow("representative, highest price") << true << "9999999,99" << "10000";
        QTest::newRow("dealer, 10000") << false << QString() << "10000";
    }
    void amountBoxesShowLargestAmounts()
    {
        QFETCH(bool, writable);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QString error;
        QVERIFY2(TrySetStyle(*qApp, QStringLiteral("Selvora"), &error), qPrintable(error));
        auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        TFill fill;
        fill.Price = 1176.51;
        fill.D[0] = 10;
        fill.D[2] = 3;
        fill.Writable = writable;
        auto dlg = Open(fill);
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        if (!price.isEmpty())
            TypeInto(dlg->birimfiyat, price);
        TypeInto(dlg->adet, quantity);
        if (quantity == QLatin1String("150"))
            QCOMPARE(dlg->geneltutar->text(), QStringLiteral("184.876,50"));
        for (TCurrencyEdit *e : {dlg->birimfiyat, dlg->indtutar, dlg->kdvdahiltutar, dlg->geneltutar, dlg->edindirim1})
            QVERIFY2(ShowsWhole(e), qPrintable(e->text() + QStringLiteral(" is cut")));
    }

    void startsAsDescribed()
    {
        auto dlg = Open({});
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Sepete Ekle"));
        QCOMPARE(dlg->adet->text(), QStringLiteral("1"));
        QCOMPARE(dlg->adet->minimum(), 1);
        QCOMPARE(dlg->adet->maximum(), 10000);
        QVERIFY(!dlg->GridPanel2->isVisible());
        for (TCurrencyEdit *e : {dlg->birimfiyat, dlg->indtutar, dlg->kdvdahiltutar, dlg->geneltutar,
                                 dlg->edindirim1, dlg->edindirim4}) {
            QVERIFY(e->isReadOnly());
            QVERIFY(e->alignment() & Qt::AlignRight);
        }
        QCOMPARE(dlg->ParcaliTus1->text(), QStringLiteral("Sipariş ekle"));
        QCOMPARE(dlg->ParcaliTus2->text(), QStringLiteral("Vazgeç"));
        QCOMPARE(dlg->Label2->text(), QStringLiteral("Fiyat:"));
        QCOMPARE(dlg->indirimoran->text(), QStringLiteral("İndirim:"));
    }

    void amounts_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QVector<double>>("discounts");
        QTest::addColumn<QStringList>("shown");   // discount, VAT-inclusive unit, total
        QTest::addColumn<bool>("discountRow");
        using V = QVector<double>;
        QTest::newRow("100 x 3, 10 % and 5 %") << 100.0 << "3" << V{10, 5, 0, 0}
                                               << QStringList{"43,50", "102,60", "307,80"} << true;
        QTest::newRow("10 x 3, 33 %") << 10.0 << "3" << V{33, 0, 0, 0} << QStringList{"9,90", "8,04", "24,12"}
                                      << true;
        QTest::newRow("all four in turn") << 200.0 << "2" << V{10, 10, 10, 10}
                                          << QStringList{"137,56", "157,46", "314,92"} << true;
        QTest::newRow("negative discount ignored") << 100.0 << "2" << V{-10, 5, 0, 0}
                                                   << QStringList{"10,00", "114,00", "228,00"} << false;
        QTest::newRow("quantity 0") << 100.0 << "0" << V{10, 0, 0, 0} << QStringList{"0,00", "0,00", "0,00"}
                                    << true;
        QTest::newRow("empty quantity counts as 1") << 100.0 << "" << V{0, 0, 0, 0}
                                                    << QStringList{"0,00", "120,00", "120,00"} << false;
        QTest::newRow("thousands") << 1234.5 << "1000" << V{0, 0, 0, 0}
                                   << QStringList{"0,00", "1.481,40", "1.481.400,00"} << false;
        QTest::newRow("half a cent rounds away from zero") << 0.125 << "1" << V{0, 0, 0, 0}
                                                           << QStringList{"0,00", "0,16", "0,16"} << false;
    }
    void amounts()
    {
        QFETCH(double, price);
        QFETCH(QString, quantity);
        QFETCH(QVector<double>, discounts);
        QFETCH(QStringList, shown);
        QFETCH(bool, discountRow);
        TFill fill;
        fill.Price = price;
        for (int i = 0; i < 4; ++i)
            fill.D[i] = discounts[i];
        auto dlg = Open(fill);
        TypeInto(dlg->adet, quantity);
        QCOMPARE(dlg->adet->text(), quantity);
        QCOMPARE(Amounts(*dlg), shown);
        QCOMPARE(dlg->indtutar->isVisible(), discountRow);
        QCOMPARE(dlg->indirimoran->isVisible(), discountRow);
    }

    // The unit price with VAT comes from the rounded net line amount divided back by the quantity,
    // so it can move by a cent with the quantity: 1.081,15 less 5 % is 1.027,09 for one piece
    // (1.232,51 with VAT) and 2.054,19 / 2 = 1.027,10 for two (1.232,52).
    void unitPriceWithVatFollowsTheRoundedLineAmount()
    {
        TFill fill;
        fill.Price = 1081.15;
        fill.D[0] = 5;
        auto dlg = Open(fill);
        const QList<QStringList> cases{{"1", "1.232,51", "1.232,51"},
                                       {"2", "1.232,52", "2.465,04"},
                                       {"150", "1.232,51", "184.876,50"}};
        for (const auto &c : cases) {
            TypeInto(dlg->adet, c[0]);
            QCOMPARE(dlg->kdvdahiltutar->text(), c[1]);
            QCOMPARE(dlg->geneltutar->text(), c[2]);
        }
    }

    void discountAmountIsNotRounded()
    {
        // 10 x 1 with 33,333 %: 3,3333 off, shown as 3,33 but kept whole.
        auto r = Tstokayarinti::ComputeDiscounts(10, 1, 33.333, 0, 0, 0);
        QVERIFY(qFuzzyCompare(r.discount, 3.3333));
        QCOMPARE(r.net, 6.67);
        QCOMPARE(r.unit, 6.67);
        QCOMPARE(Tstokayarinti::ComputeDiscounts(100, 0, 0, 0, 0, 0).unit, 0.0);
    }

    void discountRowDecidedAtShow_data()
    {
        QTest::addColumn<double>("d1");
        QTest::addColumn<double>("d2");
        QTest::addColumn<bool>("visible");
        QTest::newRow("0,5 + 0,5") << 0.5 << 0.5 << false;
        QTest::newRow("0,6 + 0,5") << 0.6 << 0.5 << true;
        QTest::newRow("none") << 0.0 << 0.0 << false;
    }
    void discountRowDecidedAtShow()
    {
        QFETCH(double, d1);
        QFETCH(double, d2);
        QFETCH(bool, visible);
        TFill fill;
        fill.Price = 100;
        fill.D[0] = d1;
        fill.D[1] = d2;
        fill.Writable = true;
        auto dlg = Open(fill);
        QCOMPARE(dlg->indtutar->isVisible(), visible);
        // A discount typed afterwards changes the amounts but not the row.
        TypeInto(dlg->edindirim3, QStringLiteral("50"));
        QCOMPARE(dlg->edindirim3->Value(), 50.0);
        QCOMPARE(dlg->indtutar->isVisible(), visible);
        QVERIFY(dlg->geneltutar->Value() < 60.5);
    }

    void typedPriceRecalculatesOnKeyRelease()
    {
        TFill fill;
        fill.Price = 100;
        fill.Writable = true;
        auto dlg = Open(fill);
        TypeInto(dlg->adet, QStringLiteral("2"));
        QCOMPARE(dlg->geneltutar->text(), QStringLiteral("240,00"));
        TypeInto(dlg->birimfiyat, QStringLiteral("12,5"));
        QCOMPARE(dlg->birimfiyat->Value(), 12.5);
        QCOMPARE(dlg->geneltutar->text(), QStringLiteral("30,00"));
        QTest::keyClick(dlg->adet, Qt::Key_Up);   // the spin button raises the quantity
        QCOMPARE(dlg->adet->text(), QStringLiteral("3"));
        QCOMPARE(dlg->geneltutar->text(), QStringLiteral("45,00"));
    }

    void f4TakesVatOutOfAWritablePrice()
    {
        TFill fill;
        fill.Price = 144;
        fill.Writable = true;
        auto dlg = Open(fill);
        QTest::keyClick(dlg->birimfiyat, Qt::Key_F4);
        QCOMPARE(dlg->birimfiyat->text(), QStringLiteral("120,00"));
        QTest::keyClick(dlg->geneltutar, Qt::Key_F4);   // from any amount box
        QCOMPARE(dlg->birimfiyat->text(), QStringLiteral("100,00"));
        QCOMPARE(dlg->geneltutar->text(), QStringLiteral("120,00"));
        // The price stays unrounded: 100 / 1,2 = 83,333...; three of them make 250 net.
        QTest::keyClick(dlg->edindirim1, Qt::Key_F4);
        QCOMPARE(dlg->birimfiyat->text(), QStringLiteral("83,33"));
        QVERIFY(qFuzzyCompare(dlg->birimfiyat->Value(), 100 / 1.2));
        TypeInto(dlg->adet, QStringLiteral("3"));
        QCOMPARE(dlg->kdvdahiltutar->text(), QStringLiteral("100,00"));
        QCOMPARE(dlg->geneltutar->text(), QStringLiteral("300,00"));
    }

    void f4LeavesAReadOnlyPriceAlone()
    {
        TFill fill;
        fill.Price = 144;
        auto dlg = Open(fill);
        for (TCurrencyEdit *e : {dlg->birimfiyat, dlg->kdvdahiltutar})
            QTest::keyClick(e, Qt::Key_F4);
        QCOMPARE(dlg->birimfiyat->Value(), 144.0);
        QCOMPARE(dlg->geneltutar->text(), QStringLiteral("172,80"));
    }

    void keyInReadOnlyBoxRecalculates()
    {
        TFill fill;
        fill.Price = 10;
        auto dlg = Open(fill);
        dlg->kdvoran = 10;   // changed behind the dialog's back: only a recalculation shows it
        QTest::keyClick(dlg->kdvdahiltutar, Qt::Key_A);
        QCOMPARE(dlg->kdvdahiltutar->text(), QStringLiteral("11,00"));
    }

    void closingKeysAndButtons()
    {
        {   // Enter in the quantity box is OK
            auto dlg = Open({});
            TypeInto(dlg->adet, QStringLiteral("7"));
            QTest::keyClick(dlg->adet, Qt::Key_Return);
            QVERIFY(!dlg->isVisible());
            QCOMPARE(dlg->result(), int(mrOk));
            QCOMPARE(dlg->Quantity(), 7);
        }
        {   // Enter in the price box does nothing; the button is OK
            TFill fill;
            fill.Writable = true;
            auto dlg = Open(fill);
            QTest::keyClick(dlg->birimfiyat, Qt::Key_Enter);
            QVERIFY(dlg->isVisible());
            QTest::mouseClick(dlg->ParcaliTus1, Qt::LeftButton);
            QCOMPARE(dlg->result(), int(mrOk));
            QCOMPARE(dlg->Quantity(), 1);
        }
        {   // "Vazgeç", Escape and the close box are Cancel
            auto dlg = Open({});
            QTest::mouseClick(dlg->ParcaliTus2, Qt::LeftButton);
            QCOMPARE(dlg->result(), int(mrCancel));
            dlg = Open({});
            QTest::keyClick(dlg->adet, Qt::Key_Escape);
            QCOMPARE(dlg->result(), int(mrCancel));
            dlg = Open({});
            dlg->close();
            QCOMPARE(dlg->result(), int(mrCancel));
        }
    }

    void okRefusesQuantitiesOutsideOneToTenThousand_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("0") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("00") << "00" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("10000") << "10000" << true;
        QTest::newRow("10001") << "10001" << false;
        QTest::newRow("99999") << "99999" << false;
        QTest::newRow("1,5") << "1,5" << false;
        QTest::newRow("-2") << "-2" << false;
    }
    void okRefusesQuantitiesOutsideOneToTenThousand()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        for (bool byEnter : {false, true}) {
            auto dlg = Open({});
            TypeInto(dlg->adet, typed);
            if (byEnter)
                QTest::keyClick(dlg->adet, Qt::Key_Return);
            else
                QTest::mouseClick(dlg->ParcaliTus1, Qt::LeftButton);
            QCOMPARE(dlg->isVisible(), !taken);
            QCOMPARE(dlg->adet->text(), typed);   // nothing corrected behind the user's back
            if (taken) {
                QCOMPARE(dlg->result(), int(mrOk));
                QCOMPARE(dlg->Quantity(), typed.toInt());
            }
        }
    }

    // A quantity reads as the box shows it: grouped in threes ("1.000") it is the whole number it
    // reads as; one OK refuses is marked at once, and the amounts are always those of the number
    // shown (a text that is no number counts as 1). Price 100, VAT 20: 120,00 a piece.
    void quantitiesReadAsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("total");
        QTest::newRow("1.000") << "1.000" << true << "120.000,00";
        QTest::newRow("2.500") << "2.500" << true << "300.000,00";
        QTest::newRow("10.000") << "10.000" << true << "1.200.000,00";
        QTest::newRow("7") << "7" << true << "840,00";
        QTest::newRow("12.000") << "12.000" << false << "1.440.000,00";
        QTest::newRow("12000") << "12000" << false << "1.440.000,00";
        QTest::newRow("2,5") << "2,5" << false << "300,00";
        QTest::newRow("2.5, no number") << "2.5" << false << "120,00";
        QTest::newRow("1.00, no number") << "1.00" << false << "120,00";
        QTest::newRow("0") << "0" << false << "0,00";
    }
    void quantitiesReadAsShown()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, total);
        TFill fill;
        fill.Price = 100;
        auto dlg = Open(fill);
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        TypeInto(dlg->adet, typed);
        QCOMPARE(dlg->adet->text(), typed);
        QCOMPARE(dlg->geneltutar->text(), total);
        QCOMPARE(ShownRefused(dlg->adet), !taken);
        QTest::mouseClick(dlg->ParcaliTus1, Qt::LeftButton);
        QCOMPARE(dlg->isVisible(), !taken);
        if (taken) {
            QCOMPARE(dlg->result(), int(mrOk));
            QCOMPARE(dlg->Quantity(), QLocale().toInt(typed));
        } else {   // corrected, the quantity is taken
            TypeInto(dlg->adet, QStringLiteral("3"));
            QVERIFY(!ShownRefused(dlg->adet));
            QTest::keyClick(dlg->adet, Qt::Key_Return);
            QCOMPARE(dlg->result(), int(mrOk));
            QCOMPARE(dlg->Quantity(), 3);
        }
    }

    // A stored quantity the dialog does not take is shown as it is, refused until corrected.
    void storedQuantityShownAsItIs_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12000") << 12000.0 << "12000";
        QTest::newRow("2,5") << 2.5 << "2,5";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("10000") << 10000.0 << "10000";
    }
    void storedQuantityShownAsItIs()
    {
        QFETCH(double, stored);
        QFETCH(QString, shown);
        TFill fill;
        fill.Price = 100;
        auto dlg = std::make_unique<Tstokayarinti>(nullptr, 0);
        dlg->kdvoran = fill.Vat;
        dlg->birimfiyat->SetValue(fill.Price);
        dlg->adet->ShowQuantity(stored);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        QCOMPARE(dlg->adet->text(), shown);
        const bool taken = stored == 10000;
        QCOMPARE(ShownRefused(dlg->adet), !taken);
        QTest::keyClick(dlg->adet, Qt::Key_Return);
        QCOMPARE(dlg->isVisible(), !taken);
        QCOMPARE(dlg->adet->text(), shown);
    }

    void webPictureAddress()
    {
        auto dlg = Open({}, 4711);
        QCOMPARE(dlg->AsyncResim1->Url(), QStringLiteral("http://127.0.0.1:1/resimgoster.ashx?id=4711"));
        Tstokayarinti plain(nullptr);
        QCOMPARE(plain.stokno, 0);
        QCOMPARE(plain.PictureUrl(), QStringLiteral("http://127.0.0.1:1/resimgoster.ashx?id=0"));
    }

    // A stock without a picture shows the drawing "Resim yok" in the picture area; a picture from
    // the server or the web covers it.
    void noPictureDrawing()
    {
        auto dlg = Open({}, 4711);
        QWidget *none = dlg->findChild<QWidget *>("ResimYok");
        QVERIFY(none);
        QTRY_VERIFY(!dlg->AsyncResim1->IsLoading());   // nothing answers at port 1
        QVERIFY(none->isVisible());
        QCOMPARE(none->size(), dlg->Image1->size());
        // Drawn: more than the background's colour in the middle of the area.
        const QImage shot = none->grab().toImage();
        QSet<QRgb> colours;
        for (int x = 0; x < shot.width(); x += 2)
            colours << shot.pixel(x, shot.height() / 2 - 20);
        QVERIFY(colours.size() > 1);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        dlg->Image1->SetPicture(picture);
        QVERIFY(!none->isVisible());
        dlg->Image1->SetPicture({});
        QVERIFY(none->isVisible());
    }

    // Closing the dialog ends its web picture's transfer at once, also while the dialog object
    // lives on (the caller still reads it and sends the line).
    void closingEndsThePictureTransfer()
    {
        testsupport::TEndlessHttp http(8 * 1024 * 1024);
        qputenv("TOLVAR_WEB_URL", http.Base().toLatin1());
        const auto restore = qScopeGuard([] { qputenv("TOLVAR_WEB_URL", "http://127.0.0.1:1/"); });
        auto dlg = Open({}, 4711);
        QVERIFY(dlg->AsyncResim1->IsLoading());
        QTRY_VERIFY(http.Written() > 256 * 1024);
        QTest::keyClick(dlg->adet, Qt::Key_Escape);
        QVERIFY(!dlg->isVisible());
        const qint64 atClose = http.Written();
        QTRY_VERIFY_WITH_TIMEOUT(http.Gone(), 1000);
        QVERIFY(!dlg->AsyncResim1->IsLoading());
        QVERIFY2(http.Written() - atClose < 2 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 KB sent after the close").arg((http.Written() - atClose) >> 10)));
    }

    void quantitySelectedOnShow()
    {
        auto dlg = Open({});
        QTest::keyClicks(dlg->adet, QStringLiteral("4"));   // replaces the 1
        QCOMPARE(dlg->adet->text(), QStringLiteral("4"));
    }

    void currencyEditShowsTheFormat()
    {
        TCurrencyEdit edit;
        edit.SetValue(1234567.5);
        QCOMPARE(edit.text(), QStringLiteral("1.234.567,50"));
        edit.SetValue(-0.005);
        QCOMPARE(edit.text(), QStringLiteral("-0,01"));
        QCOMPARE(TCurrencyEdit::ParseAmount(QStringLiteral("1.234,5")), 1234.5);
        QCOMPARE(TCurrencyEdit::ParseAmount(QStringLiteral("abc")), 0.0);
        edit.show();
        TypeInto(&edit, QStringLiteral("7,25"));
        QCOMPARE(edit.Value(), 7.25);
        QTest::keyClicks(&edit, QStringLiteral("x"));   // refused by the box
        QCOMPARE(edit.text(), QStringLiteral("7,25"));
        edit.clearFocus();
        QCOMPARE(edit.text(), QStringLiteral("7,25"));
    }
};

QTEST_MAIN(TestStokAyarinti)
#include "test_stokayarinti.moc"
