/*
 * Reads a bitmap by passing the device to DecodeBitmap with the program's per-picture memory
 * limit.
 */
#include "picture/bitmapreader.h"

#include "picture/bmpdecoder.h"
#include "picture/pictureloader.h"

QImage ReadBitmap(QIODevice *device)
{
    return DecodeBitmap(device, kPictureMemoryLimit);
}
