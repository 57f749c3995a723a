/*
 * Decodes JPEG bytes with libjpeg straight into a QImage: RGB888 for colour files, and Indexed8
 * with a grey colour table for greyscale ones, which libjpeg quantises with Floyd–Steinberg
 * dithering. A Job holds every piece of libjpeg state, and JobOwner installs the error handlers
 * and destroys the decompressor on every way out. ReadHeader must run before DecodeRows, because
 * it sets the scaling, the output format, the scan limit and the memory estimate that
 * DecodeJpegScaled checks before it allocates the picture. libjpeg errors longjmp back to the
 * function that set the jump, which returns false so that the caller throws EImgError outside any
 * setjmp frame.
 */
#include "picture/jpegdecoder.h"

#include "picture/pictureloader.h"
#include "platform/error.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// A hostile file can hold thousands of tiny scans, and libjpeg walks every block of the
// picture once per scan, so the number of scans allowed shrinks as the picture grows.
// Real progressive files have about ten.
constexpr int kMaxScans = 1000;
// With the budget below, a 4-megapixel picture may have all 1000 scans, a 24-megapixel one 166,
// and a 100-megapixel one would get 40 but is raised to this floor.
constexpr int kMinScanLimit = 100;
constexpr qint64 kScanPixelBudget = qint64(kMaxScans) * 4'000'000;
// Stored in failCode to mark the scan limit; libjpeg's own message codes are never negative.
constexpr int kTooManyScansCode = -1;
constexpr int kGreyLevels = 236;
// Rows handed to each jpeg_read_scanlines call, so the row pointer array stays on the stack.
constexpr int kRowBatch = 16;

// libjpeg is given a pointer to pub as its error manager, and the jump buffer travels beside it.
struct ErrorTrap {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Everything libjpeg touches lives in this plain struct, and the only frames a longjmp
// crosses are libjpeg's own and ReadHeader/DecodeRows, none of which own a C++ object.
struct Job {
    jpeg_decompress_struct cinfo;
    ErrorTrap trap;
    jpeg_progress_mgr progress;
    const unsigned char *data;
    unsigned long size;
    bool grey;
    qint64 memoryNeeded;
    int scanLimit;
    unsigned int scaleDenom;
    unsigned char *pixels;
    qsizetype bytesPerLine;
    // The first libjpeg message code that failed, or kTooManyScansCode; zero means no failure so
    // far.
    int failCode;
    // The quantiser's grey levels, copied out before libjpeg frees its colour map.
    int greyLevels[256];
    int greyLevelCount;
};

void TrapError(j_common_ptr common)
{
    auto *job = static_cast<Job *>(common->client_data);
    // Only the first code is kept, so the report names the original cause rather than a later one.
    if (job->failCode == 0)
        job->failCode = common->err->msg_code;
    std::longjmp(job->trap.jump, 1);
}

// A damaged but readable file should still give a picture, so warnings are dropped.
void IgnoreMessage(j_common_ptr, int)
{}

// libjpeg calls the progress monitor repeatedly while it reads input, so a file that goes past the
// limit is stopped during decoding.
void LimitScans(j_common_ptr common)
{
    auto *job = static_cast<Job *>(common->client_data);
    if (job->cinfo.input_scan_number > job->scanLimit) {
        job->failCode = kTooManyScansCode;
        TrapError(common);
    }
}

// For example, RoundUp(10, 4) gives 12.
qint64 RoundUp(qint64 value, qint64 step)
{
    return (value + step - 1) / step * step;
}

// For a 4000×3000 colour picture read in one pass, this gives 12000 × 3000 = 36,000,000 bytes,
// plus 1,024,000 for row buffers.
qint64 EstimateMemory(j_decompress_ptr cinfo, bool multiScan)
{
    const qint64 width = cinfo->output_width;
    const qint64 height = cinfo->output_height;
    const qint64 pixelBytes = cinfo->quantize_colors ? 1 : cinfo->out_color_components;
    // Each row is rounded to 4 bytes, the QImage row alignment that the decoded picture is written
    // into.
    qint64 total = RoundUp(width * pixelBytes, 4) * height;
    if (multiScan) {
        // Files that are not decoded in one pass keep every DCT coefficient of the picture.
        for (int c = 0; c < cinfo->num_components; ++c) {
            const jpeg_component_info &comp = cinfo->comp_info[c];
            total += RoundUp(comp.width_in_blocks, comp.h_samp_factor) *
                     RoundUp(comp.height_in_blocks, comp.v_samp_factor) * DCTSIZE2 *
                     qint64(sizeof(JCOEF));
        }
    }
    // Row buffers of the sampling, colour conversion and dithering stages.
    total += width * 256;
    return total;
}

bool ReadHeader(Job *job)
{
    // setjmp returns nonzero when TrapError jumps back during any call below.
    if (setjmp(job->trap.jump))
        return false;
    j_decompress_ptr cinfo = &job->cinfo;
    jpeg_create_decompress(cinfo);
    cinfo->client_data = job;
    // kPictureMemoryLimit also caps libjpeg's own allocations.
    cinfo->mem->max_memory_to_use = kPictureMemoryLimit;
    jpeg_mem_src(cinfo, job->data, job->size);
    jpeg_read_header(cinfo, TRUE);

    cinfo->scale_num = 1;
    cinfo->scale_denom = std::max(job->scaleDenom, 1u);
    cinfo->dct_method = JDCT_ISLOW;
    cinfo->do_block_smoothing = TRUE;
    job->grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    if (job->grey) {
        cinfo->quantize_colors = TRUE;
        cinfo->desired_number_of_colors = kGreyLevels;
        cinfo->two_pass_quantize = FALSE;
        cinfo->dither_mode = JDITHER_FS;
    } else {
        cinfo->out_color_space = JCS_RGB;
        cinfo->quantize_colors = FALSE;
    }
    // Must follow the scale and format settings, because output_width, output_height and the
    // component count come from them.
    jpeg_calc_output_dimensions(cinfo);
    const qint64 pixels = qint64(cinfo->image_width) * cinfo->image_height;
    // The limit is based on the full image size rather than the scaled output, since every scan is
    // read whatever the scale.
    job->scanLimit = int(std::clamp<qint64>(kScanPixelBudget / std::max<qint64>(pixels, 1),
                                            kMinScanLimit, kMaxScans));
    job->progress.progress_monitor = LimitScans;
    cinfo->progress = &job->progress;
    job->memoryNeeded = EstimateMemory(cinfo, jpeg_has_multiple_scans(cinfo));
    return true;
}

bool DecodeRows(Job *job)
{
    if (setjmp(job->trap.jump))
        return false;
    j_decompress_ptr cinfo = &job->cinfo;
    jpeg_start_decompress(cinfo);
    // The buffer was sized for one byte per pixel for grey and three for colour, so any other
    // count is refused before a row is written.
    if (cinfo->output_components != (job->grey ? 1 : 3)) {
        job->failCode = JERR_CONVERSION_NOTIMPL;
        return false;
    }
    JSAMPROW rows[kRowBatch];
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION first = cinfo->output_scanline;
        const int count = int(std::min<JDIMENSION>(kRowBatch, cinfo->output_height - first));
        for (int i = 0; i < count; ++i)
            rows[i] = job->pixels + (first + i) * job->bytesPerLine;
        jpeg_read_scanlines(cinfo, rows, JDIMENSION(count));
    }
    if (job->grey) {
        // The count is capped at 256 to keep greyLevels in bounds, and the map is copied before
        // jpeg_finish_decompress frees it.
        job->greyLevelCount = std::min(cinfo->actual_number_of_colors, 256);
        for (int i = 0; i < job->greyLevelCount; ++i)
            job->greyLevels[i] = cinfo->colormap[0][i];
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

class JobOwner {
public:
    explicit JobOwner(const QByteArray &bytes)
    {
        job_.cinfo.err = jpeg_std_error(&job_.trap.pub);
        job_.trap.pub.error_exit = TrapError;
        job_.trap.pub.emit_message = IgnoreMessage;
        job_.cinfo.client_data = &job_;
        job_.data = reinterpret_cast<const unsigned char *>(bytes.constData());
        job_.size = static_cast<unsigned long>(bytes.size());
    }
    ~JobOwner() { jpeg_destroy_decompress(&job_.cinfo); }
    JobOwner(const JobOwner &) = delete;
    JobOwner &operator=(const JobOwner &) = delete;

    Job &job() { return job_; }

private:
    // Value-initialising the Job zeroes failCode, scaleDenom and the pointers before any libjpeg
    // call.
    Job job_{};
};

[[noreturn]] void ThrowJpegError(const Job &job)
{
    if (job.failCode == kTooManyScansCode)
        throw EImgError(QStringLiteral("JPEG-Fehler: Die Datei hat mehr als %1 Bilddurchläufe")
                            .arg(job.scanLimit));
    throw EImgError(QStringLiteral("JPEG-Fehler #%1").arg(job.failCode));
}

[[noreturn]] void ThrowOutOfMemory()
{
    throw EImgError(QStringLiteral("Zu wenig Arbeitsspeicher"));
}

} // namespace

QImage DecodeJpeg(const QByteArray &bytes)
{
    return DecodeJpegScaled(bytes, 1, nullptr);
}

QImage DecodeJpegScaled(const QByteArray &bytes, int scaleDenom, QSize *fullSize)
{
    JobOwner owner(bytes);
    Job &job = owner.job();
    // The denominator is clamped to 1..8, the range of libjpeg's DCT scaling.
    job.scaleDenom = unsigned(std::clamp(scaleDenom, 1, 8));
    if (!ReadHeader(&job))
        ThrowJpegError(job);
    if (fullSize)
        *fullSize = QSize(int(job.cinfo.image_width), int(job.cinfo.image_height));
    // The compressed bytes count against the limit too, since they stay in memory for the whole
    // decode.
    if (job.memoryNeeded + bytes.size() > kPictureMemoryLimit)
        ThrowOutOfMemory();

    QImage image(int(job.cinfo.output_width), int(job.cinfo.output_height),
                 job.grey ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    if (image.isNull())
        ThrowOutOfMemory();
    job.pixels = image.bits();
    job.bytesPerLine = image.bytesPerLine();
    if (!DecodeRows(&job))
        ThrowJpegError(job);

    // Palette index i holds grey level greyLevels[i], so the table turns the quantised indices
    // back into grey values.
    if (job.grey) {
        QList<QRgb> table(job.greyLevelCount);
        for (int i = 0; i < job.greyLevelCount; ++i)
            table[i] = qRgb(job.greyLevels[i], job.greyLevels[i], job.greyLevels[i]);
        image.setColorTable(table);
    }
    return image;
}

// Reads only the header and returns the same estimate DecodeJpegScaled checks, so a caller can ask
// before it decodes.
qint64 JpegDecodeMemory(const QByteArray &bytes)
{
    JobOwner owner(bytes);
    if (!ReadHeader(&owner.job()))
        ThrowJpegError(owner.job());
    return owner.job().memoryNeeded + bytes.size();
}
