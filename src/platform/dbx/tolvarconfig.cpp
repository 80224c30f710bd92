/*
 * Reads each setting from its environment variable on every call, trimmed of spaces. It falls back
 * to a built-in value when the text is empty or, for numbers, does not parse or lies outside the
 * range.
 */
#include "tolvarconfig.h"

#include <QtGlobal>

namespace {

QString EnvText(const char *name)
{
    return qEnvironmentVariable(name).trimmed();
}

int EnvInt(const char *name, int fallback, int min, int max)
{
    bool ok = false;
    const int v = EnvText(name).toInt(&ok);
    // For example, TOLVAR_SERVER_PORT "70000" exceeds 65535, so 9090 is returned.
    return ok && v >= min && v <= max ? v : fallback;
}

}  // namespace

QString ServerHost()
{
    const QString host = EnvText("TOLVAR_SERVER_HOST");
    return host.isEmpty() ? QStringLiteral("b2b.tolvarotomotiv.com.tr") : host;
}

int ServerPort()
{
    return EnvInt("TOLVAR_SERVER_PORT", 9090, 1, 65535);
}

QString WebUrl()
{
    QString url = EnvText("TOLVAR_WEB_URL");
    if (url.isEmpty())
        url = QStringLiteral("http://") + ServerHost() + QLatin1Char('/');
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

QString UpdateUrl()
{
    const QString url = EnvText("TOLVAR_UPDATE_URL");
    return url.isEmpty() ? QStringLiteral("http://indir.tolvaryazilim.com.tr/exe/TolvarSetup.exe") : url;
}

int ConnectTimeoutMs()
{
    return EnvInt("TOLVAR_CONNECT_TIMEOUT_MS", 10000, 1, 24 * 3600 * 1000);
}

int CallTimeoutMs()
{
    return EnvInt("TOLVAR_CALL_TIMEOUT_MS", 120000, 1, 24 * 3600 * 1000);
}
