#include "scheme/schemeexporter.h"

QByteArray GplExporter::Render(const SchemeEntries &entries, const QString &schemeName) const
{
    // A name line must stay one line, or the rest would be read as colours.
    QString name = schemeName;
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QByteArray text = "GIMP Palette\nName: " + name.toUtf8() + "\nColumns: 4\n#\n";
    for (const SchemeEntry &entry : entries) {
        // Three right-aligned columns, as the palette editors write them themselves.
        text += QStringLiteral("%1 %2 %3\tFarbe %4\n")
                    .arg(GetRValue(entry.colour), 3)
                    .arg(GetGValue(entry.colour), 3)
                    .arg(GetBValue(entry.colour), 3)
                    .arg(entry.slot)
                    .toUtf8();
    }
    return text;
}
