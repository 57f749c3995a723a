#pragma once

#include "picture/load/pictureloader.h"
#include "platform/error.h"

#include <QDebug>
#include <QImage>

#include <algorithm>
#include <cstdlib>

// The text "Grafik laden" would show for the file, or "(loaded)".
inline QString LoadMessage(const QString &path)
{
    try {
        LoadPictureFile(path);
    } catch (const EImgError &error) {
        return error.message();
    }
    return QStringLiteral("(loaded)");
}

// The picture, or a null one with the failure logged, so one bad row does not end the run.
inline QImage LoadOrNull(const QString &path)
{
    try {
        return LoadPictureFile(path);
    } catch (const EImgError &error) {
        qWarning() << error.message();
    }
    return {};
}

// The largest difference of any channel of any pixel, or -1 when either picture is
// missing or the sizes differ.
inline int LargestDifference(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            largest = std::max({largest, std::abs(qRed(p[col]) - qRed(q[col])),
                                std::abs(qGreen(p[col]) - qGreen(q[col])),
                                std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return largest;
}
