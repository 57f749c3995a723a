// imgpicker-palettescore PICTURE PALETTE...: for each PALETTE, the mean CIEDE2000 between
// every pixel of PICTURE and the nearest of the palette's colours. A PALETTE is a text
// file of #RRGGBB lines, or a picture whose distinct colours are the palette (the output
// of another quantizer). Prints "colours meanDE" per palette, one a line.
#include "picture/load/pictureloader.h"
#include "platform/colour/colourspace.h"
#include "platform/error.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QSet>

#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Converts the colour from 8-bit channels to linear light, then to XYZ, then to Lab; alpha plays
// no part.
colour::Lab LabOf(QRgb c)
{
    return colour::LabOfXyz(
        colour::XyzOfLinear(colour::ToLinear(colour::RgbOfBytes(qRed(c), qGreen(c), qBlue(c)))));
}

// For a .txt file only lines starting with '#' count, and their remaining text is read as hex. A
// .txt file that cannot be opened gives an empty palette, which leaves every nearest distance
// infinite. Duplicates collapse in the set.
QList<QRgb> PaletteOf(const QString &path)
{
    QSet<QRgb> colours;
    if (path.endsWith(QLatin1String(".txt"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith('#'))
                colours.insert(0xFF000000u | line.mid(1).toUInt(nullptr, 16));
        }
    } else {
        // This picture is read with Qt's reader, not the program's loader, and alpha is forced
        // opaque, so colours differing only in alpha count as one.
        const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                colours.insert(row[x] | 0xFF000000u);
        }
    }
    return colours.values();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: imgpicker-palettescore PICTURE PALETTE...\n", stderr);
        return 2;
    }
    QImage picture;
    try {
        // The picture itself goes through the program's own loader, and a refusal exits with its
        // message.
        picture =
            LoadPictureFile(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    } catch (const EImgError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    // Pixels are grouped by opaque colour, so each distinct colour is converted and searched once
    // and then weighted by its count. For example, a million pixels with 5000 colours need 5000
    // searches.
    QHash<QRgb, quint64> counts;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            ++counts[row[x] | 0xFF000000u];
    }
    std::vector<std::pair<colour::Lab, quint64>> pixels;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        pixels.emplace_back(LabOf(it.key()), it.value());

    for (int i = 2; i < argc; ++i) {
        std::vector<colour::Lab> palette;
        for (QRgb c : PaletteOf(QString::fromLocal8Bit(argv[i])))
            palette.push_back(LabOf(c));
        double total = 0;
        quint64 n = 0;
        for (const auto &[lab, count] : pixels) {
            double best = std::numeric_limits<double>::infinity();
            // Plain search over every palette colour for the smallest CIEDE2000 distance.
            for (const colour::Lab &p : palette)
                best = std::min(best, colour::DeltaE2000(lab, p));
            total += best * double(count);
            n += count;
        }
        // n is zero only for a picture with no pixels, which then prints 0.
        std::printf("%zu %.4f\n", palette.size(), n ? total / double(n) : 0.0);
    }
    return 0;
}
