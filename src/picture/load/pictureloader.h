#pragma once

#include "picture/decode/memorylimit.h"
#include "picture/load/picturefile.h"
#include "platform/error.h"

#include <QByteArray>
#include <QImage>
#include <QString>

struct PictureLoadControl;

// Loads a picture as the "Grafik laden" command does. Returns the decoded image; throws
// EImgError with the exact text the user sees, or EPictureLoadCancelled when `control`
// asks it to stop. Files named *.bmp (any case) are read as bitmaps; everything else is
// told by its content, and what nothing recognises goes to the JPEG decoder.
QImage LoadPictureFile(const QString &path, PictureLoadControl *control = nullptr);

// Same, for a file already opened as `descriptor`, which this takes over and closes;
// `path` only names it in messages.
QImage LoadPictureDescriptor(int descriptor, const QString &path, bool isBitmap,
                             PictureLoadControl *control = nullptr);

// Same, for the bytes of an already-read file: isBitmap selects the bitmap route, and
// `fileName` is what messages call the file.
QImage DecodePictureBytes(const QByteArray &bytes, bool isBitmap,
                          const QString &fileName = QString(),
                          PictureLoadControl *control = nullptr);
