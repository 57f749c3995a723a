/*
 * Scans INI text as raw bytes without decoding it. LineAt and ScanLine find where a line's text
 * and its break end, NextHeader finds the next bracket line, and IniEntryScan jumps from one
 * equals sign to the next to list the key lines in a range. IniName and IniNameSet match names
 * ignoring case, comparing bytes where both sides are ASCII and decoded text otherwise;
 * DecodeIniText and ValueAsRead turn bytes into QString and fall back to Latin-1.
 */
#include "platform/initext.h"

#include <QStringDecoder>

#include <cstring>

namespace {

// Longest value the old reader handed back; palettes written elsewhere may rely on the cut.
constexpr qsizetype kMaxValueLength = 2047;
// Lines are mostly short; past this a line end is searched with memchr.
constexpr qsizetype kShortLine = 64;

// Only space and tab are blanks; CR and LF end a line instead.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

qsizetype SkipBlanks(QByteArrayView text, qsizetype from, qsizetype end)
{
    while (from < end && IsBlank(text[from]))
        ++from;
    return from;
}

qsizetype TrimBlanksBack(QByteArrayView text, qsizetype begin, qsizetype end)
{
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return end;
}

const char *FindByte(const char *from, const char *end, char c)
{
    return static_cast<const char *>(std::memchr(from, c, size_t(end - from)));
}

// Returns the offset of the first CR or LF from begin on, or the text size if there is none. Past
// the first 64 bytes, LF is found with memchr and CR is looked for only before it, because a CR
// after that LF cannot end this line.
qsizetype LineTextEnd(QByteArrayView text, qsizetype begin)
{
    const char *data = text.data();
    const qsizetype size = text.size();
    const qsizetype shortEnd = qMin(size, begin + kShortLine);
    qsizetype i = begin;
    while (i < shortEnd && data[i] != '\n' && data[i] != '\r')
        ++i;
    if (i < shortEnd || i == size)
        return i;
    const char *end = data + size;
    const char *lf = FindByte(data + i, end, '\n');
    const char *limit = lf ? lf : end;
    const char *cr = FindByte(data + i, limit, '\r');
    return (cr ? cr : limit) - data;
}

// A strict check: it rejects stray continuation bytes, lead bytes F8 to FF, truncated sequences,
// overlong forms such as C0 80, codes above 10FFFF and surrogates.
bool IsValidUtf8(QByteArrayView text)
{
    const auto *byte = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = byte + text.size();
    while (byte < end) {
        if (*byte < 0x80) {
            ++byte;
            continue;
        }
        int more = 0;
        char32_t code = 0;
        if ((*byte & 0xE0) == 0xC0) {
            more = 1;
            code = *byte & 0x1F;
        } else if ((*byte & 0xF0) == 0xE0) {
            more = 2;
            code = *byte & 0x0F;
        } else if ((*byte & 0xF8) == 0xF0) {
            more = 3;
            code = *byte & 0x07;
        } else {
            return false;
        }
        if (end - byte <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((byte[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (byte[i] & 0x3F);
        }
        constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        byte += more + 1;
    }
    return true;
}

// A byte-order mark inside a name or value is part of it, not a mark to drop. Bytes that
// are not UTF-8 become U+FFFD and set *failed when it is given.
QString Utf8KeepingMarks(QByteArrayView bytes, bool *failed = nullptr)
{
    // ConvertInitialBom turns a leading EF BB BF into U+FEFF instead of dropping it.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (failed)
        *failed = utf8.hasError();
    return text;
}

bool HasHighBytes(QByteArrayView text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

// end also covers the line break: two bytes for CR LF, one for a lone CR or LF, and none at the
// end of the text. For "a=1\r\nb" from 0, textEnd is 3 and end is 5.
IniLine LineAt(QByteArrayView text, qsizetype begin)
{
    IniLine line{begin, LineTextEnd(text, begin), 0};
    qsizetype end = line.textEnd;
    if (end < text.size())
        end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    line.end = end;
    return line;
}

// A '[' counts only when nothing but blanks stands before it on its line, lineStart itself being
// taken as a line start; otherwise the search resumes past it. The name runs to the first ']' on
// the line, or to the line end when there is none. If no such line exists, a default IniHeader is
// returned.
IniHeader NextHeader(QByteArrayView text, qsizetype lineStart)
{
    const char *data = text.data();
    const char *end = data + text.size();
    const char *from = data + lineStart;
    while (from < end) {
        const char *bracket = FindByte(from, end, '[');
        if (!bracket)
            break;
        qsizetype begin = bracket - data;
        while (begin > lineStart && IsBlank(data[begin - 1]))
            --begin;
        if (begin == lineStart || data[begin - 1] == '\n' || data[begin - 1] == '\r') {
            const IniLine line = LineAt(text, begin);
            const qsizetype nameStart = bracket - data + 1;
            const char *close = FindByte(bracket + 1, data + line.textEnd, ']');
            const qsizetype nameStop = close ? close - data : line.textEnd;
            IniHeader header;
            header.line = begin;
            header.nameBegin = SkipBlanks(text, nameStart, nameStop);
            header.nameEnd = TrimBlanksBack(text, header.nameBegin, nameStop);
            header.bodyBegin = line.end;
            return header;
        }
        from = bracket + 1;
    }
    return {};
}

// A first non-blank '[' makes a header and ';' a comment, and neither sets entry. Otherwise the
// first '=' makes an entry if a non-blank key precedes it: for "  k = v " the key is [2,3) and the
// value is [6,7), while " = v" is Other.
IniLineKind ScanLine(QByteArrayView text, qsizetype begin, IniLine *line, IniEntry *entry)
{
    const char *data = text.data();
    const qsizetype size = text.size();
    const qsizetype first = SkipBlanks(text, begin, size);
    const char c = first < size ? data[first] : '\n';
    IniLineKind kind = IniLineKind::Other;
    qsizetype equals = -1;
    qsizetype textEnd = first;
    if (c == '[' || c == ';') {
        kind = c == '[' ? IniLineKind::Header : IniLineKind::Other;
        textEnd = LineTextEnd(text, first);
    } else {
        // One pass over a short line finds both its end and its equals sign.
        const qsizetype shortEnd = qMin(size, first + kShortLine);
        while (textEnd < shortEnd) {
            const char d = data[textEnd];
            if (d == '\n' || d == '\r')
                break;
            if (d == '=' && equals < 0)
                equals = textEnd;
            ++textEnd;
        }
        if (textEnd == shortEnd && textEnd < size) {
            textEnd = LineTextEnd(text, textEnd);
            if (equals < 0) {
                const char *found = FindByte(data + shortEnd, data + textEnd, '=');
                equals = found ? found - data : -1;
            }
        }
    }
    qsizetype end = textEnd;
    if (end < size)
        end += (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ? 2 : 1;
    *line = {begin, textEnd, end};
    if (equals < 0)
        return kind;
    entry->keyBegin = first;
    entry->keyEnd = TrimBlanksBack(text, first, equals);
    if (entry->keyEnd == first)
        return IniLineKind::Other;
    entry->valueBegin = SkipBlanks(text, equals + 1, textEnd);
    entry->valueEnd = TrimBlanksBack(text, entry->valueBegin, textEnd);
    return IniLineKind::Entry;
}

IniEntryScan::IniEntryScan(QByteArrayView text, qsizetype begin, qsizetype end)
    : text_(text), begin_(begin), end_(end), from_(begin)
{}

// Each '=' found is traced back to its line start. It is skipped when that walk stopped at from_
// with no line break before it (unless at begin_), when the line is a comment or header, or when
// the key is empty. Lines with no '=' are never visited.
bool IniEntryScan::Next()
{
    const char *data = text_.data();
    while (from_ < end_) {
        qsizetype equals = from_;
        const qsizetype shortEnd = qMin(end_, from_ + kShortLine);
        while (equals < shortEnd && data[equals] != '=')
            ++equals;
        if (equals == shortEnd) {
            const char *found = equals < end_ ? FindByte(data + equals, data + end_, '=') : nullptr;
            if (!found) {
                from_ = end_;
                return false;
            }
            equals = found - data;
        }
        // Walking back stops at the last "=" seen, so every byte is walked at most once;
        // reaching it means this "=" belongs to a line already seen.
        qsizetype begin = equals;
        while (begin > from_ && data[begin - 1] != '\n' && data[begin - 1] != '\r')
            --begin;
        from_ = equals + 1;
        if (begin != begin_ && data[begin - 1] != '\n' && data[begin - 1] != '\r')
            continue;
        const qsizetype first = SkipBlanks(text_, begin, equals);
        if (first < equals && (data[first] == ';' || data[first] == '['))
            continue;
        const qsizetype keyEnd = TrimBlanksBack(text_, first, equals);
        if (keyEnd == first)
            continue;
        lineBegin_ = begin;
        keyBegin_ = first;
        keyEnd_ = keyEnd;
        return true;
    }
    return false;
}

// asciiLower_ is filled only for a non-empty, all-ASCII name. Matches recognises the empty name by
// name_ itself, so that name also takes the byte-wise path.
IniName::IniName(const QString &name) : name_(name.trimmed())
{
    bool ascii = true;
    for (QChar c : name_)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        asciiLower_ = name_.toLatin1().toLower();
}

// raw is compared as given, without trimming. A non-ASCII name, or raw with high bytes, is decoded
// (as Latin-1 if it is not UTF-8) and compared ignoring case.
bool IniName::Matches(QByteArrayView raw) const
{
    if (!asciiLower_.isEmpty() || name_.isEmpty()) {
        if (raw.size() == asciiLower_.size() &&
            qstrnicmp(raw.data(), raw.size(), asciiLower_.constData(), asciiLower_.size()) == 0)
            return true;
        // Only a name with letters beyond ASCII can still fold to the same text.
        if (!HasHighBytes(raw))
            return false;
    }
    // Unicode case folding rather than ASCII only, so "[Farbmenü]" and "[FARBMENÜ]"
    // are the same section, as a user editing the file by hand would expect.
    return DecodeIniText(raw).compare(name_, Qt::CaseInsensitive) == 0;
}

// lengths_ keeps one bit per ASCII name length, with lengths of 63 and above sharing bit 63. Names
// "Farbe" and "Name" set bits 5 and 4, so a 7-byte key is turned down before the hash lookup.
IniNameSet::IniNameSet(const QList<QString> &names)
{
    for (const QString &name : names) {
        const IniName parsed(name);
        if (parsed.IsAscii()) {
            ascii_.insert(parsed.AsciiLower(), names_.size());
            lengths_ |= quint64(1) << qMin<qsizetype>(parsed.AsciiLower().size(), 63);
        } else {
            allAscii_ = false;
        }
        names_.append(parsed);
    }
}

// The fast path applies only when every name and raw are all ASCII; otherwise the names are tried
// in order and the first match wins. -1 means no match.
qsizetype IniNameSet::Find(QByteArrayView raw) const
{
    if (allAscii_ && !HasHighBytes(raw)) {
        if ((lengths_ & (quint64(1) << qMin<qsizetype>(raw.size(), 63))) == 0)
            return -1;
        return ascii_.value(raw.toByteArray().toLower(), -1);
    }
    for (qsizetype i = 0; i < names_.size(); ++i) {
        if (names_[i].Matches(raw))
            return i;
    }
    return -1;
}

// The text is decoded either all as UTF-8 or all as Latin-1: bytes C3 A4 give "ä", but C3 41 give
// "Ã" followed by "A".
QString DecodeIniText(QByteArrayView bytes)
{
    bool failed = false;
    QString text = Utf8KeepingMarks(bytes, &failed);
    return failed ? QString::fromLatin1(bytes) : text;
}

// One pair of matching quotes is removed: "\"a\"" gives a, while "\"a'" stays whole.
QString ValueAsRead(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    // No character takes more than four bytes, so a huge value is only decoded as far
    // as the cut; whether it is UTF-8 at all is still judged on all of it.
    constexpr qsizetype kBytesForCut = 4 * (kMaxValueLength + 1);
    QString text;
    if (value.size() > kBytesForCut) {
        const QByteArrayView head = value.first(kBytesForCut);
        // A character the head cuts in two becomes U+FFFD, which the cut below removes.
        text = IsValidUtf8(value) ? Utf8KeepingMarks(head) : QString::fromLatin1(head);
    } else {
        text = DecodeIniText(value);
    }
    // 2047 UTF-16 units are kept. A high surrogate left last would be half a character, so it is
    // dropped too.
    if (text.size() > kMaxValueLength) {
        text.truncate(kMaxValueLength);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}
