#include "picture/decode/bitmapreader.h"

#include "picture/decode/bmp/bmpdecoder.h"
#include "picture/load/pictureloader.h"

QImage ReadBitmap(QIODevice *device)
{
    return DecodeBitmap(device, kPictureMemoryLimit);
}
