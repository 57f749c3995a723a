#include "platform/inifile.h"

#include "platform/error.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Longest value the old reader handed back; palettes written elsewhere may rely on the cut.
constexpr qsizetype kMaxValueLength = 2047;
const QByteArray kNewLine = QByteArrayLiteral("\r\n");

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray TrimBlanks(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

QByteArrayView WithoutLineEnd(const QByteArray &line)
{
    qsizetype end = line.size();
    if (end > 0 && line[end - 1] == '\n')
        --end;
    if (end > 0 && line[end - 1] == '\r')
        --end;
    return QByteArrayView(line).first(end);
}

bool HasLineEnd(const QByteArray &line)
{
    return line.endsWith('\n');
}

// A missing closing bracket still makes a header, with the rest of the line as
// its name; that is how the files have always been read.
bool SectionName(const QByteArray &line, QByteArray *name)
{
    const QByteArray text = TrimBlanks(WithoutLineEnd(line));
    if (!text.startsWith('['))
        return false;
    qsizetype close = text.indexOf(']', 1);
    if (close < 0)
        close = text.size();
    *name = TrimBlanks(QByteArrayView(text).sliced(1, close - 1));
    return true;
}

bool KeyAndValue(const QByteArray &line, QByteArray *key, QByteArray *value)
{
    const QByteArrayView text = WithoutLineEnd(line);
    const QByteArray trimmed = TrimBlanks(text);
    if (trimmed.startsWith(';') || trimmed.startsWith('['))
        return false;
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return false;
    *key = TrimBlanks(text.first(equals));
    if (key->isEmpty())
        return false;
    if (value)
        *value = TrimBlanks(text.sliced(equals + 1));
    return true;
}

// Unicode case folding rather than ASCII only, so "[Farbmenü]" and "[FARBMENÜ]"
// are the same section, as a user editing the file by hand would expect.
bool SameName(const QByteArray &raw, const QString &name)
{
    return QString::fromUtf8(raw).compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

QByteArray Unquoted(const QByteArray &value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// A line break inside a value would turn the rest of it into a line of its own,
// so a value is always stored on a single line.
QByteArray SingleLine(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : fileName_(fileName)
{
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = file.readAll();
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        end = end < 0 ? content.size() : end + 1;
        lines_.append(content.sliced(start, end - start));
        start = end;
    }
}

const QString &TIniFile::FileName() const
{
    return fileName_;
}

qsizetype TIniFile::FindSection(const QString &section) const
{
    QByteArray name;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (SectionName(lines_[i], &name) && SameName(name, section))
            return i;
    }
    return -1;
}

qsizetype TIniFile::SectionEnd(qsizetype header) const
{
    QByteArray name;
    qsizetype i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i], &name))
        ++i;
    return i;
}

TIniFile::KeyLine TIniFile::FindKey(qsizetype header, const QString &key) const
{
    const qsizetype end = SectionEnd(header);
    QByteArray keyText;
    for (qsizetype i = header + 1; i < end; ++i) {
        if (KeyAndValue(lines_[i], &keyText, nullptr) && SameName(keyText, key))
            return {i, keyText};
    }
    return {};
}

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    const qsizetype header = FindSection(section);
    if (header < 0)
        return defaultValue;
    const KeyLine found = FindKey(header, key);
    if (found.index < 0)
        return defaultValue;
    QByteArray keyText;
    QByteArray value;
    KeyAndValue(lines_[found.index], &keyText, &value);
    QString text = QString::fromUtf8(Unquoted(value));
    if (text.size() > kMaxValueLength) {
        text.truncate(kMaxValueLength);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

void TIniFile::EnsureLineBreak(qsizetype index)
{
    if (index < 0 || index >= lines_.size() || HasLineEnd(lines_[index]))
        return;
    // A last line that already ends in a lone CR only lacks its LF; another CR would
    // become part of the line's value.
    QByteArray &line = lines_[index];
    line.append(line.endsWith('\r') ? QByteArrayView("\n") : QByteArrayView(kNewLine));
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    changed_ = true;
    const QByteArray bytes = SingleLine(value);
    const qsizetype header = FindSection(section);
    if (header < 0) {
        EnsureLineBreak(lines_.size() - 1);
        lines_.append('[' + section.trimmed().toUtf8() + ']' + kNewLine);
        lines_.append(key.trimmed().toUtf8() + '=' + bytes + kNewLine);
        return;
    }

    const KeyLine found = FindKey(header, key);
    if (found.index >= 0) {
        QByteArray &line = lines_[found.index];
        const qsizetype textEnd = WithoutLineEnd(line).size();
        line = found.keyText + '=' + bytes + line.sliced(textEnd);
        return;
    }

    // After the section's last key, so that blank lines and comments that
    // separate it from the next section stay where they are.
    qsizetype after = header;
    const qsizetype end = SectionEnd(header);
    QByteArray keyText;
    for (qsizetype i = header + 1; i < end; ++i) {
        if (KeyAndValue(lines_[i], &keyText, nullptr))
            after = i;
    }
    EnsureLineBreak(after);
    lines_.insert(after + 1, key.trimmed().toUtf8() + '=' + bytes + kNewLine);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::UpdateFile()
{
    if (!changed_)
        return;
    // QSaveFile writes a temporary file beside the target and renames it over the
    // old one only once everything is written, so a failure leaves the old file.
    QSaveFile file(fileName_);
    bool ok = file.open(QIODevice::WriteOnly);
    for (qsizetype i = 0; ok && i < lines_.size(); ++i)
        ok = file.write(lines_[i]) == lines_[i].size();
    if (!ok || !file.commit()) {
        file.cancelWriting();
        throw EImgError(QStringLiteral("In %1 kann nicht geschrieben werden").arg(fileName_));
    }
    changed_ = false;
}
