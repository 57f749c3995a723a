/*
 * Owns one folder descriptor. The move constructor and move assignment hand it over and leave -1
 * behind, so only one object ever closes it. Missing keeps the path and the errno of a failed open
 * without a descriptor.
 */
#include "platform/heldfolder.h"

#include <QDir>

#include <unistd.h>
#include <utility>

HeldFolder::HeldFolder(int descriptor, const QString &path) : descriptor_(descriptor), path_(path)
{}

HeldFolder HeldFolder::Missing(const QString &path, int error)
{
    HeldFolder folder;
    folder.path_ = path;
    folder.error_ = error;
    return folder;
}

HeldFolder::HeldFolder(HeldFolder &&other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)),
      error_(other.error_)
{}

HeldFolder &HeldFolder::operator=(HeldFolder &&other) noexcept
{
    // Without this check, self-assignment would close the descriptor and then keep its number.
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
        error_ = other.error_;
    }
    return *this;
}

HeldFolder::~HeldFolder()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

QString HeldFolder::FilePath(const QString &name) const
{
    return QDir(path_).filePath(name);
}
