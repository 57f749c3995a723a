#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <array>
#include <optional>

// What the picture-open dialog's pane shows for one file.
struct PicturePreview {
    QImage picture;  // fitted into the box, never enlarged; null when the file cannot be read
    QSize fullSize;  // the picture's own size in pixels
    QString error;   // the text "Grafik laden" would show in its error box instead
    QString caption; // shown instead of the size when set
};

// A scheme file's colours in slot order; an empty slot has none.
using SchemeSwatches = std::array<std::optional<QRgb>, 16>;

// The slots as a 4 × 4 grid of squares filling the box, empty ones as a thin outline,
// captioned with the number of colours.
PicturePreview MakeSchemePreview(const SchemeSwatches &swatches, QSize box);

// Reads a file as "Grafik laden" does, but a JPEG is decoded only as large as the box
// needs (down to an eighth), so even a big photo is quick. Safe to call off the UI thread.
PicturePreview MakePicturePreview(const QString &path, QSize box);

// Same, for a file already opened as `descriptor`, which this takes over and closes;
// `path` names it in messages and says whether it is read as a bitmap.
PicturePreview MakePicturePreviewOf(int descriptor, const QString &path, QSize box);

// "6000 × 4000"
inline QString PictureSizeText(QSize size)
{
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}
