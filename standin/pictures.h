#pragma once
// Pictures and files that the stand-in draws at run time: stock pictures, and the set-up program
// offered for download.
#include <QByteArray>
#include <QString>

namespace standin {

struct StockLook {
    int StokNo = 0;
    QString Name;
    QString Brand;
    QString Group;  // the part group decides the drawn shape
};

// A drawn picture of the stock in the given image format ("JPEG", "PNG", "BMP"). Needs a
// QGuiApplication for its text.
QByteArray DrawStockPicture(const StockLook &stock, const char *format, int width = 480, int height = 360);

// How the picture page serves a stock's picture: most as JPEG ("image/jpeg"), some as JPEG named
// "image/jpg", as PNG or as BMP, chosen by the stock number so every kind is met.
struct PictureFormat {
    const char *ImageFormat;
    const char *ContentType;
};
PictureFormat WebPictureFormat(int stokno);

// The file behind "/exe/TolvarSetup.exe": a fixed, generated block of bytes.
const QByteArray &SetupProgram();

}  // namespace standin
