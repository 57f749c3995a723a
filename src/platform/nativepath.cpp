/*
 * Turns file-name bytes into a QString and back so that any byte sequence survives the round trip:
 * valid UTF-8 sequences decode as usual, and each other byte becomes the lone surrogate U+DC00 +
 * byte, which NativePath turns back into that byte. Bytes below 0x80 are always valid one-byte
 * sequences, so carried bytes only ever use U+DC80 to U+DCFF.
 */
#include "platform/nativepath.h"

namespace {

constexpr char16_t kCarriedByte = 0xDC00;

bool IsCarriedByte(QChar c)
{
    return c.unicode() >= kCarriedByte + 0x80 && c.unicode() <= kCarriedByte + 0xFF;
}

// The length of the valid UTF-8 sequence at byte, or 0.
int SequenceLength(const unsigned char *byte, const unsigned char *end, char32_t *code)
{
    int more = 0;
    if (*byte < 0x80) {
        *code = *byte;
        return 1;
    }
    if ((*byte & 0xE0) == 0xC0) {
        more = 1;
        *code = *byte & 0x1F;
    } else if ((*byte & 0xF0) == 0xE0) {
        more = 2;
        *code = *byte & 0x0F;
    } else if ((*byte & 0xF8) == 0xF0) {
        more = 3;
        *code = *byte & 0x07;
    } else {
        return 0;
    }
    // The remaining bytes must be more than the continuation count, so a sequence cut off by the
    // end gives 0 and its bytes are carried one by one.
    if (end - byte <= more)
        return 0;
    for (int i = 1; i <= more; ++i) {
        if ((byte[i] & 0xC0) != 0x80)
            return 0;
        *code = (*code << 6) | (byte[i] & 0x3F);
    }
    // Overlong forms are refused by the smallest code each length may hold: C0 80 decodes to 0 but
    // two bytes need at least 0x80, so it gives 0. Surrogates and codes above 0x10FFFF are refused
    // too, so decoded text never holds a unit in the carried range.
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (*code < kSmallest[more] || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF))
        return 0;
    return more + 1;
}

} // namespace

QString PathFromNative(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *byte = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = byte + bytes.size();
    while (byte < end) {
        char32_t code = 0;
        const int length = SequenceLength(byte, end, &code);
        if (length == 0) {
            // A failed lead byte consumes only itself: E2 41 gives U+DCE2, then "A" from the next
            // round.
            out += QChar(char16_t(kCarriedByte + *byte));
            ++byte;
            continue;
        }
        if (code >= 0x10000) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        byte += length;
    }
    return out;
}

QByteArray NativePath(const QString &path)
{
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        // A unit in the carried range right after a high surrogate is the low half of a real pair,
        // so it stays with the text around it for toUtf8.
        if (!IsCarriedByte(path[i]) || (i > 0 && path[i - 1].isHighSurrogate()))
            continue;
        out += QStringView(path).sliced(from, i - from).toUtf8();
        out += char(path[i].unicode() - kCarriedByte);
        from = i + 1;
    }
    out += QStringView(path).sliced(from).toUtf8();
    return out;
}

QString LocalPathOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    // A URL with a host (//server/share) keeps Qt's own reading.
    if (!url.host().isEmpty())
        return url.toLocalFile();
    // Bytes that are no UTF-8 stay percent-encoded in the URL's encoded form only.
    return PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString DisplayedText(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (IsCarriedByte(out[i]) && (i == 0 || !out[i - 1].isHighSurrogate()))
            out[i] = QChar(out[i].unicode() - kCarriedByte);
    }
    return out;
}
