#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The line grammar of INI files on raw bytes. Every function looks at each byte a
// bounded number of times, so the work stays in proportion to the file's size.

// One line: its text is [begin, textEnd), its line break [textEnd, end). LF, CR LF
// and a lone CR each end a line.
struct IniLine {
    qsizetype begin = 0;
    qsizetype textEnd = 0;
    qsizetype end = 0;
};
IniLine LineAt(QByteArrayView text, qsizetype begin);

// A line whose first character after blanks is "[". The name runs to the first
// "]" or, when there is none, to the end of the line, blanks trimmed.
struct IniHeader {
    qsizetype line = -1;
    qsizetype nameBegin = 0;
    qsizetype nameEnd = 0;
    qsizetype bodyBegin = 0;
    bool IsValid() const { return line >= 0; }
};
// The first header whose line starts at or after lineStart, which must be the start
// of a line.
IniHeader NextHeader(QByteArrayView text, qsizetype lineStart);
bool IsHeaderLine(QByteArrayView text, const IniLine &line);

// "key=value" outside comments; key and value trimmed of blanks.
struct IniEntry {
    qsizetype keyBegin = 0;
    qsizetype keyEnd = 0;
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
};
bool ParseEntry(QByteArrayView text, const IniLine &line, IniEntry *entry);

// A section or key name as the program asks for it, compared with names in the
// file regardless of case.
class IniName {
public:
    explicit IniName(const QString &name);
    bool Matches(QByteArrayView raw) const;
    const QString &Text() const { return name_; }

private:
    QString name_;
    QByteArray asciiLower_; // empty when the name is not plain ASCII
};

// Text of a file that is not UTF-16: UTF-8 where the bytes are valid UTF-8, else
// the 8-bit Latin-1 of files written by older programs.
QString DecodeIniText(QByteArrayView bytes);

// A value as it is handed out: one pair of matching quotes removed, cut to the
// length the old reader gave.
QString ValueAsRead(QByteArrayView trimmedValue);
