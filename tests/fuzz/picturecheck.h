#pragma once

#include "picture/load/pictureloader.h"
#include "platform/error.h"

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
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
template <typename Decode> inline void CheckDecode(Decode decode)
{
    try {
        const QImage image = decode();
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

inline void DecodeAndCheck(const QByteArray &bytes, bool isBitmap)
{
    CheckDecode([&] { return DecodePictureBytes(bytes, isBitmap); });
}

// One fuzz input: decoded and checked when the picture it claims fits the fuzzer's memory.
inline int FuzzPicture(const uint8_t *data, size_t size, bool isBitmap,
                       bool (*fitsBudget)(const QByteArray &))
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (fitsBudget(bytes))
        DecodeAndCheck(bytes, isBitmap);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SilenceQt();
    return 0;
}
