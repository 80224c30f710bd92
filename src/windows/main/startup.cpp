#include "main/startup.h"

#include "common/selvora.h"
#include "login/formistekyeni.h"
#include "main/Unit1.h"
#include "mapwatch.h"
#include "uiservices.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int RunTolvarB2B(int argc, char **argv)
{
    PrepareEmbeddedBrowser();

    QApplication app(argc, argv);
    return RunApplication(app);
}

namespace {

// Qt's texts that its Turkish translation lacks: the file dialog's type column names folders,
// drives and links through a context the translation does not have.
class TQtTextsTr final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        static const struct {
            const char *Context, *Source, *Turkish;
        } kTexts[] = {
            {"QAbstractFileIconProvider", "Folder", "Klasör"},
            {"QAbstractFileIconProvider", "Drive", "Sürücü"},
            {"QAbstractFileIconProvider", "Shortcut", "Kısayol"},
            {"QAbstractFileIconProvider", "Unknown", "Bilinmeyen"},
        };
        for (const auto &t : kTexts)
            if (qstrcmp(context, t.Context) == 0 && qstrcmp(sourceText, t.Source) == 0)
                return QString::fromUtf8(t.Turkish);
        return {};
    }
};

} // namespace

bool LoadQtTranslations(QApplication &app)
{
    // The program speaks Turkish whatever the system's language: Qt's own texts too (the file
    // dialog, the standard buttons, the context menus of edit boxes).
    auto *qt = new QTranslator(&app);
    if (!qt->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    // Installed last, asked first; it answers only for the texts it holds.
    QCoreApplication::installTranslator(new TQtTextsTr(&app));
    return true;
}

void UseIconTheme()
{
    // Without a desktop the platform names no icon theme and Qt's dialogs would show empty tool
    // buttons: Debian's Adwaita theme supplies them.
    if (!QIcon::hasThemeIcon(QStringLiteral("go-up")))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

QIcon ProgramIcon()
{
    Q_INIT_RESOURCE(programicon);  // the resources live in a static library
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tolvar-b2b-%1.png").arg(size), QSize(size, size));
    return icon;
}

int RunApplication(QApplication &app)
{
    // Every window carries the program's icon; the desktop entry's name lets the desktop match
    // the windows to the program's launcher.
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("tolvar-b2b"));
    LoadQtTranslations(app);
    UseIconTheme();
    WatchWindowMapping(&app);
    QString error;
    if (!TrySetStyle(app, QStringLiteral("Selvora"), &error))
        ShowErrorBox(error);  // the program goes on with the default look

    // The main window's creation runs the login; it is shown only after a successful one. Its
    // pages are built while the login window is up.
    TForm1 form(nullptr, TForm1::TBuild::DuringLogin);
    if (!form.FormCreate())
        return 0;
    SetMainWindow(&form);
    form.showMaximized();
    const int code = app.exec();
    SetMainWindow(nullptr);
    return code;
}
