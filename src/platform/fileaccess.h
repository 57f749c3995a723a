#pragma once

// The pieces the file layer's reading and replacing share. Only the file layer's own
// files (safefile.cpp, filereplace.cpp) use them; everyone else goes through safefile.h.

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fileaccess {

constexpr int kMaxLinkHops = 8;

QString SystemReason(int error);

// Empty for a regular file, else what the path is instead.
QString KindReason(mode_t mode);

extern const QString kLinkInSharedFolder;

// Empty when a file found in a shared folder may be used.
QString SharedFolderReason(const struct stat &info);

extern const QString kSymbolicLink;

// Empty when what is found at a name in a held folder may be used: nothing there may lead
// out of the folder or belong to someone else.
QString HeldFolderReason(const struct stat &info);

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The folder a path names its file in, opened once so that every later step works
// on that very folder even if its name is changed meanwhile.
struct Folder {
    QString path;
    QByteArray name;
    Descriptor fd;
    bool shared = false;
    int error = 0;
};

void OpenFolderOf(const QString &path, Folder *folder);

QString LinkTarget(const Folder &folder);

} // namespace fileaccess
