#pragma once

#include <QImage>

struct PictureLoadControl;

// Where the decoders put the pixels of a picture. Ordinary memory unless a place is set:
// the decoder process sets one that puts them straight into the memory it hands to the
// window, so that a decoded picture is never copied on its way.
class PictureStorage {
public:
    // Returns a picture over memory of the place's own, or a null picture when it has none.
    using Place = QImage (*)(int width, int height, QImage::Format format);
    // Told about a picture from NewPicture whose rows will come from the top down, each one
    // as it will stay, so that what is there can be shown before the rest is decoded.
    using Watcher = void (*)(const QImage &picture, PictureLoadControl *control);

    // A picture of this shape, uninitialised; null when there is not enough memory.
    static QImage NewPicture(int width, int height, QImage::Format format);
    static void SetPlace(Place place);

    static void SetWatcher(Watcher watcher);
    // A decoder says that `picture` now fills from the top; control->finalRows counts the
    // rows done, which the decoder reports through RowsDone.
    static void FillsFromTop(const QImage &picture, PictureLoadControl *control);
    static void RowsDone(PictureLoadControl *control, int rows);
    // Tests that must act while a picture is half there slow each report down by this much.
    static void SetPauseAfterRows(int milliseconds);
};
