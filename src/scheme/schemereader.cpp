#include "scheme/schemereader.h"

#include "platform/error.h"
#include "platform/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A scheme is a few hundred bytes; anything far larger is some other file.
constexpr qint64 MaxSchemeFileSize = qint64(1) << 20;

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

// Opens the file for reading, refusing what cannot be a scheme before reading a byte:
// a folder, a pipe that might never end, a file of megabytes.
void OpenSchemeFile(QFile &file, const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        ThrowCannotOpen(path, QStringLiteral("Die Datei wurde nicht gefunden"));
    if (info.isDir())
        ThrowCannotOpen(path, QStringLiteral("Der Pfad ist ein Ordner"));
    if (!info.isFile())
        ThrowCannotOpen(path, QStringLiteral("Der Pfad ist keine gewöhnliche Datei"));
    if (info.size() > MaxSchemeFileSize)
        ThrowNoScheme(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::PermissionsError)
            ThrowCannotOpen(path, QStringLiteral("Zugriff verweigert"));
        ThrowCannotOpen(path, file.errorString());
    }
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
    {
        QFile file(path);
        OpenSchemeFile(file, path);
    }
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

OpenedScheme ReadGimpPaletteScheme(const QString &path)
{
    QFile file(path);
    OpenSchemeFile(file, path);
    QByteArray content = file.readAll();
    // Some editors put a byte order mark before the header.
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    const QList<QByteArray> lines = content.split('\n');
    if (lines.first().trimmed() != "GIMP Palette")
        ThrowNoScheme(path);

    static const QRegularExpression colourLine(
        QStringLiteral("^(\\d{1,3})\\s+(\\d{1,3})\\s+(\\d{1,3})(\\s.*)?$"));
    OpenedScheme scheme;
    int filled = 0;
    for (qsizetype i = 1; i < lines.size() && filled < 16; ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1String("Name:")) || line.startsWith(QLatin1String("Columns:")))
            continue;
        const QRegularExpressionMatch m = colourLine.match(line);
        const int r = m.captured(1).toInt();
        const int g = m.captured(2).toInt();
        const int b = m.captured(3).toInt();
        if (!m.hasMatch() || r > 255 || g > 255 || b > 255) {
            scheme.skipped.append(int(i + 1)); // as a person counts lines
            continue;
        }
        scheme.colours[filled++] = RGBToColor(r, g, b);
    }
    return scheme;
}
