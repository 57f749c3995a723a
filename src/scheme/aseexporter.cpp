/*
 * Writes the scheme as a binary swatch file in big-endian order: the "ASEF" signature, two 16-bit
 * header numbers and the entry count, then one colour block per entry. Each block carries a UTF-16
 * name "Farbe <slot>", the "RGB " model, three channel floats and NormalColour; the scheme name is
 * not used.
 */
#include "scheme/schemeexporter.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr quint16 ColourEntry = 0x0001;
constexpr quint16 NormalColour = 2; // neither global nor spot

} // namespace

QByteArray AseExporter::Render(const SchemeEntries &entries, const QString &) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    // Without single precision QDataStream writes each float as 8 bytes, and the blocks would no
    // longer match their declared length.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);

    out.writeRawData("ASEF", 4);
    out << quint16(1) << quint16(0) << quint32(entries.size());
    for (const SchemeEntry &entry : entries) {
        // The name's length counts UTF-16 units with the closing zero.
        const QString name = QStringLiteral("Farbe %1").arg(entry.slot);
        const quint16 units = quint16(name.size() + 1);
        // The length counts everything after the length field: 2 for units, 2 per name unit, 4 for
        // "RGB ", 12 for three floats, 2 for the colour type; e.g. slot 3 gives "Farbe 3", units
        // 8, length 36.
        const quint32 length = 2 + 2 * units + 4 + 3 * 4 + 2;
        out << ColourEntry << length << units;
        for (const QChar c : name)
            out << quint16(c.unicode());
        out << quint16(0);
        out.writeRawData("RGB ", 4);
        // Each channel byte becomes a fraction from 0 to 1; e.g. 255 gives 1.0 and 51 gives 0.2.
        out << float(GetRValue(entry.colour) / 255.0) << float(GetGValue(entry.colour) / 255.0)
            << float(GetBValue(entry.colour) / 255.0);
        out << NormalColour;
    }
    return bytes;
}
