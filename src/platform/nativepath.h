#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

// File names are bytes, and not every name is UTF-8. A byte that is no part of valid
// UTF-8 is carried in a QString as the lone surrogate U+DC00 + byte, which no UTF-8
// text can give, so that such a name still opens by its own bytes.
QString PathFromNative(QByteArrayView bytes);
QByteArray NativePath(const QString &path);

// The local path of a dropped file's URL, by its bytes.
QString LocalPathOfUrl(const QUrl &url);

// Text for the user: each carried byte shown as the Latin-1 character it would be in
// the older 8-bit file names, the likeliest reading.
QString DisplayedText(const QString &text);
