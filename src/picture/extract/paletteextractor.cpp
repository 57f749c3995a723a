#include "picture/extract/paletteextractor.h"

#include "picture/extract/colourhistogram.h"
#include "platform/colour/colourspace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include <QThread>

namespace {

constexpr int kMaxIterations = 60;
// Seeds per extraction: more where the colours are few, so that a try costs little.
constexpr std::uint64_t kMinSeeds = 4;
constexpr std::uint64_t kMaxSeeds = 16;
constexpr std::uint64_t kSeedWork = 1 << 17; // colours times centres
// Swap trials per clustering at 16 colours; fewer for more colours, where each costs more.
constexpr int kSwapWork = 96;
constexpr int kMaxSwaps = 6;
// A trial needs only to show whether the move pays; the iterations after the last trial
// settle the centres.
constexpr int kTrialIterations = 10;

struct Point {
    colour::Din99 lab;
    double weight = 0;
};

double Distance2(const colour::Din99 &x, const colour::Din99 &y)
{
    const double dL = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
    return dL * dL + da * da + db * db;
}

colour::Lab LabOfBytes(double r, double g, double b)
{
    return colour::LabOfXyz(
        colour::XyzOfLinear(colour::ToLinear(colour::Rgb{r / 255, g / 255, b / 255})));
}

colour::Din99 Din99OfBytes(double r, double g, double b)
{
    return colour::Din99OfLab(colour::LabOfXyz(
        colour::XyzOfLinear(colour::ToLinear(colour::Rgb{r / 255, g / 255, b / 255}))));
}

QRgb BytesOfDin99(const colour::Din99 &din)
{
    const colour::Rgb linear = colour::LinearOfXyz(colour::XyzOfLab(colour::LabOfDin99(din)));
    return qRgb(colour::ByteOfLinear(linear.r), colour::ByteOfLinear(linear.g),
                colour::ByteOfLinear(linear.b));
}

// The same numbers on every machine, which a library's distributions do not promise.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    double Uniform() // [0, 1)
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return double(z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t state_;
};

class Clustering {
public:
    Clustering(const std::vector<Point> &points, const QList<QRgb> &fixed, std::uint64_t seed)
        : points_(points), random_(seed)
    {
        for (QRgb c : fixed)
            centres_.push_back(Din99OfBytes(qRed(c), qGreen(c), qBlue(c)));
        fixedCount_ = int(centres_.size());
        nearest2_.assign(points_.size(), std::numeric_limits<double>::infinity());
        for (const colour::Din99 &centre : centres_)
            Tighten(centre);
    }

    // Greedy k-means++: of a few candidates drawn in proportion to their weighted squared
    // distance from the centres so far, the one that lowers the total most. Stops early
    // once every colour sits on a centre.
    void Seed(int count)
    {
        const int tries = 2 + int(std::log(double(std::max(count, 1))));
        for (int k = 0; k < count; ++k) {
            const double total = Potential(nearest2_);
            if (total <= 0)
                return;
            std::size_t best = 0;
            double bestPotential = std::numeric_limits<double>::infinity();
            for (int t = 0; t < tries; ++t) {
                const std::size_t candidate = Draw(total);
                double potential = 0;
                for (std::size_t i = 0; i < points_.size(); ++i)
                    potential +=
                        points_[i].weight *
                        std::min(nearest2_[i], Distance2(points_[i].lab, points_[candidate].lab));
                if (potential < bestPotential) {
                    bestPotential = potential;
                    best = candidate;
                }
            }
            centres_.push_back(points_[best].lab);
            Tighten(points_[best].lab);
        }
    }

    // Lloyd's iterations over the weighted colours; the fixed centres never move.
    void Refine(int iterations = kMaxIterations)
    {
        std::vector<int> owner(points_.size(), -1);
        for (int iteration = 0; iteration < iterations; ++iteration) {
            bool moved = false;
            for (std::size_t i = 0; i < points_.size(); ++i) {
                const int c = Nearest(points_[i].lab);
                moved |= c != owner[i];
                owner[i] = c;
            }
            weights_.assign(centres_.size(), 0);
            std::vector<colour::Din99> sums(centres_.size());
            for (std::size_t i = 0; i < points_.size(); ++i) {
                const Point &p = points_[i];
                weights_[owner[i]] += p.weight;
                sums[owner[i]].L += p.weight * p.lab.L;
                sums[owner[i]].a += p.weight * p.lab.a;
                sums[owner[i]].b += p.weight * p.lab.b;
            }
            if (!moved && iteration > 0)
                return;
            for (std::size_t c = fixedCount_; c < centres_.size(); ++c) {
                if (weights_[c] > 0)
                    centres_[c] = {sums[c].L / weights_[c], sums[c].a / weights_[c],
                                   sums[c].b / weights_[c]};
            }
        }
    }

    // Lloyd's iterations stop in the nearest local best, which often leaves two centres on one
    // crowd of colours and none on another. Each trial moves the centre whose loss costs
    // least to a colour drawn as in seeding, iterates again and keeps the move only if the
    // mean distance drops.
    void Swap(int trials)
    {
        if (centres_.size() <= fixedCount_ || centres_.size() < 2)
            return;
        double cost = Cost();
        for (int t = 0; t < trials; ++t) {
            const std::vector<colour::Din99> centres = centres_;
            const std::vector<double> weights = weights_;
            centres_.erase(centres_.begin() + WeakestCentre());
            nearest2_.assign(points_.size(), std::numeric_limits<double>::infinity());
            for (const colour::Din99 &centre : centres_)
                Tighten(centre);
            const double total = Potential(nearest2_);
            if (total <= 0) { // every colour already sits on a centre
                centres_ = centres;
                weights_ = weights;
                return;
            }
            centres_.push_back(points_[Draw(total)].lab);
            Refine(kTrialIterations);
            const double newCost = Cost();
            if (newCost < cost) {
                cost = newCost;
            } else {
                centres_ = centres;
                weights_ = weights;
            }
        }
    }

    // The mean distance of the picture's colours to their centres, the measure the user
    // sees, rather than the squared one the iterations lower.
    double Cost() const
    {
        double total = 0;
        for (const Point &p : points_)
            total += p.weight * std::sqrt(Distance2(p.lab, centres_[Nearest(p.lab)]));
        return total;
    }

    // The new centres with the weight of their clusters.
    std::vector<std::pair<colour::Din99, double>> NewCentres() const
    {
        std::vector<std::pair<colour::Din99, double>> result;
        for (std::size_t c = fixedCount_; c < centres_.size(); ++c)
            result.emplace_back(centres_[c], c < weights_.size() ? weights_[c] : 0.0);
        return result;
    }

    const std::vector<colour::Din99> &Centres() const { return centres_; }

private:
    // The movable centre whose colours would lose least by going to their next nearest.
    std::size_t WeakestCentre() const
    {
        std::vector<double> loss(centres_.size(), 0);
        for (const Point &p : points_) {
            double first = std::numeric_limits<double>::infinity(), second = first;
            std::size_t nearest = 0;
            for (std::size_t c = 0; c < centres_.size(); ++c) {
                const double d = Distance2(p.lab, centres_[c]);
                if (d < first) {
                    second = first;
                    first = d;
                    nearest = c;
                } else if (d < second) {
                    second = d;
                }
            }
            loss[nearest] += p.weight * (std::sqrt(second) - std::sqrt(first));
        }
        return std::size_t(std::min_element(loss.begin() + fixedCount_, loss.end()) - loss.begin());
    }

    void Tighten(const colour::Din99 &centre)
    {
        for (std::size_t i = 0; i < points_.size(); ++i)
            nearest2_[i] = std::min(nearest2_[i], Distance2(points_[i].lab, centre));
    }

    double Potential(const std::vector<double> &nearest2) const
    {
        double total = 0;
        for (std::size_t i = 0; i < points_.size(); ++i)
            total += points_[i].weight * nearest2[i];
        return total;
    }

    std::size_t Draw(double total)
    {
        double target = random_.Uniform() * total;
        std::size_t last = 0;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const double share = points_[i].weight * nearest2_[i];
            if (share <= 0)
                continue;
            last = i;
            target -= share;
            if (target < 0)
                return i;
        }
        return last; // rounding left a little over: the last colour that could be drawn
    }

    int Nearest(const colour::Din99 &lab) const
    {
        int best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t c = 0; c < centres_.size(); ++c) {
            const double d = Distance2(lab, centres_[c]);
            if (d < bestDistance) {
                bestDistance = d;
                best = int(c);
            }
        }
        return best;
    }

    const std::vector<Point> &points_;
    std::vector<colour::Din99> centres_;
    std::size_t fixedCount_ = 0;
    std::vector<double> nearest2_;
    std::vector<double> weights_;
    SplitMix random_;
};

// The weighted CIEDE2000 of each colour to its nearest centre. CIEDE2000 is costly, so only
// the few centres nearest in DIN99o are tried: the two measures rank far-off centres alike.
double DeltaE2000Cost(const std::vector<Point> &points, const std::vector<colour::Lab> &labs,
                      const std::vector<colour::Din99> &centres)
{
    constexpr std::size_t kTried = 3;
    std::vector<colour::Lab> centreLabs;
    for (const colour::Din99 &centre : centres)
        centreLabs.push_back(colour::LabOfDin99(centre));
    double total = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::size_t nearest[kTried];
        double distance[kTried];
        std::size_t found = 0;
        for (std::size_t c = 0; c < centres.size(); ++c) {
            const double d = Distance2(points[i].lab, centres[c]);
            std::size_t at = std::min(found, kTried);
            while (at > 0 && distance[at - 1] > d) {
                if (at < kTried) {
                    distance[at] = distance[at - 1];
                    nearest[at] = nearest[at - 1];
                }
                --at;
            }
            if (at < kTried) {
                distance[at] = d;
                nearest[at] = c;
                found = std::min(found + 1, kTried);
            }
        }
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < found; ++k)
            best = std::min(best, colour::DeltaE2000(labs[i], centreLabs[nearest[k]]));
        total += points[i].weight * best;
    }
    return total;
}

} // namespace

QList<QRgb> PaletteExtractor::Extract(const QImage &picture, QRect area, const QList<QRgb> &fixed,
                                      int count)
{
    return Extract(ColourHistogram(picture, area), fixed, count);
}

QList<QRgb> PaletteExtractor::Extract(const ColourHistogram &histogram, const QList<QRgb> &fixed,
                                      int count)
{
    QList<QRgb> given;
    for (QRgb c : fixed)
        given.append(qRgb(qRed(c), qGreen(c), qBlue(c))); // whatever alpha they came with
    std::vector<Point> points;
    std::vector<colour::Lab> labs;
    points.reserve(histogram.bins().size());
    labs.reserve(histogram.bins().size());
    for (const ColourHistogram::Bin &bin : histogram.bins()) {
        labs.push_back(LabOfBytes(bin.r, bin.g, bin.b));
        points.push_back({colour::Din99OfLab(labs.back()), double(bin.count)});
    }
    if (points.empty() || count <= 0)
        return {};

    // k-means finds a local best only; of a few fixed seeds, the clustering that fits best by
    // CIEDE2000 itself. The seeds run side by side, and the choice depends only on their
    // results, never on which finished first.
    const int swaps = std::clamp(kSwapWork / count, 1, kMaxSwaps);
    const std::uint64_t seeds = std::clamp<std::uint64_t>(
        kSeedWork / (points.size() * std::uint64_t(count + given.size())), kMinSeeds, kMaxSeeds);
    std::vector<std::vector<std::pair<colour::Din99, double>>> results(seeds);
    std::vector<double> costs(seeds);
    auto work = [&](std::uint64_t first, std::uint64_t stride) {
        for (std::uint64_t s = first; s < seeds; s += stride) {
            Clustering clustering(points, given, (s + 1) * 0x1D2C3B4A59687ull);
            clustering.Seed(count);
            clustering.Refine();
            clustering.Swap(swaps);
            clustering.Refine();
            costs[s] = DeltaE2000Cost(points, labs, clustering.Centres());
            results[s] = clustering.NewCentres();
        }
    };
    const std::uint64_t threads =
        points.size() < 256 ? 1 : std::clamp<std::uint64_t>(QThread::idealThreadCount(), 1, seeds);
    std::vector<std::thread> workers;
    for (std::uint64_t t = 1; t < threads; ++t)
        workers.emplace_back(work, t, threads);
    work(0, threads);
    for (std::thread &worker : workers)
        worker.join();
    const std::size_t best =
        std::size_t(std::min_element(costs.begin(), costs.end()) - costs.begin());
    std::vector<std::pair<colour::Din99, double>> centres = std::move(results[best]);
    std::stable_sort(centres.begin(), centres.end(),
                     [](const auto &x, const auto &y) { return x.second > y.second; });

    QList<QRgb> colours;
    for (const auto &[lab, weight] : centres) {
        const QRgb c = BytesOfDin99(lab);
        // Two centres can round to one colour, or onto a colour the user has already.
        if (weight > 0 && !colours.contains(c) && !given.contains(c))
            colours.append(c);
    }
    return colours;
}
