// Reading and writing 50 MB INI files of awkward shapes with TIniFile, against
// copying the same file the safe way (read it, write a new file, sync, rename) and
// against a plain copy. usage: imgpicker-inibench [RUNS] [FOLDER]
// Target: TIniFile's read and write each within about twice the safe copy.
#include "platform/inifile.h"
#include "platform/safefile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qsizetype kSize = 50 * 1000 * 1000;

// Puts the head first, then as many whole units as still leave room for the tail within kSize,
// then the tail. For example, an 11-byte head and 5-byte units with no tail give 11 + 5 ×
// 9,999,997 = 49,999,996 bytes, because one more unit would reach 50,000,001.
QByteArray Repeated(const QByteArray &head, const QByteArray &unit, const QByteArray &tail)
{
    QByteArray text = head;
    text.reserve(kSize + tail.size());
    while (text.size() + unit.size() + tail.size() <= kSize)
        text += unit;
    return text + tail;
}

// Each numbered section holds a single key. The loop stops once the text is within 64 bytes of
// kSize, and the Data section with the TNO key that the read run asks for comes last, after every
// numbered section.
QByteArray ManySections()
{
    QByteArray text;
    text.reserve(kSize + 64);
    for (int i = 0; text.size() < kSize - 64; ++i)
        text += "[S" + QByteArray::number(i) + "]\r\nk=v\r\n";
    return text + "[Data]\r\nTNO=/opt/t\r\n";
}

// Keys are the counter written in base 36, so no two keys are equal. There is no Data section, so
// the read run's lookups find nothing here.
QByteArray ManyDistinctKeys()
{
    QByteArray text = "[Palette]\r\n";
    text.reserve(kSize + 64);
    for (int i = 0; text.size() < kSize - 64; ++i)
        text += QByteArray::number(i, 36) + "=0\r\n";
    return text;
}

// Runs the work the given number of times and returns the median in milliseconds. With an even
// count it takes the upper middle value, so 4 runs give index 2. The caller passes at least 1 run,
// so the list is never empty.
double Millis(const std::function<void()> &work, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Stops the whole program if the file cannot be opened or fewer bytes are written than given. A
// fixture is therefore never timed half-written.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A count that does not parse becomes 0 through atoi and is raised to 1. Without an argument
    // there are 5 runs.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // FOLDER puts the test files under a chosen directory, so the disk being measured can be
    // picked.
    QTemporaryDir dir(argc > 2
                          ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/inibench-XXXXXX")
                          : QString());
    if (!dir.isValid())
        qFatal("no temporary folder");

    const struct {
        const char *name;
        QByteArray text;
    } shapes[] = {
        {"10 M keys of 5 bytes", Repeated("[Palette]\r\n", "k=1\r\n", {})},
        {"6 M distinct keys", ManyDistinctKeys()},
        {"25 M blank lines", Repeated("[Palette]\r\nFarbe1=1\r\n", "\r\n", "[Data]\r\n")},
        {"25 M lone CR lines", Repeated("[Palette]\r", "\r\r", "[Data]\r")},
        {"3 M sections", ManySections()},
        {"one 50 MB value", Repeated("[Data]\r\nTNO=", "a", "\r\n[Palette]\r\n")},
        {"UTF-16 LE, 5 M keys",
         [] {
             // The ASCII text is cut to 25 MB and widened to 16-bit code units behind an FF FE
             // byte order mark, so the file is again about 50 MB.
             const QByteArray ascii = Repeated("[Palette]\r\n", "k=1\r\n", {}).left(kSize / 2);
             QString text = QString::fromLatin1(ascii);
             QByteArray bytes = "\xFF\xFE";
             bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
             return bytes;
         }()},
    };

    std::printf("%-22s %10s %10s %10s %10s %8s %8s\n", "shape", "cp ms", "copy ms", "read ms",
                "write ms", "read/cp", "write/cp");
    for (const auto &shape : shapes) {
        // The same two paths serve every shape, and each Write replaces the previous shape's
        // source.
        const QString source = dir.filePath(QStringLiteral("source.ini"));
        const QString target = dir.filePath(QStringLiteral("target.ini"));
        Write(source, shape.text);

        const double plain = Millis(
            [&] {
                // QFile::copy refuses to overwrite an existing file, so the target is removed
                // first.
                QFile::remove(target);
                QFile::copy(source, target);
            },
            runs);
        const double safe = Millis(
            [&] {
                QFile file(source);
                file.open(QIODevice::ReadOnly);
                // An empty string from ReplaceFileContents means success. This run also leaves the
                // shape in the target, which the read run then parses.
                if (!ReplaceFileContents(target, file.readAll()).isEmpty())
                    qFatal("copy failed");
            },
            runs);
        const double read = Millis(
            [&] {
                const TIniFile ini(target);
                ini.ReadString(QStringLiteral("Data"), QStringLiteral("TNO"), {});
                ini.ReadString(QStringLiteral("Data"), QStringLiteral("OPfad"), {});
                ini.ReadString(QStringLiteral("Data"), QStringLiteral("SPfad"), {});
            },
            runs);
        const double write = Millis(
            [&] {
                // Each run restores the fixture first, so every run adds the same 32 Palette keys
                // to the same text before UpdateFile writes it out.
                Write(target, shape.text);
                TIniFile ini(target);
                for (int n = 1; n <= 16; ++n) {
                    ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("Farbe%1").arg(n),
                                     n);
                    ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("FarbeGes%1").arg(n),
                                     1);
                }
                ini.UpdateFile();
            },
            runs);
        // Rewriting the fixture is part of each write run; take it off again.
        const double rewrite = Millis([&] { Write(target, shape.text); }, runs);
        // Both ratios are taken against the safe copy, which is the measure the target of about
        // twice refers to.
        std::printf("%-22s %10.1f %10.1f %10.1f %10.1f %8.2f %8.2f\n", shape.name, plain, safe,
                    read, write - rewrite, read / safe, (write - rewrite) / safe);
        // Flushing shows each shape's row as soon as it is measured, even when the output is
        // piped.
        std::fflush(stdout);
    }
    return 0;
}
