#pragma once
// Helpers of the record tests: fill every field of a record through its field table, and list
// the fields that are not empty, 0 or false.
#include <QStringList>

#include "recordobject.h"

#include <variant>

namespace recordtest {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// Gives every field a distinct value that depends on seed (texts with Turkish letters, quotes
// and a line break; negative and positive numbers; fractions).
template <class C>
void Fill(C &rec, int seed)
{
    int i = 0;
    for (const TFieldDef<C> &f : C::FieldTable()) {
        ++i;
        std::visit(Overloaded{
                       [&](QString C::*m) { rec.*m = QStringLiteral("ş%1 \"İ\"\n%2").arg(seed).arg(i); },
                       [&](qint32 C::*m) { rec.*m = (i % 2 ? -1 : 1) * (seed * 100000 + i); },
                       [&](double C::*m) { rec.*m = seed * 1000 + i + 0.25; },
                       [&](bool C::*m) { rec.*m = true; },
                   },
                   f.Member);
    }
}

template <class C>
QStringList NonEmptyFields(const C &rec)
{
    QStringList names;
    for (const TFieldDef<C> &f : C::FieldTable()) {
        const bool set = std::visit(Overloaded{
                                        [&](QString C::*m) { return !(rec.*m).isEmpty(); },
                                        [&](qint32 C::*m) { return rec.*m != 0; },
                                        [&](double C::*m) { return rec.*m != 0.0; },
                                        [&](bool C::*m) { return rec.*m; },
                                    },
                                    f.Member);
        if (set)
            names << QString::fromLatin1(f.Name);
    }
    return names;
}

}  // namespace recordtest
