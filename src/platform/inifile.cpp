#include "platform/inifile.h"

#include "platform/error.h"
#include "platform/initext.h"
#include "platform/safefile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>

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

// What comes before text appended at the end of out: a last line without its line
// break gets one. A last line ending in a lone CR only lacks its LF, and another CR
// would become part of the line's value to an older reader.
QByteArrayView BreakBeforeAppending(const QByteArray &out)
{
    if (out.isEmpty() || out.endsWith('\n'))
        return {};
    return out.endsWith('\r') ? QByteArrayView("\n") : QByteArrayView(kNewLine);
}

QString Utf16Text(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : fileName_(fileName)
{
    const FileForReading file = OpenForReading(fileName_, FileGuard::SharedFolders);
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
    } else if (bytes.startsWith(kUtf16LeMark)) {
        encoding_ = Encoding::Utf16LittleEndian;
        content_ = Utf16Text(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16LE).toUtf8();
    } else if (bytes.startsWith(kUtf16BeMark)) {
        encoding_ = Encoding::Utf16BigEndian;
        content_ = Utf16Text(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16BE).toUtf8();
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
        IniEntry entry;
        const QByteArray line = "k=" + pending->value;
        ParseEntry(line, LineAt(line, 0), &entry);
        return ValueAsRead(
            QByteArrayView(line).sliced(entry.valueBegin, entry.valueEnd - entry.valueBegin));
    }

    const qsizetype body = FindSection(IniName(section));
    if (body < 0)
        return defaultValue;
    const IniName wanted(key);
    const QByteArrayView text(content_);
    IniEntry entry;
    for (qsizetype at = body; at < text.size();) {
        const IniLine line = LineAt(text, at);
        if (IsHeaderLine(text, line))
            break;
        if (ParseEntry(text, line, &entry) &&
            wanted.Matches(text.sliced(entry.keyBegin, entry.keyEnd - entry.keyBegin)))
            return ValueAsRead(text.sliced(entry.valueBegin, entry.valueEnd - entry.valueBegin));
        at = line.end;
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
                return;
            }
        }
        pendingSection.keys.append({key.trimmed(), bytes});
        return;
    }
    pending_.append({section.trimmed(), {{key.trimmed(), bytes}}});
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

// Copies one section that has values to write, from its first line after the header
// up to the next header, and returns where it ended. Keys already there get their
// new value in place; the others follow the section's last key line, so that blank
// lines and comments that separate it from the next section stay where they are.
qsizetype TIniFile::RenderSection(QByteArray &out, qsizetype body,
                                  const PendingSection &section) const
{
    const QByteArrayView text(content_);
    QList<IniName> wanted;
    for (const PendingKey &key : section.keys)
        wanted.append(IniName(key.name));
    QList<bool> done(section.keys.size(), false);
    qsizetype remaining = section.keys.size();
    qsizetype insertAt = out.size();

    qsizetype at = body;
    IniEntry entry;
    while (at < text.size()) {
        if (remaining == 0) {
            const IniHeader next = NextHeader(text, at);
            const qsizetype end = next.IsValid() ? next.line : text.size();
            out.append(text.sliced(at, end - at));
            return end;
        }
        const IniLine line = LineAt(text, at);
        if (IsHeaderLine(text, line))
            break;
        if (ParseEntry(text, line, &entry)) {
            const QByteArrayView keyText =
                text.sliced(entry.keyBegin, entry.keyEnd - entry.keyBegin);
            qsizetype match = -1;
            for (qsizetype i = 0; match < 0 && i < wanted.size(); ++i) {
                if (!done[i] && wanted[i].Matches(keyText))
                    match = i;
            }
            if (match >= 0) {
                // The key keeps the spelling it has in the file.
                out.append(keyText);
                out.append('=');
                out.append(section.keys[match].value);
                out.append(text.sliced(line.textEnd, line.end - line.textEnd));
                done[match] = true;
                --remaining;
            } else {
                out.append(text.sliced(line.begin, line.end - line.begin));
            }
            insertAt = out.size();
        } else {
            out.append(text.sliced(line.begin, line.end - line.begin));
        }
        at = line.end;
    }

    if (remaining > 0) {
        QByteArray added;
        if (insertAt == out.size() && at == text.size())
            added = BreakBeforeAppending(out).toByteArray();
        for (qsizetype i = 0; i < section.keys.size(); ++i) {
            if (!done[i])
                added += section.keys[i].name.toUtf8() + '=' + section.keys[i].value + kNewLine;
        }
        out.insert(insertAt, added);
    }
    return at;
}

QByteArray TIniFile::Rendered() const
{
    const QByteArrayView text(content_);
    QByteArray out;
    out.reserve(content_.size() + 64 * 1024);
    QList<bool> seen(pending_.size(), false);
    qsizetype copied = 0;
    for (IniHeader header = NextHeader(text, 0); header.IsValid();) {
        const QByteArrayView name =
            text.sliced(header.nameBegin, header.nameEnd - header.nameBegin);
        qsizetype target = -1;
        for (qsizetype i = 0; target < 0 && i < pending_.size(); ++i) {
            // Only the first of duplicate sections is the one that is read and written.
            if (!seen[i] && IniName(pending_[i].name).Matches(name))
                target = i;
        }
        if (target < 0) {
            header = NextHeader(text, header.bodyBegin);
            continue;
        }
        seen[target] = true;
        out.append(text.sliced(copied, header.bodyBegin - copied));
        copied = RenderSection(out, header.bodyBegin, pending_[target]);
        header = NextHeader(text, copied);
    }
    out.append(text.sliced(copied));

    for (qsizetype i = 0; i < pending_.size(); ++i) {
        if (seen[i])
            continue;
        out.append(BreakBeforeAppending(out));
        out.append('[' + pending_[i].name.toUtf8() + ']' + kNewLine);
        for (const PendingKey &key : pending_[i].keys)
            out.append(key.name.toUtf8() + '=' + key.value + kNewLine);
    }
    return out;
}

void TIniFile::UpdateFile()
{
    if (pending_.isEmpty())
        return;
    const auto cannotWrite = [this](const QString &reason) {
        return EImgError(
            QStringLiteral("In %1 kann nicht geschrieben werden. %2").arg(fileName_, reason));
    };
    if (!readFailure_.isEmpty())
        throw cannotWrite(readFailure_);

    QByteArray text = Rendered();
    QByteArray bytes;
    switch (encoding_) {
    case Encoding::Bytes:
        bytes = text;
        break;
    case Encoding::Utf8WithMark:
        bytes = kUtf8Mark + text;
        break;
    case Encoding::Utf16LittleEndian:
    case Encoding::Utf16BigEndian: {
        const bool little = encoding_ == Encoding::Utf16LittleEndian;
        QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        bytes =
            (little ? kUtf16LeMark : kUtf16BeMark) + QByteArray(encoder(QString::fromUtf8(text)));
        break;
    }
    }

    const QString reason = ReplaceFileContents(fileName_, bytes);
    if (!reason.isEmpty())
        throw cannotWrite(reason);
    content_ = std::move(text);
    pending_.clear();
    sectionCache_.clear();
}
