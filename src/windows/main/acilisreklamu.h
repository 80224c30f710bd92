#pragma once
// The opening adverts window, and the decoding of the pictures that adverts and announcements
// carry as hexadecimal text.
#include "errors.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>
#include <memory>

class QBoxLayout;
class QLabel;
class QSlider;
class QPushButton;
class TBusyAnimation;
class TImage;
class TSQLConnection;
class TSonucBilgisi;

// A text that is not a number.
class EConvertError : public Exception {
    using Exception::Exception;
};

// A picture sent as text, two hexadecimal digits per byte (most significant first, either case),
// back to its bytes. A text of odd length ends with a one-digit byte. Raises EConvertError on a
// pair that is not hexadecimal.
QByteArray HexToStream(const QString &text);
// An advert's picture from its hexadecimal text (JPEG); false, with picture unchanged, when the
// text is not hexadecimal or the bytes do not decode.
bool AdvertPicture(const QString &hex, QImage &picture);

// Pages through the opening adverts one picture at a time. A click on a picture with a search
// word closes the window with Accepted; arama then holds the word ("#KAMPANYA#", "#YENİ#" or a
// stock search text). Kapat, any key but the arrows and a picture without a word give Rejected.
class Tacilisreklam : public QDialog {
    Q_OBJECT
public:
    // Ac: the window gets its own clone of _c and starts loading the first advert at once.
    Tacilisreklam(QWidget *AOwner, TSQLConnection *_c, TSonucBilgisi *_b);
    ~Tacilisreklam() override;

    void REsimGoster(int i);
    void Button1Click();   // previous advert
    void Button2Click();   // next advert
    void cxImage1Click();
    void Button1xxxClick();   // "Kapat"
    bool Loading() const { return FLoading; }

    // Shared with the running load, which may end after the window has gone.
    std::shared_ptr<TSQLConnection> con;
    int sirasi = 1;
    int adet = 0;
    QString arama;

    QLabel *Label1 = nullptr;
    TImage *cxImage1 = nullptr;
    QSlider *ZoomBar = nullptr;     // the picture's zoom bar, in percent
    QLabel *ZoomLabel = nullptr;    // its value, "%150"
    QWidget *Panel1xx = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    TBusyAnimation *gifstokara = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Button1xxx = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TAdvert;
    static void LoadAdvert(const std::shared_ptr<TSQLConnection> &connection, int i, TAdvert &advert);
    void BuildZoomBar(QBoxLayout *layout);
    void AdvertLoaded(const TAdvert &advert);
    void ShowCounter();

    bool FLoading = false;
    int FPending = 0;   // an advert asked for while another one loads; 0 none
};
