#pragma once
// The small busy animation shown beside buttons and tabs while background work runs: a rotating
// arc drawn by the widget itself. Hidden and still until started.
#include <QTimer>
#include <QWidget>

class TBusyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit TBusyAnimation(QWidget *parent = nullptr, int size = 24);
    void Start();   // shows the widget and starts turning
    void Stop();    // stops and hides it
    bool Running() const { return FTimer.isActive(); }
    QSize sizeHint() const override { return QSize(FSize, FSize); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QTimer FTimer;
    int FSize;
    int FAngle = 0;
};
