#pragma once

#include "platform/error.h"

#include <QString>

// What a picture file's name and a failed open say, for the window and the decoders alike.
// Kept apart from the loader so that the window, which never decodes, does not carry the
// decoders' libraries.

// A name ending in ".bmp", in any case: such a file is read as a bitmap whatever it holds.
bool IsBitmapPath(const QString &path);

// The error for a picture file that cannot be opened, as "Grafik laden" shows it; reason is
// the file layer's.
EImgError CannotOpenPictureError(const QString &path, QString reason);
