// The general menu's windows: the mail form, the password-change request and the reports. Each is
// made when chosen, shown modally over the main window and freed when it closes.
#include "main/Unit1.h"

#include "baglantiu.h"
#include "forms/kullanicikayitu.h"
#include "forms/mailformu.h"
#include "forms/raporformu.h"
#include "sqlconnection.h"
#include "uiservices.h"

#include <QAction>

void TForm1::SetupFormsMenu()
{
    connect(M1, &QAction::triggered, this, &TForm1::M1Click);
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    connect(R1, &QAction::triggered, this, &TForm1::R1Click);
}

void TForm1::M1Click()
{
    try {
        std::unique_ptr<Tmailform> f = Tmailform::Ac(this, bagc.get(), sbilgi.get());
        f->exec();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TForm1::N4Click()
{
    ShowPasswordRequest();
}

void TForm1::ShowPasswordRequest()
{
    try {
        std::unique_ptr<Tkullanicikayit> f = Tkullanicikayit::Ac(this, bagc.get(), sbilgi.get());
        f->exec();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TForm1::R1Click()
{
    try {
        auto f = std::make_unique<Traporform>(this);
        f->bag = bagc->CloneConnection();
        f->sbilgi = sbilgi.get();
        f->exec();
    } catch (...) {
        ShowException(std::current_exception());
    }
}
