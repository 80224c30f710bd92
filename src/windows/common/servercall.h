#pragma once
// One synchronous server call on a lent connection: opens it, makes a proxy on it, runs the call
// and closes the connection again, also when the call fails (the failure then passes on).
//
//   const int n = CallServer(bag, [&](TServerMethods1Client &p) { return p.SepetSayisi(&copy); });
#include "connectionguard.h"
#include "proxim.h"
#include "sqlconnection.h"

#include <utility>

template <class F>
decltype(auto) CallServer(TSQLConnection *connection, F &&call)
{
    connection->Open();
    TConnectionGuard closer(connection);
    TServerMethods1Client proxy(connection->DBXConnection());
    return std::forward<F>(call)(proxy);
}
