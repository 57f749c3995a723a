#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Reads and updates an INI file the way the palette files have always been read
// and written: names match regardless of case, the first of duplicate entries
// wins, and every byte the program did not change stays exactly as it was.
class TIniFile {
public:
    explicit TIniFile(const QString &fileName);

    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void UpdateFile();

    const QString &FileName() const;

private:
    struct KeyLine {
        qsizetype index = -1;
        QByteArray keyText;
    };

    qsizetype FindSection(const QString &section) const;
    qsizetype SectionEnd(qsizetype header) const;
    KeyLine FindKey(qsizetype header, const QString &key) const;
    void EnsureLineBreak(qsizetype index);

    QString fileName_;
    // Each entry is one raw line including its own line ending, so joining them
    // gives back the file unchanged.
    QList<QByteArray> lines_;
    bool changed_ = false;
};
