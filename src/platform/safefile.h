#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class HeldFolder;

// How much a file is trusted before it is read.
enum class FileGuard {
    // Any regular file the path leads to, through symbolic links too (pictures).
    None,
    // In a folder where others can create or rename names, only a regular file of
    // ours with no other name and never through a link: what is read there may be
    // written back, and a planted link or hard link must not send it elsewhere.
    SharedFolders,
};

// A file opened for reading, or why not. A path with nothing at it is "missing",
// which is no error for a file that is about to be created.
struct FileForReading {
    int descriptor = -1; // owned by the caller
    bool missing = false;
    int error = 0;  // errno of the refusal when it came from the system
    QString reason; // German, empty when opened or missing
};

// Opens without waiting: a FIFO, a device or a folder is refused at once with a
// reason instead of blocking in open() or handing back something that is no file.
FileForReading OpenForReading(const QString &path, FileGuard guard);

// Reads a whole file opened by OpenForReading and closes it. Returns false (with
// the reason) when a read fails.
bool ReadAndClose(int descriptor, QByteArray *content, QString *reason);

// Replaces the file's whole content, complete or not at all: the new content goes
// into a temporary file beside it that is renamed over the old one. Where the
// folder cannot be written but the file can, the file is rewritten in place after
// its space has been reserved; so is a file with a second name (hard link) or with
// extended attributes or an access list, which a new file would not keep. A file
// without any write permission bit is refused as read-only, also for root. A symbolic
// link is followed in a folder only we can change and refused in a shared one, as are
// files of other users there. Keeps the old file's permissions. Returns an empty string on success,
// else the reason in German for the error box.
QString ReplaceFileContents(const QString &path, const QByteArray &content);

// The same for content made of pieces written one after the other, so a large file
// with a few changed lines need not be joined in memory first.
using FilePieces = QList<QByteArrayView>;
QString ReplaceFileContents(const QString &path, const FilePieces &content);

// Both for the file name in a folder held open: the file is read or made in that very
// folder whatever becomes of the folder's name meanwhile. A symbolic link there is never
// followed and a file of another user never used, so nothing leads out of the folder;
// otherwise the rules above hold. A folder that could not be opened gives its reason.
FileForReading OpenForReading(const HeldFolder &folder, const QString &name);
QString ReplaceFileContents(const HeldFolder &folder, const QString &name,
                            const FilePieces &content);

// True when users other than us can create, remove or rename names in the folder.
bool IsSharedFolder(unsigned ownerId, unsigned mode);
