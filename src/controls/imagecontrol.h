#pragma once
// TImage: a picture shown in a rectangle, with the usual placement settings:
//   Stretch       scale the picture to the control (with Proportional: keep its aspect ratio);
//   Proportional  keep the aspect ratio; also shrinks a picture larger than the control;
//   Center        centre the picture in the control (else top left);
//   Transparent   draw nothing but the picture, so that what lies below shows around it;
//   Zoom          the placed picture enlarged about its middle, in percent (100: as placed).
// The control never paints a background of its own, so Transparent only documents the intent.
#include <QImage>
#include <QWidget>

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    const QImage &Picture() const { return FPicture; }
    // Keeps its own copy; a null image shows nothing. Emits Changed.
    void SetPicture(const QImage &picture);
    bool HasPicture() const { return !FPicture.isNull(); }

    bool Center() const { return FCenter; }
    void SetCenter(bool v);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool v);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    int Zoom() const { return FZoom; }
    void SetZoom(int percent);   // at least 1

    // Where the picture is drawn inside the control (empty when there is none).
    QRect DestRect() const;

signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FPicture;
    bool FCenter = false;
    bool FProportional = false;
    bool FStretch = false;
    bool FTransparent = false;
    int FZoom = 100;
};
