#pragma once

#include <QByteArray>
#include <QString>

// What a file holds, told from its first bytes rather than its name.
enum class PictureKind { Unknown, Jpeg, Bitmap, Png, Gif, WebP, Tiff, Svg, Wmf };

PictureKind SniffPictureKind(const QByteArray &bytes);

// The format name Qt's image reader knows the kind by; empty for kinds we decode ourselves.
QByteArray QtReaderFormat(PictureKind kind, const QByteArray &bytes);

// The kind's name as the user sees it in messages, e.g. "PNG".
QString PictureKindName(PictureKind kind);

// The open dialog's filter: every type we open first, then one entry per family.
QString PictureOpenFilter();
