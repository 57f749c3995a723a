#include "platform/tcolor.h"

#include <QApplication>
#include <QPalette>

namespace {

// The two system colours the program uses: the button face, which is also the window's
// colour, and the workspace behind a picture.
QPalette::ColorRole RoleOfSystemColor(int index)
{
    return index == 12 ? QPalette::Mid : QPalette::Button;
}

} // namespace

TColor ColorToRGB(TColor color)
{
    if ((static_cast<std::uint32_t>(color) >> 24) != 0xFF)
        return color;
    const QColor resolved = QApplication::palette().color(RoleOfSystemColor(color & 0xFF));
    return RGBToColor(resolved.red(), resolved.green(), resolved.blue());
}

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQRgb(QRgb rgb)
{
    return RGBToColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}
