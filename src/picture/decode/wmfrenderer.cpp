#include "picture/decode/wmfrenderer.h"

#include "picture/decode/flatten.h"
#include "picture/decode/loadcontrol.h"
#include "picture/decode/memorylimit.h"
#include "platform/error.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr double kScreenDpi = 96.0;
// The drawing, its PNG and the picture made from it, four bytes a pixel each at most.
constexpr qint64 kPixelBytes = 12;

struct ApiDestroyer {
    void operator()(wmfAPI *api) const { wmf_api_destroy(api); }
};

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

} // namespace

QImage RenderWmf(const QByteArray &bytes, const QString &fileName, PictureLoadControl *control)
{
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    // Without these the library prints its complaints to stderr.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI *raw = nullptr;
    if (wmf_api_create(&raw, flags, &options) != wmf_E_None) {
        if (raw)
            wmf_api_destroy(raw);
        ThrowUnreadable(fileName);
    }
    std::unique_ptr<wmfAPI, ApiDestroyer> api(raw);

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
    if (qint64(width) * height * kPixelBytes > PictureMemoryLimit() || width > 65535 ||
        height > 65535)
        throw OutOfMemoryError();

    // The library hands a drawn bitmap over only as a file it writes, and keeps the image
    // itself where no caller can free it; so it writes a PNG into memory.
    char *png = nullptr;
    size_t pngSize = 0;
    FILE *stream = open_memstream(&png, &pngSize);
    if (!stream)
        throw OutOfMemoryError();
    wmf_gd_t *device = WMF_GD_GetData(api.get());
    device->type = wmf_gd_png;
    device->file = stream;
    device->flags |= WMF_GD_OUTPUT_FILE;
    device->bbox = bbox;
    device->width = width;
    device->height = height;
    if (control)
        wmf_status_function(api.get(), control, ReportStatus);
    const wmf_error_t played = wmf_play(api.get(), 0, &bbox);
    api.reset();
    std::fclose(stream);
    const QImage drawn = QImage::fromData(QByteArray(png, qsizetype(pngSize)), "PNG");
    std::free(png);
    ThrowIfCancelled(control);
    if (played != wmf_E_None || drawn.isNull())
        ThrowUnreadable(fileName);
    // Whatever the metafile leaves undrawn is transparent; it shows white.
    return FlattenOverWhite(drawn);
}
