#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class HeldFolder;
class IniName;
struct FileForReading;

// Reads and updates an INI file the way the palette files have always been read
// and written: names match regardless of case, the first of duplicate entries
// wins, and every byte the program did not change stays exactly as it was. A
// UTF-8 byte-order mark is kept, and a file that starts with a UTF-16 byte-order
// mark is read and written in UTF-16 of its own byte order.
class TIniFile {
public:
    explicit TIniFile(const QString &fileName);
    // The file name in a folder held open, read and written there whatever becomes of
    // the folder's name; the folder must stay held while this object lives.
    TIniFile(const HeldFolder &folder, const QString &name);
    ~TIniFile();

    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void UpdateFile();

    const QString &FileName() const;

private:
    enum class Encoding { Bytes, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian };
    struct PendingKey {
        QString name;
        QByteArray value;
    };
    struct PendingSection {
        QString name;
        QList<PendingKey> keys;
    };

    void Load(const FileForReading &file);
    qsizetype FindSection(const IniName &section) const;
    const PendingKey *FindPending(const QString &section, const QString &key) const;
    struct Rendering;
    void Render(Rendering &out) const;
    qsizetype RenderSection(Rendering &out, qsizetype body, const PendingSection &section) const;

    QString fileName_;
    const HeldFolder *folder_ = nullptr;
    QString name_; // in folder_
    // The file's text without byte-order mark; UTF-16 files are held as UTF-8, lone
    // surrogates included, so that what is not changed is written back unit for unit.
    QByteArray content_;
    Encoding encoding_ = Encoding::Bytes;
    // The odd last byte of a UTF-16 file, written back after everything else.
    QByteArray oddLastByte_;
    // Why an existing file could not be read. Such a file is never written: its
    // unknown content would be lost.
    QString readFailure_;
    // Every value written, merged into the text only when the file is written, in one
    // pass however many there are. They stay after the file is written: the text
    // with them merged is what the file then holds.
    QList<PendingSection> pending_;
    bool dirty_ = false;
    mutable QHash<QString, qsizetype> sectionCache_;
};

// A value as the palette files' integers have always been read: the whole value, after
// blanks, is a signed decimal or, after "0x" or "$", a hexadecimal 32-bit pattern.
// Anything else, or a value that does not fit, gives defaultValue.
qint32 ProfileInteger(const QString &text, qint32 defaultValue);
