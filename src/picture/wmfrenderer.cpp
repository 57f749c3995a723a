/*
 * Renders a Windows metafile into an opaque RGB32 QImage through libwmf's gd device. RenderWmf
 * creates the library handle, opens the bytes from memory, scans them for the bounding box, and
 * asks for the display size at 96 dpi. It checks that size against the memory limit, then plays
 * the file onto gd's image, with an optional progress and cancel callback. The gd pixels are
 * composited over white as they are copied into the QImage. Any failure throws EImgError, with a
 * message that either names the file or speaks of memory.
 */
#include "picture/wmfrenderer.h"

#include "picture/loadcontrol.h"
#include "picture/memorylimit.h"
#include "platform/error.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <memory>

namespace {

constexpr double kScreenDpi = 96.0;
// libwmf's gd device draws 32-bit pixels.
constexpr qint64 kPixelBytes = 4;
// gd keeps alpha in seven bits, 127 meaning fully transparent.
constexpr int kGdTransparent = 127;

struct ApiDestroyer {
    void operator()(wmfAPI *api) const { wmf_api_destroy(api); }
};

// This is the progress callback. It stores the fraction as per mille for whoever reads the
// control, and checks the cancel flag on every call.
int ReportStatus(void *context, float fraction)
{
    auto *control = static_cast<PictureLoadControl *>(context);
    control->permille.store(int(fraction * 1000), std::memory_order_relaxed);
    // Non-zero stops the player.
    return control->cancelled.load(std::memory_order_relaxed) ? 1 : 0;
}

[[noreturn]] void ThrowUnreadable(const QString &fileName)
{
    throw EImgError(QStringLiteral("Die Metadatei %1 kann nicht gezeichnet werden").arg(fileName));
}

// Blends one channel over white using gd's seven-bit opacity, adding 63 (about half of 127) to
// round. Opacity 127 keeps the colour and opacity 0 gives 255. Colour 0 at opacity 64 gives (0 +
// 255*63 + 63) / 127 = 126.
uchar OverWhite(int colour, int opacity)
{
    return uchar((colour * opacity + 255 * (kGdTransparent - opacity) + 63) / kGdTransparent);
}

} // namespace

QImage RenderWmf(const QByteArray &bytes, const QString &fileName, PictureLoadControl *control)
{
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    // Without these the library prints its complaints to stderr.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI *raw = nullptr;
    // A failed create may still have allocated the handle, so it is destroyed before throwing;
    // from the next line on, the unique_ptr destroys it.
    if (wmf_api_create(&raw, flags, &options) != wmf_E_None) {
        if (raw)
            wmf_api_destroy(raw);
        ThrowUnreadable(fileName);
    }
    const std::unique_ptr<wmfAPI, ApiDestroyer> api(raw);

    // libwmf only reads the buffer, though its interface does not say so.
    QByteArray data = bytes;
    if (wmf_mem_open(api.get(), reinterpret_cast<unsigned char *>(data.data()),
                     long(data.size())) != wmf_E_None)
        ThrowUnreadable(fileName);
    wmfD_Rect bbox{};
    if (wmf_scan(api.get(), 0, &bbox) != wmf_E_None)
        ThrowUnreadable(fileName);
    unsigned int width = 0, height = 0;
    if (wmf_display_size(api.get(), &width, &height, kScreenDpi, kScreenDpi) != wmf_E_None ||
        width == 0 || height == 0)
        ThrowUnreadable(fileName);
    // The byte estimate is computed in 64 bits, so a large width times height cannot overflow
    // before it is compared.
    if (qint64(width) * height * kPixelBytes > PictureMemoryLimit() || width > 65535 ||
        height > 65535)
        throw EImgError(QStringLiteral("Zu wenig Arbeitsspeicher"));

    wmf_gd_t *device = WMF_GD_GetData(api.get());
    device->type = wmf_gd_image;
    device->bbox = bbox;
    device->width = width;
    device->height = height;
    if (control)
        wmf_status_function(api.get(), control, ReportStatus);
    const wmf_error_t played = wmf_play(api.get(), 0, &bbox);
    // This check comes before the play result is examined, so if ThrowIfCancelled throws, its
    // error reaches the caller rather than the unreadable-file one.
    ThrowIfCancelled(control);
    if (played != wmf_E_None || !device->gd_image)
        ThrowUnreadable(fileName);

    const int *pixels = wmf_gd_image_pixels(device->gd_image);
    if (!pixels)
        ThrowUnreadable(fileName);
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        throw EImgError(QStringLiteral("Zu wenig Arbeitsspeicher"));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // gd's pixels are rows of width ints each; the row offset is computed in 64 bits.
        const int *row = pixels + qint64(y) * width;
        for (int x = 0; x < image.width(); ++x) {
            const auto p = quint32(row[x]);
            // The top bit is ignored. The seven alpha bits count transparency, so 127 minus them
            // is the opacity: alpha 0 is fully opaque.
            const int opacity = kGdTransparent - int((p >> 24) & 0x7F);
            line[x] =
                qRgb(OverWhite(int(p >> 16 & 0xFF), opacity),
                     OverWhite(int(p >> 8 & 0xFF), opacity), OverWhite(int(p & 0xFF), opacity));
        }
    }
    return image;
}
