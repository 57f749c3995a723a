#pragma once

#include <QImage>

#include <future>
#include <vector>

// Halved copies of a picture (1/2, 1/4 ... 1/32), each pixel the mean of the 2x2 it covers,
// so that a zoomed-out view reads a few hundred thousand pixels instead of the whole
// picture. Levels keep the picture's own bytes per pixel where they can; the finest levels
// are left out whenever the rest would outgrow kMaxShare of the picture's buffer.
class MipPyramid {
public:
    static constexpr double kMaxShare = 0.35;
    static constexpr int kDeepestLevel = 5; // 1/32, the smallest zoom

    struct Level {
        const QImage *image = nullptr; // the picture itself at level 0
        int level = 0;                 // the picture shrunk by 2^level
    };

    void build(const QImage &picture);
    // Returns at once; the first call that needs a level waits for the rest of the build.
    // Loading a picture then costs the user no extra wait.
    void buildInBackground(QImage picture);

    // The coarsest level that still has at least as many pixels as the device shows: each
    // picture pixel is drawn devicePixelsPerPixel device pixels wide.
    Level levelFor(const QImage &picture, double devicePixelsPerPixel) const;

    qsizetype bytes() const;
    int firstLevel() const;

    struct Levels {
        std::vector<QImage> images; // levels first, first + 1, ...
        int first = 1;
    };

private:
    const Levels &levels() const;

    mutable Levels levels_;
    mutable std::future<Levels> pending_;
};
