/*
 * Writes the scheme as CSS custom properties on :root, one "--farbe-<slot>" per entry with its hex
 * value in lower case; the scheme name is ignored.
 */
#include "board/colourtext.h"
#include "scheme/schemeexporter.h"

QByteArray CssExporter::Render(const SchemeEntries &entries, const QString &) const
{
    QByteArray text = ":root {\n";
    for (const SchemeEntry &entry : entries) {
        text += QStringLiteral("  --farbe-%1: %2;\n")
                    .arg(entry.slot)
                    .arg(ColourHexText(entry.colour).toLower())
                    .toUtf8();
    }
    return text + "}\n";
}
