/*
 * Finds the orientation tag in the first image directory of an EXIF block's TIFF data and returns
 * its value. Anything missing, malformed or outside 1 to 8 gives 1. TiffReader reads 16- and
 * 32-bit numbers in the byte order the TIFF header names.
 */
#include "picture/decode/exiforientation.h"

namespace {

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kShortType = 3;
constexpr int kTiffStart = 6; // after "Exif\0\0"

class TiffReader {
public:
    TiffReader(const QByteArray &bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    bool has(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset + length <= bytes_.size();
    }
    quint16 u16(qint64 at) const
    {
        // Callers must have checked that both bytes exist, either with has() or with the
        // eight-byte size test.
        const auto a = uchar(bytes_[at]), b = uchar(bytes_[at + 1]);
        return bigEndian_ ? quint16(a << 8 | b) : quint16(b << 8 | a);
    }
    quint32 u32(qint64 at) const
    {
        const quint32 hi = u16(at), lo = u16(at + 2);
        return bigEndian_ ? (hi << 16 | lo) : (lo << 16 | hi);
    }

private:
    const QByteArray &bytes_;
    bool bigEndian_;
};

} // namespace

int ExifOrientation(const QByteArray &exif)
{
    if (!exif.startsWith(QByteArray("Exif\0\0", 6)))
        return 1;
    const QByteArray tiff = exif.mid(kTiffStart);
    if (tiff.size() < 8)
        return 1;
    const bool bigEndian = tiff.startsWith("MM");
    if (!bigEndian && !tiff.startsWith("II"))
        return 1;
    const TiffReader reader(tiff, bigEndian);
    if (reader.u16(2) != 42)
        return 1;
    // Only the first directory describes the main picture.
    const qint64 directory = reader.u32(4);
    if (!reader.has(directory, 2))
        return 1;
    const int entries = reader.u16(directory);
    for (int i = 0; i < entries; ++i) {
        // Each entry is 12 bytes: tag, type, count, then the value itself when it fits in four
        // bytes, as a SHORT does in its first two.
        const qint64 entry = directory + 2 + qint64(i) * 12;
        if (!reader.has(entry, 12))
            return 1;
        if (reader.u16(entry) != kOrientationTag)
            continue;
        if (reader.u16(entry + 2) != kShortType || reader.u32(entry + 4) < 1)
            return 1;
        const int value = reader.u16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}
