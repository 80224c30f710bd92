// tolvardriver: a Qt plug-in that drives the installed client from inside its own process, as a
// user would with keys and mouse clicks, on Qt's offscreen platform. The client is not changed
// for it: Qt loads the plug-in when the environment names it (QT_PLUGIN_PATH holds the folder
// "generic" with the plug-in, QT_QPA_GENERIC_PLUGINS=tolvardriver:<scenario>), and the plug-in
// finds the windows by their object and class names. test_installed_client starts the installed
// program with it and reads what it prints.
//
// Scenarios (the part of QT_QPA_GENERIC_PLUGINS after "tolvardriver:", fields separated by ':'):
//   search:<user>:<password>:<text>   log in, search the stock for the text, close the program
//                                    through its close question
//   request:<user>:<password>        log in from a computer the server does not know, wait for the
//                                    request form's page in the embedded browser, close the form
//
// Every line it prints starts with "driver: ". The program ends as it ends for a user (exit code
// 0); a step that does not come about within its time prints what the windows show and ends the
// process with exit code 3.
#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

void Say(const QString &line)
{
    std::fprintf(stdout, "driver: %s\n", qPrintable(line));
    std::fflush(stdout);
}

QWidget *VisibleTopLevel(const std::function<bool(QWidget *)> &match)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && match(w))
            return w;
    return nullptr;
}

QAbstractButton *ButtonWithText(QWidget *window, const QString &text)
{
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->text().remove(u'&') == text)
            return b;
    return nullptr;
}

// The sizes the window's icon offers, e.g. "16,22,...,256"; "none" without an icon.
QString IconSizes(QWidget *w)
{
    QStringList sizes;
    for (const QSize &s : w->windowIcon().availableSizes())
        sizes << QString::number(s.width());
    return sizes.isEmpty() ? QStringLiteral("none") : sizes.join(u',');
}

// The files of the browser module that the process has mapped.
QStringList MappedModules()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList paths;
    if (!maps.open(QIODevice::ReadOnly))
        return paths;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        if (path.endsWith(QStringLiteral("/tolvar-webview.so")) && !paths.contains(path))
            paths << path;
    }
    return paths;
}

// Types into an edit box as a user does: focus, then one key press per character.
void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

class TInstalledDriver : public QObject {
public:
    explicit TInstalledDriver(const QString &spec)
    {
        const QStringList f = spec.split(u':');
        FScenario = f.value(0);
        FUser = f.value(1);
        FPassword = f.value(2);
        FText = f.value(3);
        if (FScenario == QStringLiteral("search"))
            BuildSearch();
        else if (FScenario == QStringLiteral("request"))
            BuildRequest();
        else
            Fail(QStringLiteral("unknown scenario \"%1\"").arg(spec));
        connect(&FTimer, &QTimer::timeout, this, &TInstalledDriver::Tick);
        FTimer.start(50);
    }

private:
    struct TStep {
        QString Name;
        int Ms;
        std::function<bool()> Done;   // true once the step has been carried out
    };

    void Step(const QString &name, int ms, std::function<bool()> done) { FSteps.push_back({name, ms, std::move(done)}); }

    // The login window: the user name, the password, "Giriş".
    void AddLogin()
    {
        Step(QStringLiteral("login window"), 30000, [this] {
            QWidget *login = VisibleTopLevel([](QWidget *w) { return w->objectName() == QStringLiteral("girisform"); });
            auto *name = login ? login->findChild<QLineEdit *>(QStringLiteral("adi")) : nullptr;
            auto *password = login ? login->findChild<QLineEdit *>(QStringLiteral("sifre")) : nullptr;
            auto *button = login ? login->findChild<QAbstractButton *>(QStringLiteral("Button1")) : nullptr;
            if (!name || !password || !button || !login->windowHandle() || !login->windowHandle()->isExposed())
                return false;
            Say(QStringLiteral("login window \"%1\", icon sizes %2").arg(login->windowTitle(), IconSizes(login)));
            TypeInto(name, FUser);
            TypeInto(password, FPassword);
            Later([button] { QTest::mouseClick(button, Qt::LeftButton); });
            return true;
        });
    }

    void BuildSearch()
    {
        AddLogin();
        Step(QStringLiteral("main window"), 60000, [this] {
            FMain = VisibleTopLevel([](QWidget *w) { return w->inherits("TForm1"); });
            auto *search = FMain ? FMain->findChild<QLineEdit *>(QStringLiteral("araedit")) : nullptr;
            if (!search || !search->isEnabled() || !FMain->windowHandle()->isExposed())
                return false;
            Say(QStringLiteral("main window \"%1\", icon sizes %2").arg(FMain->windowTitle(), IconSizes(FMain)));
            TypeInto(search, FText);
            Later([search] { QTest::keyClick(search, Qt::Key_Return); });
            return true;
        });
        Step(QStringLiteral("stock search"), 60000, [this] {
            auto *tabs = FMain ? FMain->findChild<QTabWidget *>(QStringLiteral("sPageControl1")) : nullptr;
            auto *search = FMain ? FMain->findChild<QLineEdit *>(QStringLiteral("araedit")) : nullptr;
            if (!tabs || !search || !search->isEnabled())
                return false;
            const QString caption = tabs->tabText(0);
            static const QRegularExpression counted(QStringLiteral("^([0-9]+)=Stok Listesi$"));
            const QRegularExpressionMatch m = counted.match(caption);
            if (!m.hasMatch() || m.captured(1).toInt() == 0)
                return false;
            Say(QStringLiteral("stock tab \"%1\"").arg(caption));
            Later([this] { FMain->close(); });
            return true;
        });
        AnswerCloseQuestion();
    }

    void BuildRequest()
    {
        AddLogin();
        Step(QStringLiteral("request form"), 60000, [this] {
            FForm = VisibleTopLevel([](QWidget *w) { return w->windowTitle() == QStringLiteral("Tolvar Otomotiv B2B İstek Formu"); });
            if (!FForm)
                return false;
            QWidget *view = nullptr;
            for (QWidget *w : FForm->findChildren<QWidget *>())
                if (w->inherits("QWebEngineView"))
                    view = w;
            if (!view) {
                Fail(QStringLiteral("the request form holds no embedded browser"));
                return false;
            }
            FView = view;
            Say(QStringLiteral("request form \"%1\", icon sizes %2").arg(FForm->windowTitle(), IconSizes(FForm)));
            Say(QStringLiteral("browser module %1").arg(MappedModules().join(u' ')));
            return true;
        });
        Step(QStringLiteral("request page"), 90000, [this] {
            if (!FView)
                return false;
            // Until the page has given its own title, the view shows its address as the title.
            const QString title = FView->property("title").toString();
            if (title.isEmpty() || title.contains(QStringLiteral("formmailgonder.aspx")))
                return false;
            Say(QStringLiteral("page \"%1\"").arg(title));
            QAbstractButton *close = ButtonWithText(FForm, QStringLiteral("Kapat"));
            if (!close) {
                Fail(QStringLiteral("the request form has no \"Kapat\""));
                return false;
            }
            Later([close] { QTest::mouseClick(close, Qt::LeftButton); });
            return true;
        });
        Step(QStringLiteral("the program's end after the request form"), 30000, [] { return false; });
    }

    // "Programdan Çıkmak İstiyor musunuz ?" answered "Evet": the program ends.
    void AnswerCloseQuestion()
    {
        Step(QStringLiteral("close question"), 30000, [this] {
            QWidget *box = VisibleTopLevel([](QWidget *w) {
                for (QLabel *l : w->findChildren<QLabel *>())
                    if (l->text() == QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"))
                        return true;
                return false;
            });
            QAbstractButton *yes = box ? ButtonWithText(box, QStringLiteral("Evet")) : nullptr;
            if (!yes)
                return false;
            Say(QStringLiteral("close question \"%1\"").arg(box->windowTitle()));
            Later([yes] { QTest::mouseClick(yes, Qt::LeftButton); });
            return true;
        });
        Step(QStringLiteral("the program's end after \"Evet\""), 30000, [] { return false; });
    }

    // Actions that may open a modal window run after the tick has returned.
    void Later(std::function<void()> action) { QTimer::singleShot(0, this, std::move(action)); }

    void Tick()
    {
        if (FBusy)
            return;   // a nested event loop inside an action of this tick
        FBusy = true;
        CloseOpeningAdverts();
        if (FCurrent < FSteps.size()) {
            TStep &step = FSteps[FCurrent];
            if (!FStarted) {
                FDeadline = QDeadlineTimer(step.Ms);
                FStarted = true;
            }
            if (step.Done()) {
                ++FCurrent;
                FStarted = false;
            } else if (FDeadline.hasExpired()) {
                Fail(QStringLiteral("no %1 within %2 s").arg(step.Name).arg(step.Ms / 1000));
            }
        }
        FBusy = false;
    }

    // The opening adverts come up once the start-up loads are done; the user closes them.
    void CloseOpeningAdverts()
    {
        if (QWidget *adverts = VisibleTopLevel([](QWidget *w) { return w->inherits("Tacilisreklam"); })) {
            if (adverts != FAdverts) {
                FAdverts = adverts;
                Say(QStringLiteral("opening adverts closed"));
                Later([adverts = QPointer<QWidget>(adverts)] {
                    if (adverts)
                        QTest::keyClick(adverts, Qt::Key_Escape);
                });
            }
        }
    }

    [[noreturn]] void Fail(const QString &why)
    {
        Say(QStringLiteral("FAILED: ") + why);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            QStringList texts;
            for (QLabel *l : w->findChildren<QLabel *>())
                if (l->isVisible() && !l->text().isEmpty())
                    texts << l->text();
            Say(QStringLiteral("  window %1 \"%2\": %3")
                    .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(), texts.join(QStringLiteral(" | "))));
        }
        ::_exit(3);
    }

    QString FScenario, FUser, FPassword, FText;
    std::vector<TStep> FSteps;
    size_t FCurrent = 0;
    bool FStarted = false;
    bool FBusy = false;
    QDeadlineTimer FDeadline;
    QTimer FTimer;
    QPointer<QWidget> FMain, FForm, FView, FAdverts;
};

} // namespace

class TInstalledDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "installeddriver.json")
public:
    QObject *create(const QString &key, const QString &spec) override
    {
        if (key.compare(QStringLiteral("tolvardriver"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new TInstalledDriver(spec);
    }
};

#include "installeddriver.moc"
