#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

enum class SampleMode { Mean, Median };

// What a pick takes from the picture: the pixel under the pointer, or a square of picture
// pixels centred on it, clipped to the picture, reduced to one colour. The mean is taken in
// linear light, so black and white blend to the grey the eye sees at a distance; the median
// is the medoid in Oklab, a colour of the area itself that a stray pixel or an edge does not
// move.
class AreaSampler {
public:
    static constexpr std::array<int, 6> kSizes{1, 3, 5, 9, 15, 31};

    int Size() const { return size_; }
    SampleMode Mode() const { return mode_; }
    bool IsSinglePixel() const { return size_ == 1; }
    bool IsDefault() const { return size_ == 1 && mode_ == SampleMode::Mean; }

    // Alt+Plus (also Alt+=, the unshifted plus key of some layouts, and the keypad's plus),
    // Alt+Minus and Alt+M. Returns whether the key was one of them.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    void StepUp();
    void StepDown();
    void ToggleMode();
    // "Probe 9 × 9, Median"
    QString Text() const;

    // The settings file's values; anything unknown reads as 1 x 1, mean.
    QString SizeSetting() const;
    QString ModeSetting() const;
    static AreaSampler FromSettings(const QString &size, const QString &mode);

    // The square of Size() about `at`, clipped to `bounds`.
    QRect Area(QPoint at, const QRect &bounds) const;
    // `at` must lie on the picture.
    QRgb Sample(const QImage &picture, QPoint at) const;

    // Only the part of `area` on the picture counts; an area wholly off it gives black.
    static QRgb Mean(const QImage &picture, const QRect &area);
    // Of equally good colours, the one at `centre` wins, then the lowest RGB value.
    static QRgb Medoid(const QImage &picture, const QRect &area, QPoint centre);

private:
    int size_ = 1;
    SampleMode mode_ = SampleMode::Mean;
};
