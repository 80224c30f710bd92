#pragma once
// The common shape of the records that travel between the client and the application server
// (units baglantiu and mobilstokunit).
//
// A record class lists its fields once, in declaration order, in a field table macro:
//     #define TFOO_FIELDS(X) X(QString, Adi, ) X(qint32, CARINO, ) X(double, KDV, 20.0)
// (type, property name, default; an empty default means empty, 0 or false). TOLVAR_RECORD expands
// the table into
//   - the private fields F<Name> (FAdi, FCARINO, FKDV), initialised with the defaults;
//   - a getter <Name>() and a setter Set<Name>(value) per field, which only read and store;
//   - operator== comparing every field;
//   - FieldTable(): the JSON members in declaration order, used by recordjson.cpp;
//   - StaticClassName()/ClassName() and the unit name, which make up the JSON type name
//     "<unit>.<class>".
// TOLVAR_RECORD_KOPYALA adds Kopyala(source), which copies every field of the table.
#include <QString>

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// A date: days since 30 December 1899, the time of day as the fraction.
using TDate = double;

// The common base of every record and record list. Records are plain values: copy them with
// Kopyala (or the copy constructor) and hand copies to other threads; no record has a lock.
class TRecordObject {
public:
    virtual ~TRecordObject() = default;
    virtual const char *ClassName() const = 0;
    virtual const char *UnitName() const = 0;
    // "<unit>.<class>", e.g. "baglantiu.TSonucBilgisi": the "type" of the record JSON form.
    std::string TypeName() const { return std::string(UnitName()) + '.' + ClassName(); }

protected:
    TRecordObject() = default;
    TRecordObject(const TRecordObject &) = default;
    TRecordObject &operator=(const TRecordObject &) = default;
};

// One member of a record's JSON "fields": its name (the field name with its leading F) and the
// field it is read from and written to. Dates are Doubles on the wire and share that kind.
template <class C>
struct TFieldDef {
    const char *Name;
    std::variant<QString C::*, qint32 C::*, double C::*, bool C::*> Member;
};

// An owning list of records (TMobilStoklar, TMobilSepetler, TAcilisEkranlar): freeing the list
// frees its items. An item may be null when the server sent null in its place.
template <class T>
class TObjectList : public TRecordObject {
public:
    using ItemType = T;

    TObjectList() = default;
    TObjectList(TObjectList &&) = default;
    TObjectList &operator=(TObjectList &&) = default;

    bool OwnsObjects() const { return true; }
    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    // The item at index (0 <= index < Count()); throws std::out_of_range otherwise.
    T *Items(int index) const { return FItems.at(size_t(index)).get(); }
    T *operator[](int index) const { return Items(index); }
    T *Add(std::unique_ptr<T> item)
    {
        FItems.push_back(std::move(item));
        return FItems.back().get();
    }
    void Delete(int index)
    {
        if (index < 0 || index >= Count())
            throw std::out_of_range("TObjectList::Delete");
        FItems.erase(FItems.begin() + index);
    }
    void Clear() { FItems.clear(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

// --- Expansion of the field tables -------------------------------------------------------------

#define TOLVAR_RECORD_PROPERTY(Type, Name, Default) \
    Type Name() const { return F##Name; }            \
    void Set##Name(const Type &value) { F##Name = value; }
#define TOLVAR_RECORD_MEMBER(Type, Name, Default) Type F##Name{Default};
#define TOLVAR_RECORD_FIELD_DEF(Type, Name, Default) TFieldDef<Self>{"F" #Name, &Self::F##Name},
#define TOLVAR_RECORD_FIELD_EQUAL(Type, Name, Default) &&a.F##Name == b.F##Name
#define TOLVAR_RECORD_FIELD_COPY(Type, Name, Default) F##Name = source.F##Name;

// The class name and unit name of a record class (part of TOLVAR_RECORD; used alone by the lists).
#define TOLVAR_RECORD_NAMES(Cls, Unit)                      \
public:                                                     \
    static const char *StaticClassName() { return #Cls; }   \
    static const char *StaticUnitName() { return Unit; }    \
    const char *ClassName() const override { return #Cls; } \
    const char *UnitName() const override { return Unit; }

// The class name, unit name and the typed fields of a record class. Ends in the private section.
#define TOLVAR_RECORD(Cls, Unit, FIELDS)                                                  \
    TOLVAR_RECORD_NAMES(Cls, Unit)                                                        \
    using Self = Cls;                                                                     \
    FIELDS(TOLVAR_RECORD_PROPERTY)                                                        \
    friend bool operator==(const Cls &a, const Cls &b) { return true FIELDS(TOLVAR_RECORD_FIELD_EQUAL); } \
    static std::span<const TFieldDef<Cls>> FieldTable()                                   \
    {                                                                                     \
        static const TFieldDef<Cls> table[] = {FIELDS(TOLVAR_RECORD_FIELD_DEF)};          \
        return table;                                                                     \
    }                                                                                     \
                                                                                          \
private:                                                                                  \
    FIELDS(TOLVAR_RECORD_MEMBER)

// Kopyala(source): copies every field of source; afterwards both are equal and share nothing.
#define TOLVAR_RECORD_KOPYALA(Cls, FIELDS) \
public:                                    \
    void Kopyala(const Cls &source) { FIELDS(TOLVAR_RECORD_FIELD_COPY) }
