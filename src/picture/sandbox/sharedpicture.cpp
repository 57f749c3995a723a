#include "picture/sandbox/sharedpicture.h"

#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Memory {
    uchar *address;
    size_t length;
    int descriptor;
};

std::mutex registryMutex;
std::vector<Memory *> registry;

void Release(void *info)
{
    auto *memory = static_cast<Memory *>(info);
    {
        const std::lock_guard lock(registryMutex);
        std::erase(registry, memory);
    }
    ::munmap(memory->address, memory->length);
    ::close(memory->descriptor);
    delete memory;
}

} // namespace

QImage SharedPicture::Create(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0 || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats)
        return {};
    // Rows start on four-byte boundaries, as in every QImage the program makes.
    const qint64 bitsPerLine = qint64(QImage::toPixelFormat(format).bitsPerPixel()) * width;
    const qint64 bytesPerLine = (bitsPerLine + 31) / 32 * 4;
    const qint64 length = bytesPerLine * height;
    const int descriptor = ::memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor < 0)
        return {};
    void *mapped = MAP_FAILED;
    if (::ftruncate(descriptor, length) == 0)
        mapped = ::mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                        descriptor, 0);
    if (mapped == MAP_FAILED) {
        ::close(descriptor);
        return {};
    }
    auto *memory = new Memory{static_cast<uchar *>(mapped), size_t(length), descriptor};
    {
        const std::lock_guard lock(registryMutex);
        registry.push_back(memory);
    }
    return QImage(memory->address, width, height, qsizetype(bytesPerLine), format, Release, memory);
}

int SharedPicture::DescriptorOf(const QImage &picture)
{
    const std::lock_guard lock(registryMutex);
    for (const Memory *memory : registry) {
        if (memory->address == picture.constBits() &&
            size_t(picture.sizeInBytes()) <= memory->length)
            return ::fcntl(memory->descriptor, F_DUPFD_CLOEXEC, 0);
    }
    return -1;
}
