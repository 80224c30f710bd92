/*
 * Registers every group on one registry in the order shown; RegisterTabOperations runs after
 * RegisterBannerOperations, which may already have added AcilisReklamAdet.
 */
#include "operations.h"

namespace standin {

void RegisterAllOperations(Registry &r, Database &db)
{
    RegisterLoginOperations(r, db);
    RegisterStockOperations(r, db);
    RegisterBasketOperations(r, db);
    RegisterOrderOperations(r, db);
    RegisterCariOperations(r, db);
    RegisterMovementOperations(r, db);
    RegisterHistoryOperations(r, db);
    RegisterFormOperations(r, db);
    RegisterBannerOperations(r, db);
    RegisterTabOperations(r, db);
}

}  // namespace standin
