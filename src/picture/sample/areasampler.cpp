#include "picture/sample/areasampler.h"

#include "platform/colour/colourspace.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr QRgb kRgbMask = 0x00ffffff;

// The area's pixels without alpha: what a pick keeps of a pixel.
std::vector<QRgb> PixelsOf(const QImage &picture, const QRect &wanted)
{
    const QRect area = wanted & picture.rect();
    std::vector<QRgb> pixels;
    pixels.reserve(size_t(area.width()) * size_t(area.height()));
    const bool direct =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (direct) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x)
                pixels.push_back(line[x] & kRgbMask);
        } else {
            for (int x = area.left(); x <= area.right(); ++x)
                pixels.push_back(picture.pixel(x, y) & kRgbMask);
        }
    }
    return pixels;
}

// Eight independent sums, so that the compiler turns the loop into vector code without
// reordering a single sum: the result is the same on every run and every machine.
constexpr size_t kLanes = 8;

struct OklabColumns {
    std::vector<float> L, a, b, weight; // padded to whole lanes with weight 0
};

float SummedDistance(const OklabColumns &c, size_t from)
{
    const float l = c.L[from], a = c.a[from], b = c.b[from];
    float lanes[kLanes] = {};
    for (size_t j = 0; j < c.L.size(); j += kLanes) {
        for (size_t k = 0; k < kLanes; ++k) {
            const float dl = c.L[j + k] - l;
            const float da = c.a[j + k] - a;
            const float db = c.b[j + k] - b;
            lanes[k] += c.weight[j + k] * std::sqrt(dl * dl + da * da + db * db);
        }
    }
    float sum = 0;
    for (float lane : lanes)
        sum += lane;
    return sum;
}

} // namespace

bool AreaSampler::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    // '+' needs Shift on some layouts and none on others; AltGr arrives as Ctrl+Alt on some
    // systems and is left alone.
    const bool alt = held == Qt::AltModifier;
    const bool altShift = held == (Qt::AltModifier | Qt::ShiftModifier);
    if ((key == Qt::Key_Plus && (alt || altShift)) || (key == Qt::Key_Equal && alt))
        StepUp();
    else if (key == Qt::Key_Minus && alt)
        StepDown();
    else if (key == Qt::Key_M && alt)
        ToggleMode();
    else
        return false;
    return true;
}

void AreaSampler::StepUp()
{
    const auto next = std::upper_bound(kSizes.begin(), kSizes.end(), size_);
    if (next != kSizes.end())
        size_ = *next;
}

void AreaSampler::StepDown()
{
    const auto at = std::lower_bound(kSizes.begin(), kSizes.end(), size_);
    if (at != kSizes.begin())
        size_ = *(at - 1);
}

void AreaSampler::ToggleMode()
{
    mode_ = mode_ == SampleMode::Mean ? SampleMode::Median : SampleMode::Mean;
}

QString AreaSampler::Text() const
{
    return QStringLiteral("Probe %1 × %1, %2").arg(size_).arg(ModeSetting());
}

QString AreaSampler::SizeSetting() const
{
    return QString::number(size_);
}

QString AreaSampler::ModeSetting() const
{
    return mode_ == SampleMode::Median ? QStringLiteral("Median") : QStringLiteral("Mittelwert");
}

AreaSampler AreaSampler::FromSettings(const QString &size, const QString &mode)
{
    AreaSampler sampler;
    bool ok = false;
    const int n = size.trimmed().toInt(&ok);
    if (ok && std::find(kSizes.begin(), kSizes.end(), n) != kSizes.end())
        sampler.size_ = n;
    if (mode.trimmed().compare(QStringLiteral("Median"), Qt::CaseInsensitive) == 0)
        sampler.mode_ = SampleMode::Median;
    return sampler;
}

QRect AreaSampler::Area(QPoint at, const QRect &bounds) const
{
    const int reach = size_ / 2;
    return QRect(at - QPoint(reach, reach), QSize(size_, size_)) & bounds;
}

QRgb AreaSampler::Sample(const QImage &picture, QPoint at) const
{
    if (size_ == 1)
        return picture.pixel(at);
    const QRect area = Area(at, picture.rect());
    return mode_ == SampleMode::Mean ? Mean(picture, area) : Medoid(picture, area, at);
}

QRgb AreaSampler::Mean(const QImage &picture, const QRect &area)
{
    const std::array<float, 256> &linear = colour::LinearOfByte();
    double r = 0, g = 0, b = 0;
    const std::vector<QRgb> pixels = PixelsOf(picture, area);
    if (pixels.empty())
        return qRgb(0, 0, 0);
    for (const QRgb p : pixels) {
        r += linear[size_t(qRed(p))];
        g += linear[size_t(qGreen(p))];
        b += linear[size_t(qBlue(p))];
    }
    const double n = double(pixels.size());
    return qRgb(colour::ByteOfLinear(r / n), colour::ByteOfLinear(g / n),
                colour::ByteOfLinear(b / n));
}

QRgb AreaSampler::Medoid(const QImage &picture, const QRect &area, QPoint centre)
{
    // A photo's area repeats colours; each distinct colour is weighed once with its count,
    // which keeps the pairwise sums cheap for flat areas and bounded for noisy ones.
    std::vector<QRgb> pixels = PixelsOf(picture, area);
    if (pixels.empty())
        return qRgb(0, 0, 0);
    std::sort(pixels.begin(), pixels.end());
    std::vector<QRgb> colours;
    OklabColumns columns;
    const std::array<float, 256> &linear = colour::LinearOfByte();
    for (size_t i = 0; i < pixels.size();) {
        size_t end = i + 1;
        while (end < pixels.size() && pixels[end] == pixels[i])
            ++end;
        const QRgb p = pixels[i];
        const colour::Oklab lab = colour::OklabOfLinear(
            {linear[size_t(qRed(p))], linear[size_t(qGreen(p))], linear[size_t(qBlue(p))]});
        colours.push_back(p);
        columns.L.push_back(float(lab.L));
        columns.a.push_back(float(lab.a));
        columns.b.push_back(float(lab.b));
        columns.weight.push_back(float(end - i));
        i = end;
    }
    const size_t padded = (colours.size() + kLanes - 1) / kLanes * kLanes;
    columns.L.resize(padded);
    columns.a.resize(padded);
    columns.b.resize(padded);
    columns.weight.resize(padded);

    const QRgb atCentre = picture.pixel(centre) & kRgbMask;
    const size_t count = colours.size();
    size_t atCentreIndex =
        size_t(std::lower_bound(colours.begin(), colours.end(), atCentre) - colours.begin());
    if (atCentreIndex == count || colours[atCentreIndex] != atCentre)
        atCentreIndex = count; // the centre lies outside the area only when called so directly

    // No colour's summed distance is below the pixel count times its distance to the area's
    // mean (the triangle inequality), so colours are tried nearest the mean first, and the
    // search ends once that bound passes the best sum found: the medoid stays exact.
    double total = 0, meanL = 0, meanA = 0, meanB = 0;
    for (size_t i = 0; i < count; ++i) {
        total += columns.weight[i];
        meanL += columns.weight[i] * columns.L[i];
        meanA += columns.weight[i] * columns.a[i];
        meanB += columns.weight[i] * columns.b[i];
    }
    meanL /= total;
    meanA /= total;
    meanB /= total;
    std::vector<std::pair<double, size_t>> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = {
            total * std::hypot(columns.L[i] - meanL, columns.a[i] - meanA, columns.b[i] - meanB),
            i};
    std::sort(order.begin(), order.end());

    size_t best = atCentreIndex < count ? atCentreIndex : order.front().second;
    float bestSum = SummedDistance(columns, best);
    for (const auto &[bound, i] : order) {
        // The margin covers the rounding of the single-precision sums.
        if (bound > double(bestSum) * (1 + 1e-4))
            break;
        if (i == best)
            continue;
        const float sum = SummedDistance(columns, i);
        // Of equal sums the centre's colour wins, then the lowest RGB value.
        if (sum < bestSum || (sum == bestSum && best != atCentreIndex && i < best)) {
            best = i;
            bestSum = sum;
        }
    }
    return colours[best] | 0xff000000;
}
