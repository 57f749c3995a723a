#pragma once

#include "picture/load/picturepreview.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

#include <sys/types.h>

struct PictureLoadControl;

// The window's way to decode pictures: every file and every pasted picture is decoded in
// a decoder process of its own (see DecoderProcess), never in the window's process. The
// window opens the file itself and hands over only the open descriptor. Same texts and
// exceptions as LoadPictureFile and DecodePictureBytes, plus the messages for a decoder
// that crashes, hangs or runs out of memory.
//
// A picture that the decoder fills from the top is handed to `firstRows` (on the calling
// thread) as soon as its memory exists; control->finalRows then counts the rows of it that
// are final, and the picture returned at the end holds the same pixels.
QImage LoadPictureIsolated(const QString &path, PictureLoadControl *control = nullptr,
                           std::function<void(QImage)> firstRows = {});

// Bytes that did not come from a file, e.g. the clipboard; `name` stands for the file name
// in messages.
QImage DecodePictureBytesIsolated(const QByteArray &bytes, const QString &name,
                                  PictureLoadControl *control = nullptr);

// MakePicturePreview, with the decode in a decoder process. Throws EPictureLoadCancelled,
// after killing the decoder, once control says the preview is no longer wanted.
PicturePreview MakePicturePreviewIsolated(const QString &path, QSize box,
                                          PictureLoadControl *control = nullptr);

// Starts a decoder ahead of need, so the next picture does not wait for one to start.
void PrepareDecoder();

// How long a decoder may use no processor time at all before it counts as hanging.
void SetDecoderIdleTimeout(int milliseconds);

// The decoders working on a picture right now.
QList<pid_t> BusyDecoders();
