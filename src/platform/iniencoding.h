#pragma once

#include <QByteArray>
#include <QByteArrayView>

// INI files written by other programs may be UTF-16 (with a byte-order mark); their lines
// are read as UTF-8 and written back in the encoding they came in.

// UTF-16 as UTF-8 for the line grammar, losslessly: a surrogate without its partner gets the
// three bytes its code would have, so writing back gives the same unit. A byte-order mark
// after the first is text and stays.
QByteArray Utf16AsUtf8(QByteArrayView bytes, bool little);

// The reverse of Utf16AsUtf8. Only that and the program's own UTF-8 reach it, so a byte that
// starts no sequence can only be damage; it becomes U+FFFD.
QByteArray Utf8AsUtf16(QByteArrayView text, bool little);
