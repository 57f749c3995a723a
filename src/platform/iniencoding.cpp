/*
 * Converts between UTF-16 bytes in either byte order and UTF-8, so that the INI line grammar can
 * work on bytes. Utf16AsUtf8 reads two-byte units, joins surrogate pairs when both halves are
 * present, and otherwise encodes each unit on its own. Utf8AsUtf16 decodes each sequence by its
 * lead byte and splits codes above 0xFFFF back into surrogate pairs.
 */
#include "platform/iniencoding.h"

#include <QChar>

namespace {

// little picks which byte is the low one: bytes FF 00 give 0x00FF little-endian and 0xFF00
// big-endian.
char16_t Utf16Unit(const char *at, bool little)
{
    const auto lo = static_cast<unsigned char>(at[little ? 0 : 1]);
    const auto hi = static_cast<unsigned char>(at[little ? 1 : 0]);
    return char16_t(lo | (hi << 8));
}

void AppendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

void AppendUnit(QByteArray &out, char16_t unit, bool little)
{
    out += char(little ? unit & 0xFF : unit >> 8);
    out += char(little ? unit >> 8 : unit & 0xFF);
}

} // namespace

QByteArray Utf16AsUtf8(QByteArrayView bytes, bool little)
{
    QByteArray out;
    out.reserve(bytes.size() * 3 / 2);
    // An odd last byte belongs to no unit and is left out here.
    const qsizetype units = bytes.size() / 2;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = Utf16Unit(bytes.data() + 2 * i, little);
        // A high surrogate followed by a low one, such as D83D DE00, becomes one four-byte
        // sequence for U+1F600. An unpaired one falls through and is written as three bytes.
        if (QChar::isHighSurrogate(unit) && i + 1 < units) {
            const char16_t next = Utf16Unit(bytes.data() + 2 * (i + 1), little);
            if (QChar::isLowSurrogate(next)) {
                AppendUtf8(out, QChar::surrogateToUcs4(unit, next));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, unit);
    }
    return out;
}

QByteArray Utf8AsUtf16(QByteArrayView text, bool little)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    const auto *byte = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = byte + text.size();
    while (byte < end) {
        int more = 0;
        char32_t code = *byte;
        // Lead bytes F8 to FF reach the E0 branch with more set to 0, and continuation bytes 80 to
        // BF get -1; the check below turns both into U+FFFD.
        if (*byte >= 0xF0 && *byte < 0xF8) {
            more = 3;
            code = *byte & 0x07;
        } else if (*byte >= 0xE0) {
            more = *byte < 0xF0 ? 2 : 0;
            code = *byte & 0x0F;
        } else if (*byte >= 0xC0) {
            more = 1;
            code = *byte & 0x1F;
        } else if (*byte >= 0x80) {
            more = -1;
        }
        // A sequence cut short by the end of the text also becomes U+FFFD, and only its lead byte
        // is skipped, so the bytes after it are read again.
        if (more < 0 || (more == 0 && *byte >= 0x80) || end - byte <= more) {
            AppendUnit(out, 0xFFFD, little);
            ++byte;
            continue;
        }
        for (int i = 1; i <= more; ++i)
            code = (code << 6) | (byte[i] & 0x3F);
        byte += more + 1;
        // Codes from 0x10000 up go out as two units, each in the chosen byte order.
        if (code >= 0x10000) {
            AppendUnit(out, QChar::highSurrogate(code), little);
            AppendUnit(out, QChar::lowSurrogate(code), little);
        } else {
            AppendUnit(out, char16_t(code), little);
        }
    }
    return out;
}
