#pragma once

#include <QImage>

// Pictures the decoder process creates straight in shared memory, each in a memory file
// of its own, so that the finished picture goes to the window without being copied.
class SharedPicture {
public:
    // A PictureStorage place: the picture over a fresh memory file whose pages a thread of
    // its own brings in ahead of the decoder. Null when the memory cannot be had.
    static QImage Create(int width, int height, QImage::Format format);

    // A descriptor of the memory file under `picture` when it is one of ours, for the
    // caller to keep; -1 for any other picture.
    static int DescriptorOf(const QImage &picture);
};
