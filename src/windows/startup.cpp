#include "startup.h"

#include "Unit1.h"
#include "selvora.h"
#include "uiservices.h"

#include <QApplication>

#include <unistd.h>

int RunTolvarB2B(int argc, char **argv)
{
    // The embedded browser shares its OpenGL context with the windows; it refuses to start as
    // root unless its sandbox is off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QApplication app(argc, argv);
    return RunApplication(app);
}

int RunApplication(QApplication &app)
{
    QString error;
    if (!TrySetStyle(app, QStringLiteral("Selvora"), &error))
        ShowErrorBox(error);  // the program goes on with the default look

    // The main window's creation runs the login; it is shown only after a successful one.
    TForm1 form;
    if (!form.FormCreate())
        return 0;
    SetMainWindow(&form);
    form.showMaximized();
    const int code = app.exec();
    SetMainWindow(nullptr);
    return code;
}
