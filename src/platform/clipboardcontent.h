#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

class QMimeData;

// What Ctrl+V finds on the clipboard. Another program holds it, and each question to that
// program may wait for the platform's whole timeout when it does not answer; so the offered
// formats are asked for once, and only what is offered is fetched, at most one text and
// one picture.
struct ClipboardContent {
    bool offered = false;    // the clipboard named at least one format
    QString text;            // its plain text, when offered
    QByteArray pictureBytes; // a picture file's bytes (PNG, BMP, ...), when offered
    QImage picture;          // a picture put there by this program or handed over decoded

    bool HasPicture() const { return !pictureBytes.isEmpty() || !picture.isNull(); }
};

// Reads `data` as described above. `wantPicture` is asked after the text has been read:
// false leaves a picture on the clipboard unread.
ClipboardContent ReadClipboard(const QMimeData &data,
                               const std::function<bool(const QString &text)> &wantPicture);
