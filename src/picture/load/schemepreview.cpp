// The picture-open dialog's pane draws a scheme file as its swatches. The window draws these
// itself, so this stays apart from the picture previews, which only the decoders make.
#include "picture/load/picturepreview.h"

#include <QPainter>

#include <algorithm>

PicturePreview MakeSchemePreview(const SchemeSwatches &swatches, QSize box)
{
    constexpr int kGap = 4;
    const int side = std::min(box.width(), box.height());
    const int square = (side - 3 * kGap) / 4;
    PicturePreview preview;
    preview.picture = QImage(QSize(side, side), QImage::Format_ARGB32_Premultiplied);
    preview.picture.fill(Qt::transparent);
    QPainter painter(&preview.picture);
    int colours = 0;
    for (int n = 0; n < 16; ++n) {
        const QRect place(n % 4 * (square + kGap), n / 4 * (square + kGap), square, square);
        if (swatches[n]) {
            painter.fillRect(place, QColor(*swatches[n]));
            ++colours;
        } else {
            painter.setPen(QColor(160, 160, 160));
            painter.drawRect(place.adjusted(0, 0, -1, -1));
        }
    }
    preview.caption = colours == 1 ? QStringLiteral("Farbschema mit 1 Farbe")
                                   : QStringLiteral("Farbschema mit %1 Farben").arg(colours);
    return preview;
}
