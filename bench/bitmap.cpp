// imgpicker-bitmap ours|qt|same FILE: decodes FILE once, with the program's own bitmap
// decoder (exactly as "Grafik laden" loads it) or with Qt's bitmap reader, for timing
// one against the other. "same" decodes with both and says whether every pixel agrees.
#include "picture/load/pictureloader.h"
#include "platform/error.h"

#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <cstring>

namespace {

QImage DecodeWithQt(const QString &path)
{
    QImageReader reader(path, "bmp");
    reader.setAllocationLimit(0);
    return reader.read();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: imgpicker-bitmap ours|qt|same FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    const bool ours = std::strcmp(argv[1], "ours") == 0;
    const bool same = std::strcmp(argv[1], "same") == 0;
    QImage image;
    if (ours || same) {
        try {
            image = LoadPictureFile(path);
        } catch (const EImgError &error) {
            std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
            return 1;
        }
    }
    if (!ours) {
        const QImage qt = DecodeWithQt(path);
        if (qt.isNull()) {
            std::fprintf(stderr, "Qt cannot read %s\n", argv[2]);
            return 1;
        }
        if (same) {
            const bool equal = image.convertToFormat(QImage::Format_RGB32) ==
                               qt.convertToFormat(QImage::Format_RGB32);
            std::printf("%s\n", equal ? "same pixels" : "pixels differ");
            return equal ? 0 : 1;
        }
    }
    return 0;
}
