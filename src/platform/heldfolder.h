#pragma once

#include <QString>

// A folder opened once and kept open, so that files are read and made in that very folder
// whatever becomes of its name, or of the folders above it, meanwhile. Where there was no
// folder to open (nothing at the path, or a file), it keeps why, so that whoever uses it
// can name the reason.
class HeldFolder {
public:
    HeldFolder() = default;
    // Takes over the descriptor.
    HeldFolder(int descriptor, const QString &path);
    static HeldFolder Missing(const QString &path, int error);
    HeldFolder(HeldFolder &&other) noexcept;
    HeldFolder &operator=(HeldFolder &&other) noexcept;
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;
    ~HeldFolder();

    bool IsOpen() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }
    // The errno of the failed open when the folder is not open.
    int Error() const { return error_; }
    const QString &Path() const { return path_; }
    QString FilePath(const QString &name) const;

private:
    int descriptor_ = -1;
    QString path_;
    int error_ = 0;
};
