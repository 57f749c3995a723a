#include "platform/inifile.h"

#include "platform/error.h"
#include "platform/heldfolder.h"
#include "platform/iniencoding.h"
#include "platform/initext.h"
#include "platform/safefile.h"

#include <QRegularExpression>

#include <cerrno>
#include <limits>

namespace {

const QByteArray kNewLine = QByteArrayLiteral("\r\n");
const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeMark = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeMark = QByteArrayLiteral("\xFE\xFF");

// A line break inside a value would turn the rest of it into a line of its own,
// so a value is always stored on a single line.
QByteArray SingleLine(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}

bool SameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

// The new file as pieces: spans of the old text between small new ones.
struct TIniFile::Rendering {
    FilePieces pieces;
    QList<QByteArray> added;
    // The last byte of the pieces so far, or -1 before the first.
    int last = -1;

    void Copy(QByteArrayView span)
    {
        if (span.isEmpty())
            return;
        pieces.append(span);
        last = static_cast<unsigned char>(span.back());
    }
    void Add(QByteArray text)
    {
        if (text.isEmpty())
            return;
        added.append(std::move(text));
        Copy(added.back());
    }
};

namespace {

// What comes before text appended at the end of out: a last line without its line
// break gets one. A last line ending in a lone CR only lacks its LF, and another CR
// would become part of the line's value to an older reader.
QByteArray BreakBeforeAppending(int last)
{
    if (last < 0 || last == '\n')
        return {};
    return last == '\r' ? QByteArray("\n") : kNewLine;
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : fileName_(fileName)
{
    Load(OpenForReading(fileName_, FileGuard::SharedFolders));
}

TIniFile::TIniFile(const HeldFolder &folder, const QString &name)
    : fileName_(folder.FilePath(name)), folder_(&folder), name_(name)
{
    Load(OpenForReading(folder, name));
}

void TIniFile::Load(const FileForReading &file)
{
    if (file.missing)
        return;
    QByteArray bytes;
    QString reason = file.reason;
    if (file.descriptor >= 0 && !ReadAndClose(file.descriptor, &bytes, &reason))
        reason = QStringLiteral("Die Datei kann nicht gelesen werden");
    if (!reason.isEmpty()) {
        readFailure_ = file.error == EACCES || file.error == EPERM
                           ? QStringLiteral("Die Datei kann nicht gelesen werden")
                           : reason;
        return;
    }

    if (bytes.startsWith(kUtf8Mark)) {
        encoding_ = Encoding::Utf8WithMark;
        content_ = bytes.sliced(kUtf8Mark.size());
    } else if (bytes.startsWith(kUtf16LeMark) || bytes.startsWith(kUtf16BeMark)) {
        const bool little = bytes.startsWith(kUtf16LeMark);
        encoding_ = little ? Encoding::Utf16LittleEndian : Encoding::Utf16BigEndian;
        const QByteArrayView units = QByteArrayView(bytes).sliced(2);
        content_ = Utf16AsUtf8(units, little);
        // Half a unit at the end belongs to no line; it is kept for the end of the file.
        if (units.size() % 2 != 0)
            oddLastByte_ = units.last(1).toByteArray();
    } else {
        content_ = std::move(bytes);
    }
}

TIniFile::~TIniFile() = default;

const QString &TIniFile::FileName() const
{
    return fileName_;
}

qsizetype TIniFile::FindSection(const IniName &section) const
{
    const QString folded = section.Text().toCaseFolded();
    const auto cached = sectionCache_.constFind(folded);
    if (cached != sectionCache_.cend())
        return *cached;
    qsizetype body = -1;
    for (IniHeader header = NextHeader(content_, 0); header.IsValid();
         header = NextHeader(content_, header.bodyBegin)) {
        const QByteArrayView name =
            QByteArrayView(content_).sliced(header.nameBegin, header.nameEnd - header.nameBegin);
        if (section.Matches(name)) {
            body = header.bodyBegin;
            break;
        }
    }
    sectionCache_.insert(folded, body);
    return body;
}

const TIniFile::PendingKey *TIniFile::FindPending(const QString &section, const QString &key) const
{
    for (const PendingSection &pendingSection : pending_) {
        if (!SameName(pendingSection.name, section))
            continue;
        for (const PendingKey &pendingKey : pendingSection.keys) {
            if (SameName(pendingKey.name, key))
                return &pendingKey;
        }
    }
    return nullptr;
}

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    if (const PendingKey *pending = FindPending(section, key)) {
        const QByteArray line = "k=" + pending->value;
        IniLine parsed;
        IniEntry entry;
        ScanLine(line, 0, &parsed, &entry);
        return ValueAsRead(
            QByteArrayView(line).sliced(entry.valueBegin, entry.valueEnd - entry.valueBegin));
    }

    const qsizetype body = FindSection(IniName(section));
    if (body < 0)
        return defaultValue;
    const IniNameSet wanted({key});
    const QByteArrayView text(content_);
    const IniHeader next = NextHeader(text, body);
    const qsizetype end = next.IsValid() ? next.line : text.size();
    IniEntryScan scan(text, body, end);
    while (scan.Next()) {
        if (wanted.Find(scan.Key()) < 0)
            continue;
        IniLine line;
        IniEntry entry;
        ScanLine(text, scan.LineBegin(), &line, &entry);
        return ValueAsRead(text.sliced(entry.valueBegin, entry.valueEnd - entry.valueBegin));
    }
    return defaultValue;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QByteArray bytes = SingleLine(value);
    for (PendingSection &pendingSection : pending_) {
        if (!SameName(pendingSection.name, section))
            continue;
        for (PendingKey &pendingKey : pendingSection.keys) {
            if (SameName(pendingKey.name, key)) {
                pendingKey.value = bytes;
                dirty_ = true;
                return;
            }
        }
        pendingSection.keys.append({key.trimmed(), bytes});
        dirty_ = true;
        return;
    }
    pending_.append({section.trimmed(), {{key.trimmed(), bytes}}});
    dirty_ = true;
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

// Copies one section that has values to write, from its first line after the header
// up to the next header, and returns where it ended. Keys already there get their
// new value in place; the others follow the section's last key line, so that blank
// lines and comments that separate it from the next section stay where they are.
qsizetype TIniFile::RenderSection(Rendering &out, qsizetype body,
                                  const PendingSection &section) const
{
    const QByteArrayView text(content_);
    QList<QString> names;
    for (const PendingKey &key : section.keys)
        names.append(key.name);
    const IniNameSet wanted(names);
    QList<bool> done(section.keys.size(), false);
    qsizetype remaining = section.keys.size();

    const IniHeader next = NextHeader(text, body);
    const qsizetype end = next.IsValid() ? next.line : text.size();
    // Unchanged lines are copied in runs; copied is where the current run starts.
    qsizetype copied = body;
    qsizetype lastEntry = -1;
    IniEntryScan scan(text, body, end);
    while (remaining > 0 && scan.Next()) {
        lastEntry = scan.LineBegin();
        const qsizetype match = wanted.Find(scan.Key());
        // Only the first of duplicate keys is the one that is read and written.
        if (match < 0 || done[match])
            continue;
        const IniLine line = LineAt(text, scan.LineBegin());
        out.Copy(text.sliced(copied, line.begin - copied));
        // The key keeps the spelling it has in the file.
        out.Add(scan.Key().toByteArray() + '=' + section.keys[match].value +
                text.sliced(line.textEnd, line.end - line.textEnd).toByteArray());
        copied = line.end;
        done[match] = true;
        --remaining;
    }
    const qsizetype insertAt = lastEntry < 0 ? body : LineAt(text, lastEntry).end;

    if (remaining > 0) {
        out.Copy(text.sliced(copied, insertAt - copied));
        copied = insertAt;
        QByteArray added = insertAt == text.size() ? BreakBeforeAppending(out.last) : QByteArray();
        for (qsizetype i = 0; i < section.keys.size(); ++i) {
            if (!done[i])
                added += section.keys[i].name.toUtf8() + '=' + section.keys[i].value + kNewLine;
        }
        out.Add(std::move(added));
    }
    out.Copy(text.sliced(copied, end - copied));
    return end;
}

void TIniFile::Render(Rendering &out) const
{
    const QByteArrayView text(content_);
    QList<bool> seen(pending_.size(), false);
    QList<IniName> names;
    for (const PendingSection &section : pending_)
        names.append(IniName(section.name));
    qsizetype copied = 0;
    for (IniHeader header = NextHeader(text, 0); header.IsValid();) {
        const QByteArrayView name =
            text.sliced(header.nameBegin, header.nameEnd - header.nameBegin);
        qsizetype target = -1;
        for (qsizetype i = 0; target < 0 && i < pending_.size(); ++i) {
            // Only the first of duplicate sections is the one that is read and written.
            if (!seen[i] && names[i].Matches(name))
                target = i;
        }
        if (target < 0) {
            header = NextHeader(text, header.bodyBegin);
            continue;
        }
        seen[target] = true;
        out.Copy(text.sliced(copied, header.bodyBegin - copied));
        copied = RenderSection(out, header.bodyBegin, pending_[target]);
        header = NextHeader(text, copied);
    }
    out.Copy(text.sliced(copied));

    QByteArray added;
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        if (seen[i])
            continue;
        added += '[' + pending_[i].name.toUtf8() + ']' + kNewLine;
        for (const PendingKey &key : pending_[i].keys)
            added += key.name.toUtf8() + '=' + key.value + kNewLine;
    }
    if (!added.isEmpty())
        out.Add(BreakBeforeAppending(out.last) + added);
}

void TIniFile::UpdateFile()
{
    if (!dirty_)
        return;
    const auto cannotWrite = [this](const QString &reason) {
        return CannotWriteError(fileName_, reason);
    };
    if (!readFailure_.isEmpty())
        throw cannotWrite(readFailure_);

    Rendering rendering;
    Render(rendering);
    FilePieces pieces;
    QByteArray whole;
    switch (encoding_) {
    case Encoding::Bytes:
        pieces = std::move(rendering.pieces);
        break;
    case Encoding::Utf8WithMark:
        pieces = FilePieces{kUtf8Mark} + rendering.pieces;
        break;
    case Encoding::Utf16LittleEndian:
    case Encoding::Utf16BigEndian: {
        const bool little = encoding_ == Encoding::Utf16LittleEndian;
        QByteArray utf8;
        for (const QByteArrayView piece : rendering.pieces)
            utf8.append(piece);
        whole = (little ? kUtf16LeMark : kUtf16BeMark) + Utf8AsUtf16(utf8, little) + oddLastByte_;
        pieces = FilePieces{QByteArrayView(whole)};
        break;
    }
    }

    const QString reason = folder_ ? ReplaceFileContents(*folder_, name_, pieces)
                                   : ReplaceFileContents(fileName_, pieces);
    if (!reason.isEmpty())
        throw cannotWrite(reason);
    dirty_ = false;
}

qint32 ProfileInteger(const QString &text, qint32 defaultValue)
{
    QString digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    } else if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits.remove(0, 1);
    }
    // toULongLong would itself take blanks, signs and prefixes; only digits may remain.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,10}$"));
    static const QRegularExpression hexadecimal(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    if (!(base == 10 ? decimal : hexadecimal).match(digits).hasMatch())
        return defaultValue;

    const qint64 magnitude = qint64(digits.toULongLong(nullptr, base));
    if (base == 16) {
        // A hexadecimal value is a bit pattern: "$FF00000F" is the window colour.
        const qint32 pattern = qint32(quint32(magnitude));
        return negative ? qint32(0u - quint32(pattern)) : pattern;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return defaultValue;
    return qint32(value);
}
