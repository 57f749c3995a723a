/*
 * Writes the filled slots as an OpenDocument colour table. The table is one office:color-table
 * element holding one empty draw:color element per slot, each named after its slot number and
 * given its colour as hex text.
 */
#include "board/colourtext.h"
#include "scheme/schemeexporter.h"

#include <QXmlStreamWriter>

namespace {

const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString draw = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");

} // namespace

// The scheme name is ignored; every entry is named only by its slot number.
QByteArray SocExporter::Render(const SchemeEntries &entries, const QString &) const
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    // Auto-formatting puts each element on a line of its own.
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // The namespaces are declared before the root element, so their prefixes are bound on
    // color-table itself.
    xml.writeNamespace(office, QStringLiteral("office"));
    xml.writeNamespace(draw, QStringLiteral("draw"));
    xml.writeStartElement(office, QStringLiteral("color-table"));
    for (const SchemeEntry &entry : entries) {
        xml.writeEmptyElement(draw, QStringLiteral("color"));
        xml.writeAttribute(draw, QStringLiteral("name"),
                           QStringLiteral("Farbe %1").arg(entry.slot));
        // The hex text is lower-cased before it is written.
        xml.writeAttribute(draw, QStringLiteral("color"), ColourHexText(entry.colour).toLower());
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}
