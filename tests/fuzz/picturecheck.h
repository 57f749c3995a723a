#pragma once

#include "picture/pictureloader.h"
#include "platform/error.h"

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <cstdlib>

// What the picture fuzz targets share: quiet Qt, and the promise every decode keeps.

inline void IgnoreQtMessage(QtMsgType, const QMessageLogContext &, const QString &)
{}

// Qt warns about every broken file it reads; that would flood the log and slow each run.
inline void SilenceQt()
{
    qInstallMessageHandler(IgnoreQtMessage);
}

// A decode either fails with a text for the user or hands over a whole, usable picture.
inline void DecodeAndCheck(const QByteArray &bytes, bool isBitmap)
{
    try {
        const QImage image = DecodePictureBytes(bytes, isBitmap);
        if (image.isNull() || image.width() <= 0 || image.height() <= 0)
            std::abort();
        if (image.format() == QImage::Format_Indexed8 && image.colorCount() == 0)
            std::abort();
        // Touch the last pixel so a short pixel buffer shows up under ASan.
        volatile QRgb last = image.pixel(image.width() - 1, image.height() - 1);
        (void)last;
    } catch (const EImgError &error) {
        if (error.message().isEmpty())
            std::abort();
    }
}
