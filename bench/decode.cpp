// imgpicker-decode FILE OUT: loads FILE exactly as "Grafik laden" does (in a decoder process) and writes it as
// binary PNM (P5 for grey pictures, P6 otherwise). OUT "-" skips writing, for timing the
// decode alone. On failure the user's error text goes to stderr.
#include "picture/sandbox/isolateddecode.h"
#include "platform/error.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>

namespace {

bool IsGrey(const QImage &image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return true;
    if (image.format() != QImage::Format_Indexed8)
        return false;
    const QList<QRgb> table = image.colorTable();
    return std::all_of(table.begin(), table.end(),
                       [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); });
}

bool WritePnm(const QImage &source, const QString &path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const bool grey = IsGrey(source);
    const QImage image =
        grey && source.format() == QImage::Format_Indexed8
            ? source
            : source.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    out.write(QStringLiteral("P%1\n%2 %3\n255\n")
                  .arg(grey ? 5 : 6)
                  .arg(image.width())
                  .arg(image.height())
                  .toLatin1());
    const QList<QRgb> table = image.colorTable();
    QByteArray row(image.width() * (grey ? 1 : 3), Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        if (image.format() == QImage::Format_Indexed8) {
            for (int x = 0; x < image.width(); ++x)
                row[x] = char(qRed(table.value(line[x])));
        } else {
            std::copy(line, line + row.size(), row.data());
        }
        if (out.write(row) != row.size())
            return false;
    }
    return out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: imgpicker-decode FILE OUT|-\n");
        return 2;
    }
    QImage image;
    try {
        image = LoadPictureIsolated(QString::fromLocal8Bit(argv[1]));
    } catch (const EImgError &error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (out != QLatin1String("-") && !WritePnm(image, out)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
