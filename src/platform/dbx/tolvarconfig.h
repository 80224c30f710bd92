#pragma once
// The program's built-in configuration, with environment overrides for tests and the demo:
//   TOLVAR_SERVER_HOST          application server host (default: the distributor's host)
//   TOLVAR_SERVER_PORT          application server port (9090)
//   TOLVAR_WEB_URL              distributor's web host (default "http://" + server host + "/")
//   TOLVAR_UPDATE_URL           set-up program download address (maker's host + "/exe/TolvarSetup.exe")
//   TOLVAR_CONNECT_TIMEOUT_MS   time allowed for opening a server connection (10000)
//   TOLVAR_CALL_TIMEOUT_MS      time allowed for one server call (120000)
// Empty or unusable values fall back to the defaults. The values are read on every call, so a
// test may change them between connections.
#include <QString>

QString ServerHost();
int ServerPort();
// Always ends with "/".
QString WebUrl();
QString UpdateUrl();
int ConnectTimeoutMs();
int CallTimeoutMs();
