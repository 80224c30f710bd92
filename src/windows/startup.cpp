#include "startup.h"

#include "selvora.h"

#include <QApplication>
#include <QMessageBox>

#include <unistd.h>

int RunTolvarB2B(int argc, char **argv)
{
    // The embedded browser shares its OpenGL context with the windows; it refuses to start as
    // root unless its sandbox is off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QApplication app(argc, argv);
    QString error;
    if (!TrySetStyle(app, QStringLiteral("Selvora"), &error))
        QMessageBox::critical(nullptr, QStringLiteral("Tolvar Otomotiv B2B"), error);
    return 0;
}
