// The message dialog as the user sees it: titles, captions in order, what Enter, Tab + Enter,
// Escape and the close box answer for each button set.
#include "messagedialog.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

// Registering these types lets addColumn and QFETCH carry a dialog kind, a single button and a
// button set as data-table columns.
Q_DECLARE_METATYPE(TMsgDlgType)
Q_DECLARE_METATYPE(TMsgDlgBtn)
Q_DECLARE_METATYPE(TMsgDlgButtons)

class TestMessageDialog : public QObject {
    Q_OBJECT

    // Shows the dialog and waits until it is the active window with its focus set.
    static std::unique_ptr<TMessageDialog> Open(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                                                TMsgDlgBtn def)
    {
        // The returned unique_ptr owns the dialog, so each test's dialog is destroyed when its
        // scope ends and the next block starts from a fresh one.
        auto dlg = std::make_unique<TMessageDialog>(msg, kind, buttons, def);
        dlg->show();
        dlg->activateWindow();
        // A dialog that never becomes active only produces a warning here, so the test goes on and
        // the focus and key checks that follow report the failure instead.
        if (!QTest::qWaitForWindowActive(dlg.get()))
            qWarning("dialog did not become active");
        return dlg;
    }

    // findChildren returns buttons in object-tree order, not screen order; sorting by the x of
    // each button's geometry gives the captions as the user reads them, left to right. Every
    // QPushButton child counts.
    static QStringList CaptionsLeftToRight(const QDialog &dlg)
    {
        QList<QPushButton *> buttons = dlg.findChildren<QPushButton *>();
        std::sort(buttons.begin(), buttons.end(),
                  [](QPushButton *a, QPushButton *b) { return a->geometry().x() < b->geometry().x(); });
        QStringList out;
        for (QPushButton *b : buttons)
            out << b->text();
        return out;
    }

    // Keys go to the widget that has the focus, as a real key press would, so Enter and Space act
    // on the focused button; the dialog itself only takes the key when nothing is focused.
    static void Press(QDialog &dlg, Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &dlg;
        QTest::keyClick(target, key);
    }

private slots:
    // Sets are given out of order on purpose: for confirmation, {mbNo, mbYes} must still show
    // Yes's caption first, and the twelve-button row lists the set in reverse yet expects the
    // fixed table order. A beep of -1 marks the custom kind.
    void titlesAndCaptions_data()
    {
        QTest::addColumn<TMsgDlgType>("kind");
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("beep");
        QTest::newRow("warning") << mtWarning << TMsgDlgButtons{mbOK} << "Uyarı" << QStringList{"Tamam"} << 48;
        QTest::newRow("error") << mtError << TMsgDlgButtons{mbOK} << "Hata" << QStringList{"Tamam"} << 16;
        QTest::newRow("information") << mtInformation << TMsgDlgButtons{mbOK} << "Bilgi" << QStringList{"Tamam"} << 64;
        QTest::newRow("confirmation") << mtConfirmation << TMsgDlgButtons{mbNo, mbYes} << "Soru"
                                      << QStringList{"Evet", "Hayır"} << 32;
        QTest::newRow("table order") << mtWarning
                                     << TMsgDlgButtons{mbClose, mbHelp, mbYesToAll, mbNoToAll, mbAll, mbIgnore,
                                                       mbRetry, mbAbort, mbCancel, mbOK, mbNo, mbYes}
                                     << "Uyarı"
                                     << QStringList{"Evet", "Hayır", "Tamam", "Vazgeç", "İptal", "Tekrar", "Atla",
                                                    "Tümü", "Tümüne Hayır", "Tümüne Evet", "Yardım", "Kapat"}
                                     << 48;
        // The custom kind has no title of its own; its title is the program's fixed caption and
        // its beep value is -1.
        QTest::newRow("custom") << mtCustom << TMsgDlgButtons{mbOK} << "Tolvar Otomotiv B2B" << QStringList{"Tamam"}
                                << -1;
    }
    void titlesAndCaptions()
    {
        QFETCH(TMsgDlgType, kind);
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        QFETCH(int, beep);
        // The default is OK when the set has it, otherwise Yes, so the confirmation row {mbNo,
        // mbYes} opens with Yes as its default.
        auto dlg = Open(QStringLiteral("Mesaj"), kind, buttons, buttons.Contains(mbOK) ? mbOK : mbYes);
        QCOMPARE(dlg->windowTitle(), title);
        QCOMPARE(CaptionsLeftToRight(*dlg), captions);
        QCOMPARE(dlg->MessageLabel()->text(), QStringLiteral("Mesaj"));
        // MsgDlgBeep is a free function of the kind alone, checked next to the dialog but without
        // using it.
        QCOMPARE(MsgDlgBeep(kind), beep);
    }

    // What Enter at once, Escape and the close box answer.
    void keysPerButtonSet_data()
    {
        // The escape column is also what the close box answers. Traced from the rows: {OK} gives
        // mrOk, {Yes, No} gives mrNo, any set with Cancel gives mrCancel, and {Abort, Retry,
        // Ignore} also gives mrCancel even though it has no Cancel button.
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<TMsgDlgBtn>("def");
        QTest::addColumn<int>("enter");
        QTest::addColumn<int>("escape");
        QTest::newRow("OK") << TMsgDlgButtons{mbOK} << mbOK << int(mrOk) << int(mrOk);
        QTest::newRow("Yes/No default Yes") << TMsgDlgButtons{mbYes, mbNo} << mbYes << int(mrYes) << int(mrNo);
        QTest::newRow("Yes/No default No") << TMsgDlgButtons{mbYes, mbNo} << mbNo << int(mrNo) << int(mrNo);
        QTest::newRow("Yes/No/Cancel default No")
            << TMsgDlgButtons{mbYes, mbNo, mbCancel} << mbNo << int(mrNo) << int(mrCancel);
        QTest::newRow("OK/Cancel default Cancel")
            << TMsgDlgButtons{mbOK, mbCancel} << mbCancel << int(mrCancel) << int(mrCancel);
        QTest::newRow("Abort/Retry/Ignore default Retry")
            << TMsgDlgButtons{mbAbort, mbRetry, mbIgnore} << mbRetry << int(mrRetry) << int(mrCancel);
        QTest::newRow("Yes to all") << TMsgDlgButtons{mbYes, mbNo, mbYesToAll, mbNoToAll} << mbYesToAll
                                    << int(mrYesToAll) << int(mrNo);
        // A default outside the set falls back to OK, Yes or Retry, else to the first button.
        QTest::newRow("default outside, OK") << TMsgDlgButtons{mbOK, mbCancel} << mbNo << int(mrOk) << int(mrCancel);
        // OK is outside this set and neither OK, Yes nor Retry is in it, so the first button in
        // table order is taken; Cancel comes before Ignore there, so both Enter and Escape answer
        // mrCancel.
        QTest::newRow("default outside, no OK/Yes/Retry")
            << TMsgDlgButtons{mbCancel, mbIgnore} << mbOK << int(mrCancel) << int(mrCancel);
    }
    void keysPerButtonSet()
    {
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(TMsgDlgBtn, def);
        QFETCH(int, enter);
        QFETCH(int, escape);
        {
            auto dlg = Open(QStringLiteral("Soru"), mtConfirmation, buttons, def);
            // The focus check applies only when the default is in the set; for an outside default
            // the fallback button is meant to hold the focus, and that is not checked here.
            if (buttons.Contains(def))
                QCOMPARE(QApplication::focusWidget(), dlg->Button(def));
            // Every key closes the dialog, so each of the four blocks opens a fresh one with the
            // same arguments.
            Press(*dlg, Qt::Key_Return);
            QVERIFY(!dlg->isVisible());
            QCOMPARE(dlg->result(), enter);
        }
        {
            auto dlg = Open(QStringLiteral("Soru"), mtConfirmation, buttons, def);
            // Qt::Key_Enter is a different key code from Qt::Key_Return, so both are tried and
            // both must give the enter answer.
            Press(*dlg, Qt::Key_Enter);   // the keypad's Enter answers the same
            QCOMPARE(dlg->result(), enter);
        }
        {
            auto dlg = Open(QStringLiteral("Soru"), mtConfirmation, buttons, def);
            Press(*dlg, Qt::Key_Escape);
            QVERIFY(!dlg->isVisible());
            QCOMPARE(dlg->result(), escape);
        }
        {
            auto dlg = Open(QStringLiteral("Soru"), mtConfirmation, buttons, def);
            // close() returns true only when the close is accepted; the answer must then match
            // what Escape gives for the same set.
            QVERIFY(dlg->close());   // the close box
            QCOMPARE(dlg->result(), escape);
        }
    }

    // The default button comes first in the tab order; Tab moves on to the next button in the
    // table's order, and Enter (or Space) then presses that one.
    void tabThenEnterPressesTheTabbedButton()
    {
        {
            // From the default No, Tab wraps round to Yes, which comes first in table order; Enter
            // then answers Yes and not the dialog's default.
            auto dlg = Open(QStringLiteral("Silinsin mi?"), mtConfirmation, {mbYes, mbNo}, mbNo);
            QCOMPARE(QApplication::focusWidget(), dlg->Button(mbNo));
            Press(*dlg, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), dlg->Button(mbYes));
            Press(*dlg, Qt::Key_Return);
            QCOMPARE(dlg->result(), int(mrYes));
        }
        {
            // With Cancel as the default, Tab wraps to Yes, then moves to No; the tab order runs
            // through the table order and wraps at its end.
            auto dlg = Open(QStringLiteral("Silinsin mi?"), mtConfirmation, {mbYes, mbNo, mbCancel}, mbCancel);
            Press(*dlg, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), dlg->Button(mbYes));
            Press(*dlg, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), dlg->Button(mbNo));
            // Space presses the focused button just as a click does, giving that button's answer.
            Press(*dlg, Qt::Key_Space);
            QCOMPARE(dlg->result(), int(mrNo));
        }
    }

    // Every button that closes the dialog is listed; Help is left out because it never closes it
    // (see helpDoesNotClose).
    void clickingAnswersTheButton_data()
    {
        QTest::addColumn<TMsgDlgBtn>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("Yes") << mbYes << int(mrYes);
        QTest::newRow("No") << mbNo << int(mrNo);
        QTest::newRow("OK") << mbOK << int(mrOk);
        QTest::newRow("Cancel") << mbCancel << int(mrCancel);
        QTest::newRow("Abort") << mbAbort << int(mrAbort);
        QTest::newRow("Retry") << mbRetry << int(mrRetry);
        QTest::newRow("Ignore") << mbIgnore << int(mrIgnore);
        QTest::newRow("All") << mbAll << int(mrAll);
        QTest::newRow("No to all") << mbNoToAll << int(mrNoToAll);
        QTest::newRow("Yes to all") << mbYesToAll << int(mrYesToAll);
        QTest::newRow("Close") << mbClose << int(mrClose);
    }
    void clickingAnswersTheButton()
    {
        QFETCH(TMsgDlgBtn, button);
        QFETCH(int, result);
        // Help is added so each set has at least two buttons, and the clicked button is made the
        // default so it starts with the focus.
        auto dlg = Open(QStringLiteral("x"), mtWarning, {button, mbHelp}, button);
        QTest::mouseClick(dlg->Button(button), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), result);
    }

    void helpDoesNotClose()
    {
        auto dlg = Open(QStringLiteral("x"), mtInformation, {mbOK, mbHelp}, mbOK);
        // The click moves the focus onto Help, so the Enter that follows goes to Help and leaves
        // the dialog open as well.
        QTest::mouseClick(dlg->Button(mbHelp), Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        Press(*dlg, Qt::Key_Return);   // the Help button now has the focus; OK still closes by click
        QVERIFY(dlg->isVisible());
        QTest::mouseClick(dlg->Button(mbOK), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(mrOk));
    }

    // SetMainWindow is a global setting, so it is reset to nullptr at the end to keep later tests
    // from centring on a window that no longer exists.
    void centredOnTheMainWindow()
    {
        QMainWindow main;
        main.setGeometry(40, 30, 700, 500);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        SetMainWindow(&main);
        auto dlg = Open(QStringLiteral("Bir mesaj"), mtInformation, {mbOK}, mbOK);
        const QPoint delta = dlg->frameGeometry().center() - main.frameGeometry().center();
        // A Manhattan distance of up to 2 pixels between the two frame centres is allowed for
        // rounding.
        QVERIFY2(delta.manhattanLength() <= 2, qPrintable(QString("off by %1,%2").arg(delta.x()).arg(delta.y())));
        SetMainWindow(nullptr);
    }

    void longMessagesWrap()
    {
        // "Çok uzun bir mesaj " is 19 characters, so 40 repeats give 760. The dialog must stay
        // narrower than 700 pixels while the label grows taller than three lines, so the text
        // wraps instead of widening the dialog.
        const QString msg = QString("Çok uzun bir mesaj ").repeated(40);
        auto dlg = Open(msg, mtWarning, {mbOK}, mbOK);
        QVERIFY(dlg->width() < 700);
        QVERIFY(dlg->MessageLabel()->height() > 3 * dlg->MessageLabel()->fontMetrics().height());
    }

    // No line of a message holds only punctuation: the "!" or "?" the program's messages end with
    // stays with its last word, at the size the program shows messages in and at the default one.
    void punctuationNeverStandsAlone_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<int>("pointSize");
        // These are sentences that end with a detached "!", "...!" or "?", the forms most likely
        // to leave a mark alone on the last line.
        const QStringList texts{"Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !",
                                "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!",
                                "Programdan Çıkmak İstiyor musunuz ?"};
        // Each text is added once at point size 0 and once at 15.
        for (int size : {0, 15}) {
            for (const QString &t : texts)
                QTest::newRow(qPrintable(QString("%1 %2").arg(t).arg(size))) << t << size;
            // Every length of a sentence, so that some wrap falls just before the mark.
            QString words;
            // left(3 + n % 6) takes 3 to 8 characters of the 8-character word. For example, n = 1
            // gives "Sipa" and n = 6 gives "Sip". Row n holds n such words followed by "!", so the
            // line-break positions shift from row to row.
            for (int n = 1; n <= 40; ++n) {
                words += QString("Sipariş ").left(3 + n % 6) + ' ';
                QTest::newRow(qPrintable(QString("%1 words %2").arg(n).arg(size))) << words + "!" << size;
            }
        }
    }

    void punctuationNeverStandsAlone()
    {
        QFETCH(QString, msg);
        QFETCH(int, pointSize);
        TMessageDialog::TOptions options;
        options.MessagePointSize = pointSize;
        // The dialog is built directly because Open takes no options; it lives on the stack for
        // the single row.
        TMessageDialog dlg(msg, mtWarning, {mbOK}, mbOK, options);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QLabel *label = dlg.MessageLabel();
        // The lines as the label draws them, at its own width.
        QTextLayout layout(msg, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        // createLine returns an invalid line once the text is used up. setLineWidth must come
        // before textLength is read, because the width decides where the line ends.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->contentsRect().width());
            // Each line is trimmed, so a line holding only spaces and "!" or "?" has no word
            // character left and fails the check below.
            lines << msg.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        for (const QString &line : lines)
            QVERIFY2(line.contains(QRegularExpression("\\w")), qPrintable(lines.join(" | ")));
        // Keeping the mark with its word must not be done by widening the dialog past the same
        // limit used in longMessagesWrap.
        QVERIFY(dlg.width() < 700);
    }
};

// QTEST_MAIN builds a QApplication, which the widgets, focus queries and window activation all
// need.
QTEST_MAIN(TestMessageDialog)
#include "test_ui_messagedialog.moc"
