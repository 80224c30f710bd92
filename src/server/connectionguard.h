#pragma once
// Closes an opened connection when the scope that opened it ends, also when an error leaves it:
// a connection is opened for one task and never left open behind it.
//
//   if (!OpenConnection(bagc, 1))
//       return;
//   TConnectionGuard closer(bagc);
//   TServerMethods1Client proxy(bagc->DBXConnection());
#include "sqlconnection.h"

class TConnectionGuard {
public:
    explicit TConnectionGuard(TSQLConnection *connection) : FConnection(connection) {}
    ~TConnectionGuard() { FConnection->Close(); }
    TConnectionGuard(const TConnectionGuard &) = delete;
    TConnectionGuard &operator=(const TConnectionGuard &) = delete;

private:
    TSQLConnection *FConnection;
};
