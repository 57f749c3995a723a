/*
 * Parses the headers of a BMP file into a BmpHeader and leaves the source at the first pixel byte.
 * ReadBmpHeader reads the 14-byte file header and the info header size, sorts the header into OS/2
 * version 1, OS/2 version 2 or Windows, then reads size, depth and compression and checks that
 * they fit together. Bit-field masks come from the header, from the bytes after it, or from
 * defaults by depth, and indexed pictures get a palette with an entry for every index. A problem
 * in any step throws EImgError through ThrowInvalid.
 */
#include "picture/decode/bmp/bmpheader.h"

#include "picture/decode/bmp/bmpsource.h"
#include "platform/error.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace {

constexpr qint64 kFileHeaderBytes = 14;
constexpr int kOs2v1HeaderBytes = 12;
constexpr int kOs2v2MinHeaderBytes = 16;
constexpr int kOs2v2HeaderBytes = 64;
constexpr int kLargestHeaderBytes = 124;
constexpr quint32 kEmbeddedProfile = 0x4D424544; // "MBED"
// A real ICC profile is a few kilobytes; anything near this is not one.
constexpr quint32 kMaxProfileBytes = 4 << 20;

enum Compression : quint32 {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kOs2Rle24 = 4,
    kAlphaBitFields = 6,
};

[[noreturn]] void ThrowInvalid()
{
    throw EImgError(QStringLiteral("Bitmap ist ungültig"));
}

quint16 U16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 U32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

// A short read, the end of the data included, is reported as an invalid bitmap rather than
// returned.
void ReadExactly(BmpSource &source, uchar *out, qint64 count)
{
    if (source.read(reinterpret_cast<char *>(out), count) != count)
        ThrowInvalid();
}

bool IsWindowsHeader(quint32 size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == kLargestHeaderBytes;
}

bool IsOs2v2Header(quint32 size)
{
    // Sizes from 16 to 64 count as OS/2 version 2 unless they are Windows sizes, so 40, 52 and 56
    // stay Windows.
    return size >= kOs2v2MinHeaderBytes && size <= kOs2v2HeaderBytes && !IsWindowsHeader(size);
}

// A channel is one unbroken run of bits inside the pixel; a mask with holes or bits
// beyond the pixel describes no colour at all.
BmpChannel ChannelFor(quint32 mask, int bitCount)
{
    BmpChannel channel;
    if (mask == 0)
        return channel;
    // For 16-bit pixels a mask of 0x10000 shifts to 1 and is rejected. At 32 bits every mask fits,
    // and the guard keeps the shift below 32.
    if (bitCount < 32 && (mask >> bitCount) != 0)
        ThrowInvalid();
    channel.shift = std::countr_zero(mask);
    const quint32 run = mask >> channel.shift;
    // Once shifted down, a run without holes has the form 2^n-1, so adding 1 clears all of its
    // bits: 0x1F & 0x20 is 0, while 0x5 & 0x6 is 4, which marks a hole.
    if ((run & (run + 1)) != 0)
        ThrowInvalid();
    channel.mask = mask;
    channel.bits = std::popcount(mask);
    return channel;
}

void SetDefaultChannels(BmpHeader &header)
{
    // These are the masks used when the file gives none: 5-5-5 for 16 bits and 8-8-8 for 32 bits.
    // Other depths keep empty channels.
    if (header.bitCount == 16) {
        header.red = ChannelFor(0x7C00, 16);
        header.green = ChannelFor(0x03E0, 16);
        header.blue = ChannelFor(0x001F, 16);
    } else if (header.bitCount == 32) {
        header.red = ChannelFor(0xFF0000, 32);
        header.green = ChannelFor(0xFF00, 32);
        header.blue = ChannelFor(0xFF, 32);
    }
}

BmpCoding CodingFor(quint32 compression, bool os2)
{
    if (compression == kRgb)
        return BmpCoding::Plain;
    if (compression == kRle8)
        return BmpCoding::Rle8;
    if (compression == kRle4)
        return BmpCoding::Rle4;
    // Value 4 is accepted only from OS/2 headers, and any other compression in them is rejected.
    if (os2) {
        // Huffman-coded (fax) bitmaps never made it past OS/2's own viewers.
        if (compression == kOs2Rle24)
            return BmpCoding::Rle24;
        ThrowInvalid();
    }
    // Embedded JPEG and PNG data is meant for printers that decode it themselves.
    if (compression == kBitFields || compression == kAlphaBitFields)
        return BmpCoding::Fields;
    ThrowInvalid();
}

bool BitCountFits(const BmpHeader &header)
{
    switch (header.coding) {
    case BmpCoding::Plain:
        // Uncompressed rows allow every depth listed here, 2 bits included. Each run-length coding
        // allows only its own depth.
        return header.bitCount == 1 || header.bitCount == 2 || header.bitCount == 4 ||
               header.bitCount == 8 || header.bitCount == 16 || header.bitCount == 24 ||
               header.bitCount == 32;
    case BmpCoding::Fields:
        return header.bitCount == 16 || header.bitCount == 32;
    case BmpCoding::Rle4:
        return header.bitCount == 4;
    case BmpCoding::Rle8:
        return header.bitCount == 8;
    case BmpCoding::Rle24:
        return header.bitCount == 24;
    }
    return false;
}

void ReadPalette(BmpSource &source, BmpHeader &header, quint32 colorsUsed, int entryBytes)
{
    // The palette always gets 2^bitCount entries, for example 16 for 4 bits, so every pixel index
    // has a colour. Entries that are not read stay black.
    const qint64 fullSize = qint64(1) << header.bitCount;
    const qint64 declared = colorsUsed == 0 ? fullSize : colorsUsed;
    // Files in the wild give fewer entries than they declare; the pixel offset says how
    // many are really there.
    const qint64 room = (header.pixelOffset - source.position()) / entryBytes;
    const qint64 count = std::min({declared, fullSize, room});
    header.palette.fill(qRgb(0, 0, 0), fullSize);
    uchar entry[4];
    for (qint64 i = 0; i < count; ++i) {
        ReadExactly(source, entry, entryBytes);
        // Entries are stored blue, green, red. The fourth byte of a 4-byte entry is read but not
        // used.
        header.palette[i] = qRgb(entry[2], entry[1], entry[0]);
    }
}

} // namespace

BmpHeader ReadBmpHeader(BmpSource &source)
{
    // Reads the 14-byte file header together with the 4-byte info header size that follows it.
    uchar file[kFileHeaderBytes + 4];
    ReadExactly(source, file, sizeof file);
    if (file[0] != 'B' || file[1] != 'M')
        ThrowInvalid();
    const quint32 headerSize = U32(file + 14);
    const bool os2v1 = headerSize == kOs2v1HeaderBytes;
    const bool os2 = os2v1 || IsOs2v2Header(headerSize);
    if (!os2 && !IsWindowsHeader(headerSize))
        ThrowInvalid();

    // Shorter OS/2 headers simply end early; the fields they leave out are zero.
    uchar info[kLargestHeaderBytes] = {};
    // Writing the size back lets the field offsets below count from the start of the info header,
    // as in the file. At most 120 more bytes are read, which fit the buffer.
    qToLittleEndian<quint32>(headerSize, info);
    ReadExactly(source, info + 4, headerSize - 4);

    BmpHeader header;
    qint64 width = 0;
    qint64 height = 0;
    quint16 planes = 0;
    quint32 compression = kRgb;
    quint32 colorsUsed = 0;
    // OS/2 version 1 headers hold unsigned 16-bit width and height and have no compression or
    // colour count, so those keep kRgb and 0.
    if (os2v1) {
        width = U16(info + 4);
        height = U16(info + 6);
        planes = U16(info + 8);
        header.bitCount = U16(info + 10);
    } else {
        // Windows sizes are signed, and a negative height marks rows stored top to bottom.
        width = qint32(U32(info + 4));
        height = qint32(U32(info + 8));
        planes = U16(info + 12);
        header.bitCount = U16(info + 14);
        compression = U32(info + 16);
        colorsUsed = U32(info + 32);
    }
    // Zero sizes are rejected, and so is INT_MIN, because its absolute value does not fit in int.
    if (width <= 0 || height == 0 || height == INT_MIN || planes != 1)
        ThrowInvalid();
    header.width = int(width);
    header.topDown = height < 0;
    header.height = int(qAbs(height));
    header.coding = CodingFor(compression, os2);
    if (!BitCountFits(header))
        ThrowInvalid();
    // Run-length data always starts at the bottom row.
    if (header.topDown && header.coding != BmpCoding::Plain && header.coding != BmpCoding::Fields)
        ThrowInvalid();

    if (header.coding == BmpCoding::Fields) {
        uchar masks[12];
        // Headers of 52 bytes or more carry the three masks at offset 40. With a 40-byte header
        // they follow it in the file.
        if (headerSize >= 52) {
            std::memcpy(masks, info + 40, sizeof masks);
        } else {
            ReadExactly(source, masks, sizeof masks);
            // The alpha mask is read past and ignored: the picture is shown without it.
            uchar alpha[4];
            if (compression == kAlphaBitFields)
                ReadExactly(source, alpha, sizeof alpha);
        }
        header.red = ChannelFor(U32(masks), header.bitCount);
        header.green = ChannelFor(U32(masks + 4), header.bitCount);
        header.blue = ChannelFor(U32(masks + 8), header.bitCount);
    } else {
        SetDefaultChannels(header);
    }

    // OS/2 version 1 palettes store three bytes per entry; all others store four.
    const int entryBytes = os2v1 ? 3 : 4;
    const qint64 paletteStart = source.position();
    header.pixelOffset = U32(file + 10);
    // A zero offset is taken as the end of the declared or full palette, for example 54 + 256*4 =
    // 1078 for 8 bits with no colour count.
    if (header.pixelOffset == 0) {
        const qint64 entries = header.bitCount <= 8
                                   ? (colorsUsed == 0 ? qint64(1) << header.bitCount : colorsUsed)
                                   : 0;
        header.pixelOffset = paletteStart + entries * entryBytes;
    }
    // An offset pointing back into the headers is invalid, and this check also keeps room in
    // ReadPalette from going negative.
    if (header.pixelOffset < paletteStart)
        ThrowInvalid();
    if (header.bitCount <= 8)
        ReadPalette(source, header, os2v1 ? 0 : colorsUsed, entryBytes);
    // Any bytes between the palette and the pixels are skipped. Failing to reach the offset makes
    // the file invalid.
    if (!source.skipTo(header.pixelOffset))
        ThrowInvalid();

    // Only the 124-byte header can name a profile, and only when its colour-space field at offset
    // 56 holds kEmbeddedProfile.
    if (headerSize == kLargestHeaderBytes && U32(info + 56) == kEmbeddedProfile) {
        const quint32 size = U32(info + 116);
        // A size of zero or above 4 MiB leaves profileSize at 0, so no profile is attached.
        if (size > 0 && size <= kMaxProfileBytes) {
            // The stored offset counts from the start of the info header, so the 14 file-header
            // bytes are added.
            header.profileOffset = kFileHeaderBytes + U32(info + 112);
            header.profileSize = size;
        }
    }
    return header;
}
