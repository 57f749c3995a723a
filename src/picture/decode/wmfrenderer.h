#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

struct PictureLoadControl;

// Draws a Windows metafile into an RGB32 bitmap at its natural size (96 pixels per inch)
// with libwmf. Throws EImgError naming `fileName`, EPictureLoadCancelled when cancelled.
QImage RenderWmf(const QByteArray &bytes, const QString &fileName,
                 PictureLoadControl *control = nullptr);
