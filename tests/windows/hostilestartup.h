#pragma once
// A hostile server during the start-up loads after the login: the news line, the three banners,
// the count of opening adverts and the tab counters, each against every mutation of the answer of
// the operation it calls (hostilefixture.h). Each case logs in a fresh main window. The loads are
// split over two tests (test_hostile_startup_*.cpp) that ctest runs side by side.
#include "errors.h"
#include "hostilefixture.h"

namespace hostile {

// What the client does with a refused answer of a start-up load.
enum class TOnRefusal {
    Reports,     // the error box after the loads
    KeepsQuiet,  // decoration: nothing shown, nothing reported
};

struct TLoadCase {
    const char *Operation;
    TOnRefusal OnRefusal;
    std::function<void(TServerMethods1Client &, const TSonucBilgisi &)> Probe;
    // Whether the window shows what this load brings (a banner picture); checked after a refusal.
    std::function<bool(TForm1 &)> Shows;
};

// A banner stream is usable only whole and readable as a picture.
inline void ProbeBanner(QByteArray (TServerMethods1Client::*call)(int64_t &), TServerMethods1Client &p)
{
    int64_t size = 0;
    const QByteArray stream = (p.*call)(size);
    if (size == 0)
        return;
    QImage image;
    if (!ReadServerStream(stream, size) || !image.loadFromData(stream))
        throw EConnectionError(QStringLiteral("picture"));
}

inline const QList<TLoadCase> &LoadCases()
{
    static const QList<TLoadCase> cases = {
        {"KayanYaziGetir", TOnRefusal::Reports, [](TServerMethods1Client &p, const TSonucBilgisi &) { p.KayanYaziGetir(); },
         nullptr},
        {"BannerResimVer", TOnRefusal::KeepsQuiet,
         [](TServerMethods1Client &p, const TSonucBilgisi &) { ProbeBanner(&TServerMethods1Client::BannerResimVer, p); },
         [](TForm1 &f) { return f.Banners->RxGIFAnimator1Movie != nullptr; }},
        {"BannerResimVer2", TOnRefusal::KeepsQuiet,
         [](TServerMethods1Client &p, const TSonucBilgisi &) { ProbeBanner(&TServerMethods1Client::BannerResimVer2, p); },
         [](TForm1 &f) { return f.RxGIFAnimator2->height() > 0 || f.Banners->RxGIFAnimator2Movie; }},
        {"BannerResimVer3", TOnRefusal::KeepsQuiet,
         [](TServerMethods1Client &p, const TSonucBilgisi &) { ProbeBanner(&TServerMethods1Client::BannerResimVer3, p); },
         [](TForm1 &f) { return !f.Banners->Image3->pixmap().isNull(); }},
        {"AcilisReklamAdet", TOnRefusal::KeepsQuiet,
         [](TServerMethods1Client &p, const TSonucBilgisi &) { p.AcilisReklamAdet(); },
         [](TForm1 &f) { return f._acilisadet != 0; }},
        {"BalonGetir", TOnRefusal::Reports,
         [](TServerMethods1Client &p, const TSonucBilgisi &b) { p.BalonGetir(&b); }, nullptr},
    };
    return cases;
}

// Every mutation of the load's operation, each with a freshly logged-in window; the faults seen.
inline QStringList CheckLoad(TStandinAndWindow &standin, const QString &operation)
{
    const TLoadCase *found = nullptr;
    for (const TLoadCase &c : LoadCases())
        if (operation == QLatin1StringView(c.Operation))
            found = &c;
    if (!found)
        return {QStringLiteral("no such load")};
    const TLoadCase &load = *found;
    TSonucBilgisi login;
    return EveryCase([&](const QString &mutation, quint32 seed) {
        std::unique_ptr<TTestForm1> form;
        bool shown = false, loaded = false;
        const TOutcome o = standin.Run(
            operation, mutation, seed,
            [&] {
                form = std::make_unique<TTestForm1>();
                form->SkipOpeningAdverts = true;
                form->resize(1300, 800);
                loaded = basket::LogInAndShow(*form);
                login.Kopyala(*form->sbilgi);
            },
            [&](TServerMethods1Client &p, const QJsonArray &) { load.Probe(p, login); });
        QString why;
        if (!loaded)
            return QStringLiteral("the window did not finish its loads");
        form->grab();
        shown = load.Shows && load.Shows(*form);
        const QSize size = form->size();
        form.reset();
        if (size != QSize(1300, 800))
            return QStringLiteral("the window grew to %1 x %2").arg(size.width()).arg(size.height());
        if (!TRunner::Common(o, standin.Data, why))
            return why;
        if (load.OnRefusal == TOnRefusal::Reports && o.MustReport && o.Messages.isEmpty())
            return QStringLiteral("a refused answer showed nothing");
        if (load.OnRefusal == TOnRefusal::KeepsQuiet && !o.Messages.isEmpty())
            return QStringLiteral("a decoration reported %1").arg(o.Messages.join(u'/'));
        if (o.Refused && shown)
            return QStringLiteral("a refused answer is shown");
        return QString();
    });
}

}  // namespace hostile
