/*
 * Converts decoded pictures into sRGB with lcms2. Each entry point opens the embedded ICC profile,
 * checks that its colour space fits the image (RGB for RGB888 and RGB32, grey for palettes, CMYK
 * for inks) and builds a perceptual transform to sRGB. For RGB, a probe transform first tests
 * whether the profile changes anything, and if not the pixels stay untouched. LeavesRgbAsIs makes
 * the same tests without touching pixels, and CmykToRgb falls back to multiplying inks when there
 * is no CMYK profile.
 */
#include "picture/decode/colourprofile.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct ProfileCloser {
    void operator()(void *profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
    void operator()(void *transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

void IgnoreLcmsError(cmsContext, cmsUInt32Number, const char *)
{}

Profile OpenProfile(const QByteArray &icc)
{
    static const bool quiet = [] {
        // A broken profile is simply not used; lcms2 need not print why.
        cmsSetLogErrorHandler(IgnoreLcmsError);
        return true;
    }();
    (void)quiet;
    if (icc.isEmpty())
        return {};
    return Profile(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
}

// Viewers and lcms2's own tools default to the perceptual intent.
Transform ToSrgb(const Profile &source, cmsUInt32Number inFormat, cmsUInt32Number outFormat)
{
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!source || !srgb)
        return {};
    return Transform(
        cmsCreateTransform(source.get(), inFormat, srgb.get(), outFormat, INTENT_PERCEPTUAL, 0));
}

bool IsRgbProfile(const Profile &profile)
{
    return profile && cmsGetColorSpace(profile.get()) == cmsSigRgbData;
}

// Sends 216 colours, each channel stepping 0, 51, ... 255, through an 8-bit RGB transform. A
// difference of one step either way still counts as unchanged.
bool MapsOntoItself(void *transform)
{
    std::vector<uchar> grid;
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 51)
                grid.insert(grid.end(), {uchar(r), uchar(g), uchar(b)});
    std::vector<uchar> mapped(grid.size());
    cmsDoTransform(transform, grid.data(), mapped.data(), cmsUInt32Number(grid.size() / 3));
    for (size_t i = 0; i < grid.size(); ++i) {
        if (std::abs(int(grid[i]) - int(mapped[i])) > 1)
            return false;
    }
    return true;
}

void TransformRows(QImage &image, void *transform)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        // lcms2 may not read and write the same buffer, so each row goes through a copy.
        const std::vector<uchar> row(line, line + image.bytesPerLine());
        // The count is width pixels, not bytesPerLine, so the padding at the end of the row is
        // copied but not converted.
        cmsDoTransform(transform, row.data(), line, cmsUInt32Number(image.width()));
    }
}

void ConvertPalette(QImage &image, const Profile &profile)
{
    // Only a grey profile is applied to a palette. A palette with an RGB or any other profile
    // keeps its colours.
    if (cmsGetColorSpace(profile.get()) != cmsSigGrayData)
        return;
    const Transform transform = ToSrgb(profile, TYPE_GRAY_8, TYPE_RGB_8);
    if (!transform)
        return;
    QList<QRgb> table = image.colorTable();
    bool moved = false;
    for (QRgb &entry : table) {
        // Each entry goes through the profile by its grey level, so a coloured entry comes out
        // grey. Its alpha is kept.
        const int grey = qGray(entry);
        const uchar level = uchar(grey);
        uchar rgb[3];
        cmsDoTransform(transform.get(), &level, rgb, 1);
        moved = moved || std::abs(rgb[0] - grey) > 1 || std::abs(rgb[1] - grey) > 1 ||
                std::abs(rgb[2] - grey) > 1;
        entry = qRgba(rgb[0], rgb[1], rgb[2], qAlpha(entry));
    }
    // A grey profile with the sRGB curve is sRGB in all but name: the values stay as decoded.
    if (moved)
        image.setColorTable(table);
}

uchar InkProduct(int a, int b)
{
    // This is a*b/255 rounded: 128 and 255 give (32640 + 127) / 255 = 128.
    return uchar((a * b + 127) / 255);
}

} // namespace

bool LeavesRgbAsIs(const QByteArray &iccProfile)
{
    // ConvertToSrgb leaves RGB pixels alone when there is no profile, when lcms2 cannot open it,
    // when it is not RGB or when the transform fails. The same cases give true here.
    if (iccProfile.isEmpty())
        return true;
    const Profile profile = OpenProfile(iccProfile);
    if (!profile || !IsRgbProfile(profile))
        return true;
    const Transform transform = ToSrgb(profile, TYPE_RGB_8, TYPE_RGB_8);
    return !transform || MapsOntoItself(transform.get());
}

void ConvertToSrgb(QImage &image, const QByteArray &iccProfile)
{
    const Profile profile = OpenProfile(iccProfile);
    if (!profile)
        return;
    if (image.format() == QImage::Format_Indexed8) {
        ConvertPalette(image, profile);
        return;
    }
    cmsUInt32Number format = 0;
    if (image.format() == QImage::Format_RGB888)
        format = TYPE_RGB_8;
    else if (image.format() == QImage::Format_RGB32)
        format = TYPE_BGRA_8; // little-endian 0xAARRGGBB is B, G, R, A in memory
    if (format == 0 || !IsRgbProfile(profile))
        return;
    // The identity test needs packed RGB, so it uses a transform separate from the one in the
    // image's own layout.
    const Transform transform = ToSrgb(profile, TYPE_RGB_8, TYPE_RGB_8);
    if (!transform || MapsOntoItself(transform.get()))
        return;
    const Transform pixels = ToSrgb(profile, format, format);
    if (pixels)
        TransformRows(image, pixels.get());
    if (image.format() == QImage::Format_RGB32) {
        // The alpha byte is not a colour channel and lcms2 leaves it undefined.
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xFF000000u;
        }
    }
}

void CmykToRgb(QImage &image, bool inverted, const QByteArray &iccProfile)
{
    const Profile profile = OpenProfile(iccProfile);
    Transform transform;
    // A profile that is not CMYK is ignored, and the inks are multiplied instead.
    if (profile && cmsGetColorSpace(profile.get()) == cmsSigCmykData)
        transform = ToSrgb(profile, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, TYPE_RGB_8);

    std::vector<uchar> rgb(size_t(image.width()) * 3);
    for (int y = 0; y < image.height(); ++y) {
        uchar *cmyk = image.scanLine(y);
        auto *out = reinterpret_cast<QRgb *>(cmyk);
        if (transform) {
            // The transform writes a separate buffer, so the whole row of inks is read before any
            // pixel is overwritten.
            cmsDoTransform(transform.get(), cmyk, rgb.data(), cmsUInt32Number(image.width()));
            for (int x = 0; x < image.width(); ++x)
                out[x] = qRgb(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
            continue;
        }
        for (int x = 0; x < image.width(); ++x) {
            const uchar *ink = cmyk + 4 * x;
            // What is left of the paper's white under the colour ink and under the black.
            const int k = inverted ? ink[3] : 255 - ink[3];
            const int c = inverted ? ink[0] : 255 - ink[0];
            const int m = inverted ? ink[1] : 255 - ink[1];
            const int yellow = inverted ? ink[2] : 255 - ink[2];
            // Each pixel's four bytes are read before out[x] overwrites them. Without inversion,
            // cyan 0 and black 255 give k 0, so the pixel is black.
            out[x] = qRgb(InkProduct(c, k), InkProduct(m, k), InkProduct(yellow, k));
        }
    }
}
