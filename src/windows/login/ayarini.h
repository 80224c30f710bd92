#pragma once
// The program's settings file "ayar.ini": a small INI reader and writer of our own.
//
// Why not QSettings: it escapes non-ASCII key names ("hatırla" would become "hat%U0131rla") and
// sorts keys, so files written by earlier versions of the program would no longer be understood
// and the keys would move around.
//
// Reading follows the rules of the Windows profile functions the file was first written with:
// section and key names are compared without regard to case, names and values are trimmed,
// a value in matching double quotes loses them, lines starting with ';' are comments, the first
// occurrence of a section or key wins. Each line is read as UTF-8 when it is valid UTF-8, else as
// Windows-1254, the code page older versions wrote on Turkish systems: one stray byte in another
// line does not turn the login's keys into other names. Leading byte-order marks are skipped.
//
// Only a regular file is read (a FIFO would make the reader wait for ever, a device never ends),
// and only whole: a file larger than kMaxSize is not read at all. A file that could not be read
// whole is never written over: the login is then not saved, and the file stays as it is.
//
// Writing changes only the keys written: every other line (other sections, other keys, comments)
// stays byte for byte as it was. New keys go after the last key of their section, a new section
// at the end. The lines written are UTF-8; the file has no byte-order mark and is written
// atomically (a temporary file renamed over the old one), with mode 0600 in a folder of mode 0700.
#include <QByteArray>
#include <QList>
#include <QString>

// Decodes Windows-1254 (Turkish) bytes.
QString DecodeWindows1254(const QByteArray &bytes);
// One line of the file: UTF-8 when it is valid UTF-8, else Windows-1254.
QString DecodeSettingsLine(const QByteArray &bytes);

class TIniFile {
public:
    TIniFile() = default;
    static TIniFile FromBytes(const QByteArray &bytes);

    // The largest file read: the settings file holds a few lines.
    static constexpr qint64 kMaxSize = 2 << 20;
    // How reading the file went. Only after Missing and Read may the file be written.
    enum class TRead { Missing, Read, NotRegular, TooLarge, Unreadable };
    // Reads the file into *ini (an empty one unless Read).
    static TRead Load(const QString &path, TIniFile *ini);
    // Reads the file; anything but a file read whole gives an empty one.
    static TIniFile Load(const QString &path);

    QString ReadString(const QString &section, const QString &key, const QString &def = {}) const;
    // A decimal (or "$"-prefixed hexadecimal) integer; def when missing or not a number.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // ReadInteger(...) != 0; def when missing or not a number.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    bool HasKey(const QString &section, const QString &key) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteBool(const QString &section, const QString &key, bool value);  // "1" / "0"

    // Empties the key in every section of that name (the first section and key are the ones
    // read, but an older copy further down must not keep its value either); other lines stay.
    void ClearEverywhere(const QString &section, const QString &key);

    QByteArray ToBytes() const;
    // Why a save failed: the folder could not be made, or the file not written (the system's
    // error number).
    struct TSaveFailure {
        bool Folder = false;
        int Errno = 0;
    };
    // Writes the file as described above; false with *error and *failure set when it cannot.
    bool Save(const QString &path, QString *error = nullptr, TSaveFailure *failure = nullptr) const;

private:
    struct TLine {
        enum Kind { Other, Section, Key } kind = Other;
        QByteArray raw; // the line's bytes as they stand in the file (without line end)
        QString name;   // section or key name, trimmed
        QString value;  // key value, trimmed and unquoted
    };
    int FindSection(const QString &section) const;           // line index or -1
    int FindKey(int sectionLine, const QString &key) const;  // line index or -1
    QList<TLine> FLines;
    QByteArray FEol = "\n";
};

// ---- the remembered login: section "kullanici", keys "isim", "sifre", "hatırla"

struct TKullaniciAyar {
    QString isim;
    QString sifre;
    bool hatirla = true;
};

// Reads the remembered login. False (and the defaults: empty name and password, "hatırla" ticked)
// when the file does not exist or cannot be read whole. "hatırla" is true when missing or not a
// number.
bool LoadKullaniciAyar(const QString &path, TKullaniciAyar &ayar);
// Writes "isim", "sifre" and "hatırla" in this order. The password is written only when
// "hatırla" is ticked (empty otherwise): a password the user chose not to remember is never
// stored in plain text, and a password left in a second "kullanici" section is emptied too.
// Other sections, keys and lines stay byte for byte. A file that cannot be read whole is not
// written. False when nothing was written, with the technical reason in *error and the sentence
// the user reads in *shown.
bool SaveKullaniciAyar(const QString &path, const TKullaniciAyar &ayar, QString *error = nullptr,
                       QString *shown = nullptr);

// What the user reads when the settings file could not be written, by the cause.
QString SettingsSaveErrorText(const QString &path, const TIniFile::TSaveFailure &failure);
