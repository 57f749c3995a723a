#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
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

// "key=value" outside comments; key and value trimmed of blanks.
struct IniEntry {
    qsizetype keyBegin = 0;
    qsizetype keyEnd = 0;
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
};

enum class IniLineKind { Other, Header, Entry };
// Reads the line starting at begin in one pass; entry is filled for an Entry.
IniLineKind ScanLine(QByteArrayView text, qsizetype begin, IniLine *line, IniEntry *entry);

// The entry lines of a span that holds no header line, found by their "=" signs
// alone: blank lines, comments and values are passed over by memchr, and a line's
// end is only looked for when the caller asks for the whole line.
class IniEntryScan {
public:
    IniEntryScan(QByteArrayView text, qsizetype begin, qsizetype end);
    // Moves to the next entry line; false at the end of the span.
    bool Next();
    QByteArrayView Key() const { return text_.sliced(keyBegin_, keyEnd_ - keyBegin_); }
    qsizetype LineBegin() const { return lineBegin_; }

private:
    QByteArrayView text_;
    qsizetype begin_;
    qsizetype end_;
    qsizetype from_;
    qsizetype lineBegin_ = 0;
    qsizetype keyBegin_ = 0;
    qsizetype keyEnd_ = 0;
};

// A section or key name as the program asks for it, compared with names in the
// file regardless of case.
class IniName {
public:
    explicit IniName(const QString &name);
    bool Matches(QByteArrayView raw) const;
    const QString &Text() const { return name_; }
    bool IsAscii() const { return !asciiLower_.isEmpty(); }
    const QByteArray &AsciiLower() const { return asciiLower_; }

private:
    QString name_;
    QByteArray asciiLower_; // empty when the name is not plain ASCII
};

// The keys one section gets written, looked up for each key line of that section.
// Keys that cannot match by their length are passed over without any folding.
class IniNameSet {
public:
    explicit IniNameSet(const QList<QString> &names);
    // The index of the name raw matches, or -1.
    qsizetype Find(QByteArrayView raw) const;

private:
    QList<IniName> names_;
    QHash<QByteArray, qsizetype> ascii_;
    quint64 lengths_ = 0; // bit n: an ASCII name of n bytes (n < 63); bit 63: longer ones
    bool allAscii_ = true;
};

// Text of a file that is not UTF-16: UTF-8 where the bytes are valid UTF-8, else
// the 8-bit Latin-1 of files written by older programs.
QString DecodeIniText(QByteArrayView bytes);

// A value as it is handed out: one pair of matching quotes removed, cut to the
// length the old reader gave.
QString ValueAsRead(QByteArrayView trimmedValue);
