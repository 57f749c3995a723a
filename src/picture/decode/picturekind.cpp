/*
 * Tells a picture's kind from its leading bytes rather than its name, and maps each kind to the
 * format name Qt's image reader uses and to the name shown to the user. SniffPictureKind tries
 * fixed signatures in a set order, then the metafile header, and asks Qt's SVG reader only last,
 * since SVG has no fixed signature; a file that matches nothing is Unknown. QtReaderFormat gives
 * an empty name for Jpeg, Bitmap, Wmf and Unknown, which tells callers those kinds do not go
 * through Qt.
 */
#include "picture/decode/picturekind.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// The length is passed explicitly because several signatures contain zero bytes that would end a C
// string early. A file too short to hold the signature at `at` never matches, so a truncated file
// falls through to the later tests.
bool StartsWith(const QByteArray &bytes, const char *magic, qsizetype length, qsizetype at = 0)
{
    return bytes.size() >= at + length && bytes.mid(at, length) == QByteArray(magic, length);
}

bool IsWindowsMetafile(const QByteArray &bytes)
{
    // Either the placeable header Windows programs put in front, or the bare header:
    // type 1 (memory) or 2 (disk), nine words long, version 1 or 3.
    if (StartsWith(bytes, "\xD7\xCD\xC6\x9A", 4))
        return true;
    return bytes.size() >= 6 && (bytes[0] == 1 || bytes[0] == 2) && bytes[1] == 0 &&
           bytes[2] == 9 && bytes[3] == 0 && bytes[4] == 0 && (bytes[5] == 1 || bytes[5] == 3);
}

bool QtCanRead(const QByteArray &bytes, const QByteArray &format)
{
    QBuffer buffer;
    // Only the first 4096 bytes are handed to the test, so a large file is not copied whole just
    // to sniff it.
    buffer.setData(bytes.left(4096));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Without this the reader could pick another format from the content and answer true for a
    // file that is not SVG.
    reader.setDecideFormatFromContent(false);
    return reader.canRead();
}

} // namespace

PictureKind SniffPictureKind(const QByteArray &bytes)
{
    if (StartsWith(bytes, "\xFF\xD8", 2))
        return PictureKind::Jpeg;
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8))
        return PictureKind::Png;
    if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6))
        return PictureKind::Gif;
    // The four bytes between the two tags are not checked.
    if (StartsWith(bytes, "RIFF", 4) && StartsWith(bytes, "WEBP", 4, 8))
        return PictureKind::WebP;
    if (StartsWith(bytes, "II*\0", 4) || StartsWith(bytes, "MM\0*", 4) ||
        StartsWith(bytes, "II+\0", 4) || StartsWith(bytes, "MM\0+", 4))
        return PictureKind::Tiff;
    if (StartsWith(bytes, "BM", 2))
        return PictureKind::Bitmap;
    if (IsWindowsMetafile(bytes))
        return PictureKind::Wmf;
    // SVG is text, possibly gzipped; the SVG reader's own test looks for the root element.
    if (QtCanRead(bytes, "svg") || QtCanRead(bytes, "svgz"))
        return PictureKind::Svg;
    return PictureKind::Unknown;
}

QByteArray QtReaderFormat(PictureKind kind, const QByteArray &bytes)
{
    switch (kind) {
    case PictureKind::Png:
        return "png";
    case PictureKind::Gif:
        return "gif";
    case PictureKind::WebP:
        return "webp";
    case PictureKind::Tiff:
        return "tiff";
    case PictureKind::Svg:
        // The compressed reader is chosen from the first two bytes, not the file name, so a
        // compressed file saved as .svg still reads.
        return StartsWith(bytes, "\x1F\x8B", 2) ? "svgz" : "svg";
    default:
        return {};
    }
}

QString PictureKindName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Jpeg:
        return QStringLiteral("JPEG");
    case PictureKind::Bitmap:
        return QStringLiteral("Bitmap");
    case PictureKind::Png:
        return QStringLiteral("PNG");
    case PictureKind::Gif:
        return QStringLiteral("GIF");
    case PictureKind::WebP:
        return QStringLiteral("WebP");
    case PictureKind::Tiff:
        return QStringLiteral("TIFF");
    case PictureKind::Svg:
        return QStringLiteral("SVG");
    case PictureKind::Wmf:
        return QStringLiteral("Metadatei");
    case PictureKind::Unknown:
        break;
    }
    return {};
}

QString PictureOpenFilter()
{
    return QStringLiteral(
        "Alle (*.jpg;*.jpeg;*.bmp;*.wmf;*.png;*.gif;*.webp;*.tif;*.tiff;*.svg;*.svgz)|"
        "*.jpg;*.jpeg;*.bmp;*.wmf;*.png;*.gif;*.webp;*.tif;*.tiff;*.svg;*.svgz|"
        "Bitmaps (*.bmp)|*.bmp|JPEG-Grafikdatei (*.jpg)|*.jpg|Metadateien (*.wmf)|*.wmf|"
        "PNG-Grafik (*.png)|*.png|GIF-Grafik (*.gif)|*.gif|WebP-Grafik (*.webp)|*.webp|"
        "TIFF-Grafik (*.tif;*.tiff)|*.tif;*.tiff|SVG-Grafik (*.svg;*.svgz)|*.svg;*.svgz");
}
