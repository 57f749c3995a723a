#include "picture/sandbox/sharedpicture.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Pages are brought in a slice at a time, so that the decoder, writing from the top, soon
// finds them there, and the window is told about the picture before they all are.
constexpr size_t kPopulateSlice = size_t(4) << 20;

struct Memory {
    uchar *address;
    size_t length;
    int descriptor;
    std::thread populating;
};

// One by one, faulting the pages in costs more than the decode itself; brought in ahead of
// the decoder on a thread of their own, they cost it nothing.
void Populate(uchar *address, size_t length)
{
    for (size_t at = 0; at < length; at += kPopulateSlice) {
        if (::madvise(address + at, std::min(kPopulateSlice, length - at), MADV_POPULATE_WRITE) !=
            0)
            return; // the decoder's own writes fault them in instead
    }
}

std::mutex registryMutex;
std::vector<Memory *> registry;

void Release(void *info)
{
    auto *memory = static_cast<Memory *>(info);
    {
        const std::lock_guard lock(registryMutex);
        std::erase(registry, memory);
    }
    if (memory->populating.joinable())
        memory->populating.join();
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
        mapped = ::mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (mapped == MAP_FAILED) {
        ::close(descriptor);
        return {};
    }
    auto *memory = new Memory{static_cast<uchar *>(mapped), size_t(length), descriptor, {}};
    try {
        memory->populating = std::thread(Populate, memory->address, memory->length);
    } catch (const std::system_error &) {
        Populate(memory->address, memory->length);
    }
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
