#pragma once

#include <QImage>

// Where the decoders put the pixels of a picture. Ordinary memory unless a place is set:
// the decoder process sets one that puts them straight into the memory it hands to the
// window, so that a decoded picture is never copied on its way.
class PictureStorage {
public:
    // Returns a picture over memory of the place's own, or a null picture when it has none.
    using Place = QImage (*)(int width, int height, QImage::Format format);

    // A picture of this shape, uninitialised; null when there is not enough memory.
    static QImage NewPicture(int width, int height, QImage::Format format);
    static void SetPlace(Place place);
};
