/*
 * Reads a bitmap by passing the device to DecodeBitmap with the program's per-picture memory
 * limit.
 */
#include "picture/decode/bitmapreader.h"

#include "picture/decode/bmp/bmpdecoder.h"
#include "picture/decode/memorylimit.h"

QImage ReadBitmap(QIODevice *device)
{
    return DecodeBitmap(device, kPictureMemoryLimit);
}
