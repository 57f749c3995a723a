#include "scheme/schemereader.h"

#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/initext.h"
#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A scheme is a few hundred bytes, but other programs keep more in the same file;
// past this a file is surely no scheme, and reading it would only take time.
constexpr qint64 MaxSchemeFileSize = qint64(16) << 20;

// Outside 0 ... 0xFFFFFF, so a missing or unreadable value is never taken for a colour.
constexpr qint32 NoColour = -1;

// A key's value can never hold a line break, so this marks a key that is not there.
const QString Missing = QStringLiteral("\n");

[[noreturn]] void ThrowCannotOpen(const QString &path, const QString &reason)
{
    throw CannotOpenError(path, reason);
}

[[noreturn]] void ThrowNoScheme(const QString &path)
{
    throw EImgError(QStringLiteral("Datei %1 enthält kein Farbschema").arg(path));
}

// Reads the whole file, refusing what cannot be a scheme before reading a byte: a
// folder, a pipe that might never end, a file of many megabytes. The name is opened by
// its bytes, so a name that is no UTF-8 opens too.
QByteArray ReadSchemeFile(const QString &path)
{
    const FileForReading file = OpenForReading(path, FileGuard::None);
    if (file.descriptor < 0)
        ThrowCannotOpen(path, file.reason);
    struct stat info {};
    if (::fstat(file.descriptor, &info) == 0 && info.st_size > MaxSchemeFileSize) {
        ::close(file.descriptor);
        ThrowCannotOpen(path, QStringLiteral("Ein Farbschema wird nur aus Dateien bis %1 MB "
                                             "gelesen")
                                  .arg(MaxSchemeFileSize >> 20));
    }
    QByteArray content;
    QString reason;
    if (!ReadAndClose(file.descriptor, &content, &reason))
        ThrowCannotOpen(path, reason);
    return content;
}

bool IsColour(qint64 value)
{
    return value >= 0 && value <= 0xFFFFFF;
}

} // namespace

SchemeFileKind SchemeFileKindOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("tno"), Qt::CaseInsensitive) == 0)
        return SchemeFileKind::Palette;
    if (suffix.compare(QLatin1String("gpl"), Qt::CaseInsensitive) == 0)
        return SchemeFileKind::GimpPalette;
    return SchemeFileKind::None;
}

OpenedScheme ReadPaletteScheme(const QString &path)
{
    ReadSchemeFile(path);
    const TIniFile ini(path);
    const QString section = QStringLiteral("Palette");
    OpenedScheme scheme;
    bool anyKey = false;
    for (int n = 1; n <= 16; ++n) {
        const QString colourText =
            ini.ReadString(section, QStringLiteral("Farbe%1").arg(n), Missing);
        const QString flagText =
            ini.ReadString(section, QStringLiteral("FarbeGes%1").arg(n), Missing);
        anyKey = anyKey || colourText != Missing || flagText != Missing;
        if (ProfileInteger(flagText, 0) != 1)
            continue;
        const qint32 colour = ProfileInteger(colourText, NoColour);
        if (IsColour(colour))
            scheme.colours[n - 1] = colour;
        else
            scheme.skipped.append(n);
    }
    if (!anyKey)
        ThrowNoScheme(path);
    return scheme;
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Up to three decimal digits at text[*at], then at least one blank or the end.
// Returns -1 when there are none or more than three.
int ColourNumber(QByteArrayView text, qsizetype *at, bool last)
{
    qsizetype i = *at;
    int value = 0;
    while (i < text.size() && i - *at < 4 && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + (text[i++] - '0');
    const qsizetype digits = i - *at;
    if (digits == 0 || digits > 3)
        return -1;
    if (i < text.size() && !IsBlank(text[i]))
        return -1;
    if (!last && i == text.size())
        return -1;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    *at = i;
    return value;
}

// "R G B" and, after a blank, anything (the colour's name); blanks trimmed.
std::optional<TColor> ColourLine(QByteArrayView line)
{
    qsizetype at = 0;
    const int r = ColourNumber(line, &at, false);
    const int g = r < 0 ? -1 : ColourNumber(line, &at, false);
    const int b = g < 0 ? -1 : ColourNumber(line, &at, true);
    if (b < 0 || r > 255 || g > 255 || b > 255)
        return std::nullopt;
    return RGBToColor(r, g, b);
}

QByteArrayView Trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The text of a palette as UTF-8 or 8-bit bytes, as the INI layer reads its files:
// a UTF-8 byte-order mark dropped, UTF-16 with its mark decoded.
QByteArray PaletteText(QByteArray content)
{
    if (content.startsWith("\xEF\xBB\xBF"))
        return content.sliced(3);
    const bool little = content.startsWith("\xFF\xFE");
    if (little || content.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return QString(decoder(QByteArrayView(content).sliced(2))).toUtf8();
    }
    return content;
}

} // namespace

OpenedScheme ReadGimpPaletteScheme(const QString &path)
{
    const QByteArray content = PaletteText(ReadSchemeFile(path));
    const QByteArrayView text(content);
    // LF, CR LF and a lone CR each end a line, as in the INI files.
    IniLine line = LineAt(text, 0);
    if (Trimmed(text.sliced(line.begin, line.textEnd - line.begin)) != "GIMP Palette")
        ThrowNoScheme(path);

    OpenedScheme scheme;
    int filled = 0;
    for (int number = 2; line.end < text.size() && filled < 16; ++number) {
        line = LineAt(text, line.end);
        const QByteArrayView trimmed = Trimmed(text.sliced(line.begin, line.textEnd - line.begin));
        if (trimmed.isEmpty() || trimmed.startsWith('#') || trimmed.startsWith("Name:") ||
            trimmed.startsWith("Columns:"))
            continue;
        if (const std::optional<TColor> colour = ColourLine(trimmed))
            scheme.colours[filled++] = *colour;
        else
            scheme.skipped.append(number); // as a person counts lines
    }
    return scheme;
}
