#include "platform/tcolor.h"

#include <QApplication>
#include <QPalette>

namespace {

QPalette::ColorRole RoleOfSystemColor(int index)
{
    switch (index) {
    case 5: // window background
        return QPalette::Base;
    case 8: // window text
        return QPalette::Text;
    case 12: // application workspace, the area behind a picture
        return QPalette::Mid;
    case 13: // highlight
        return QPalette::Highlight;
    case 15: // button face, the colour of the main window
        return QPalette::Button;
    default:
        return QPalette::Window;
    }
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
