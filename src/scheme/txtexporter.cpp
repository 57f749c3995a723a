/*
 * Renders a scheme as plain text, one hex colour per line, each line ending in a newline.
 */
#include "board/colourtext.h"
#include "scheme/schemeexporter.h"

QByteArray TxtExporter::Render(const SchemeEntries &entries, const QString &) const
{
    QByteArray text;
    for (const SchemeEntry &entry : entries)
        text += ColourHexText(entry.colour).toLatin1() + '\n';
    return text;
}
