// imgpicker-decode FILE OUT: loads FILE exactly as "Grafik laden" does (in a decoder process) and
// writes it as binary PNM (P5 for grey pictures, P6 otherwise). OUT "-" skips writing, for timing
// the decode alone. On failure the user's error text goes to stderr. With IMGPICKER_DECODE_REPORT
// naming a file, a decoder is started ahead of need as in the window, and the file receives the
// decode's wall time in microseconds and this process's peak resident memory in KiB: the window's
// share, without the decoder process.
#include "picture/sandbox/isolateddecode.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QThread>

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

// Long enough for a decoder to be up and waiting.
constexpr int kDecoderStartMs = 1500;

void WriteReport(const QString &path, qint64 micros)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    QByteArray peak;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').first();
    }
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(QByteArray::number(micros) + ' ' + peak + '\n');
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: imgpicker-decode FILE OUT|-\n");
        return 2;
    }
    // Loading runs as in the program, which has its application object: SVG text and
    // other font work need one. Without a display the tool still runs, off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString report = qEnvironmentVariable("IMGPICKER_DECODE_REPORT");
    if (!report.isEmpty()) {
        PrepareDecoder();
        QThread::msleep(kDecoderStartMs);
    }
    QElapsedTimer clock;
    clock.start();
    QImage image;
    try {
        image = LoadPictureIsolated(QString::fromLocal8Bit(argv[1]));
        if (!report.isEmpty()) {
            // The window reads every pixel when it paints, so the mapped picture counts.
            const uchar *bits = image.constBits();
            volatile uchar sum = 0;
            for (qsizetype i = 0; i < image.sizeInBytes(); i += 4096)
                sum = sum + bits[i];
            WriteReport(report, clock.nsecsElapsed() / 1000);
        }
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
