// Stock operations.
#include "database.h"
#include "operations.h"
#include "pictures.h"

namespace standin {

void RegisterStockOperations(Registry &r, Database &db)
{
    // The stock's picture as JPEG, its length in boy; empty (0) when the stock has none.
    r.Add("ResimVer5", [&db](int stokno, qint64 &boy) {
        QSqlQuery q = db.Exec(QStringLiteral("SELECT ADI, MARKA, ANAGRUP FROM stok WHERE STOKNO = ? AND RESIM = 1"), {stokno});
        Stream s;
        if (q.next())
            s.Bytes = DrawStockPicture({stokno, q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}, "JPEG");
        boy = s.Bytes.size();
        return s;
    });
}

}  // namespace standin
