#include "picture/decode/jpegdecoder.h"

#include "picture/decode/colourprofile.h"
#include "picture/decode/exiforientation.h"
#include "picture/decode/loadcontrol.h"
#include "picture/decode/memorylimit.h"
#include "picture/decode/orientedrows.h"
#include "picture/decode/picturestorage.h"
#include "platform/error.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// A hostile file can hold thousands of tiny scans, and libjpeg walks every block of the
// picture once per scan, so the number of scans allowed shrinks as the picture grows.
// Real progressive files have about ten.
constexpr int kMaxScans = 1000;
constexpr int kMinScanLimit = 100;
constexpr qint64 kScanPixelBudget = qint64(kMaxScans) * 4'000'000;
constexpr int kTooManyScansCode = -1;
constexpr int kCancelledCode = -2;
constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr unsigned int kMaxMarkerBytes = 0xFFFF;
constexpr int kGreyLevels = 236;
constexpr int kRowBatch = 16;
// Huffman coding spends at least one bit on every 8x8 block of the first component (its
// DC difference), so a whole picture takes at least a byte per 512 pixels. A file under an
// eighth of that is not a cut-off photo but a header that claims what no data backs, and
// decoding it would fill gigabytes with grey. Arithmetic coding has no such floor, so its
// files are left to the memory limit.
constexpr qint64 kMaxPixelsPerByte = 4096;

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
    // Print workflows write CMYK or YCCK; libjpeg hands both over as CMYK.
    bool cmyk;
    PictureLoadControl *control;
    JOCTET *iccProfile;
    unsigned int iccLength;
    qint64 memoryNeeded;
    int scanLimit;
    unsigned int scaleDenom;
    // Where the rows go as they come, by the picture's EXIF orientation.
    OrientedRows rows;
    // Rows leave the decoder as they stay: reported one batch at a time.
    bool fillsFromTop;
    int failCode;
    // The quantiser's grey levels, copied out before libjpeg frees its colour map.
    int greyLevels[256];
    int greyLevelCount;
};

void TrapError(j_common_ptr common)
{
    auto *job = static_cast<Job *>(common->client_data);
    if (job->failCode == 0)
        job->failCode = common->err->msg_code;
    std::longjmp(job->trap.jump, 1);
}

// A damaged but readable file should still give a picture, so warnings are dropped.
void IgnoreMessage(j_common_ptr, int)
{}

// libjpeg calls this once per row of blocks, often enough to notice a cancel at once.
void WatchProgress(j_common_ptr common)
{
    auto *job = static_cast<Job *>(common->client_data);
    if (job->cinfo.input_scan_number > job->scanLimit) {
        job->failCode = kTooManyScansCode;
        TrapError(common);
    }
    PictureLoadControl *control = job->control;
    if (!control)
        return;
    if (control->cancelled.load(std::memory_order_relaxed)) {
        job->failCode = kCancelledCode;
        TrapError(common);
    }
    const jpeg_progress_mgr &p = job->progress;
    if (p.pass_limit > 0 && p.total_passes > 0) {
        const double done =
            (p.completed_passes + double(p.pass_counter) / p.pass_limit) / p.total_passes;
        control->permille.store(int(std::clamp(done, 0.0, 1.0) * 1000), std::memory_order_relaxed);
    }
}

qint64 RoundUp(qint64 value, qint64 step)
{
    return (value + step - 1) / step * step;
}

qint64 EstimateMemory(j_decompress_ptr cinfo, bool multiScan)
{
    const qint64 width = cinfo->output_width;
    const qint64 height = cinfo->output_height;
    const qint64 pixelBytes = cinfo->quantize_colors ? 1 : cinfo->out_color_components;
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
    if (setjmp(job->trap.jump))
        return false;
    j_decompress_ptr cinfo = &job->cinfo;
    jpeg_create_decompress(cinfo);
    cinfo->client_data = job;
    cinfo->mem->max_memory_to_use = long(PictureMemoryLimit());
    jpeg_mem_src(cinfo, job->data, job->size);
    jpeg_save_markers(cinfo, kExifMarker, kMaxMarkerBytes);
    jpeg_save_markers(cinfo, kIccMarker, kMaxMarkerBytes);
    jpeg_read_header(cinfo, TRUE);
    if (!jpeg_read_icc_profile(cinfo, &job->iccProfile, &job->iccLength))
        job->iccProfile = nullptr;

    cinfo->scale_num = 1;
    cinfo->scale_denom = std::max(job->scaleDenom, 1u);
    cinfo->dct_method = JDCT_ISLOW;
    cinfo->do_block_smoothing = TRUE;
    job->grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    job->cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (job->cmyk) {
        cinfo->out_color_space = JCS_CMYK;
        cinfo->quantize_colors = FALSE;
    } else if (job->grey) {
        cinfo->quantize_colors = TRUE;
        cinfo->desired_number_of_colors = kGreyLevels;
        cinfo->two_pass_quantize = FALSE;
        cinfo->dither_mode = JDITHER_FS;
    } else {
        cinfo->out_color_space = JCS_RGB;
        cinfo->quantize_colors = FALSE;
    }
    jpeg_calc_output_dimensions(cinfo);
    const qint64 pixels = qint64(cinfo->image_width) * cinfo->image_height;
    job->scanLimit = int(std::clamp<qint64>(kScanPixelBudget / std::max<qint64>(pixels, 1),
                                            kMinScanLimit, kMaxScans));
    job->progress.progress_monitor = WatchProgress;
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
    if (cinfo->output_components != (job->grey ? 1 : job->cmyk ? 4 : 3)) {
        job->failCode = JERR_CONVERSION_NOTIMPL;
        return false;
    }
    JSAMPROW rows[kMaxBandRows];
    const int batch = job->rows.band ? job->rows.bandRows : kRowBatch;
    while (cinfo->output_scanline < cinfo->output_height) {
        const int first = int(cinfo->output_scanline);
        const int count = std::min(batch, int(cinfo->output_height) - first);
        for (int i = 0; i < count; ++i)
            rows[i] = RowTarget(job->rows, first + i, i);
        const int got = int(jpeg_read_scanlines(cinfo, rows, JDIMENSION(count)));
        PlaceRows(job->rows, first, got);
        if (job->fillsFromTop)
            PictureStorage::RowsDone(job->control, int(cinfo->output_scanline));
    }
    if (job->grey) {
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
    ~JobOwner()
    {
        jpeg_destroy_decompress(&job_.cinfo);
        std::free(job_.iccProfile);
    }
    JobOwner(const JobOwner &) = delete;
    JobOwner &operator=(const JobOwner &) = delete;

    Job &job() { return job_; }

private:
    Job job_{};
};

[[noreturn]] void ThrowJpegError(const Job &job)
{
    if (job.failCode == kCancelledCode)
        throw EPictureLoadCancelled();
    if (job.failCode == kTooManyScansCode)
        throw EImgError(QStringLiteral("JPEG-Fehler: Die Datei hat mehr als %1 Bilddurchläufe")
                            .arg(job.scanLimit));
    throw EImgError(QStringLiteral("JPEG-Fehler #%1").arg(job.failCode));
}

void RefuseEmptyClaim(const jpeg_decompress_struct &cinfo, qint64 fileBytes)
{
    const qint64 pixels = qint64(cinfo.image_width) * cinfo.image_height;
    if (cinfo.arith_code || pixels / kMaxPixelsPerByte <= fileBytes)
        return;
    throw EImgError(QStringLiteral("JPEG-Fehler: Die Datei ist viel zu klein für %1 × %2 "
                                   "Bildpunkte")
                        .arg(cinfo.image_width)
                        .arg(cinfo.image_height));
}

int OrientationOf(const jpeg_decompress_struct &cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker != kExifMarker)
            continue;
        const int orientation = ExifOrientation(QByteArray::fromRawData(
            reinterpret_cast<const char *>(m->data), qsizetype(m->data_length)));
        if (orientation != 1)
            return orientation;
    }
    return 1;
}

QImage::Format OutputFormat(const Job &job)
{
    if (job.grey)
        return QImage::Format_Indexed8;
    // Four bytes a pixel hold the inks first and the RGB they become afterwards.
    return job.cmyk ? QImage::Format_RGB32 : QImage::Format_RGB888;
}

} // namespace

QImage DecodeJpeg(const QByteArray &bytes, PictureLoadControl *control)
{
    return DecodeJpegScaled(bytes, 1, nullptr, control);
}

QImage DecodeJpegScaled(const QByteArray &bytes, int scaleDenom, QSize *fullSize,
                        PictureLoadControl *control)
{
    JobOwner owner(bytes);
    Job &job = owner.job();
    job.scaleDenom = unsigned(std::clamp(scaleDenom, 1, 8));
    job.control = control;
    if (!ReadHeader(&job))
        ThrowJpegError(job);
    const int orientation = OrientationOf(job.cinfo);
    if (fullSize) {
        // The size as shown: orientations 5 to 8 stand the picture on its side.
        *fullSize = QSize(int(job.cinfo.image_width), int(job.cinfo.image_height));
        if (RowsBecomeColumns(orientation))
            fullSize->transpose();
    }
    OrientedRows &rows = job.rows;
    rows.width = int(job.cinfo.output_width);
    rows.height = int(job.cinfo.output_height);
    rows.orientation = orientation;
    rows.pixelBytes = job.grey ? 1 : job.cmyk ? 4 : 3;
    const bool turned = RowsBecomeColumns(orientation);
    const qsizetype rowBytes = qsizetype(rows.width) * rows.pixelBytes;
    const int bandRows = BandRowsFor(rowBytes, rows.height);
    const qint64 bandBytes = turned ? BandBytesFor(bandRows, rowBytes, rows.pixelBytes) : 0;
    if (job.memoryNeeded + bytes.size() + bandBytes > PictureMemoryLimit())
        throw OutOfMemoryError();
    RefuseEmptyClaim(job.cinfo, bytes.size());

    QSize shown(rows.width, rows.height);
    if (turned)
        shown.transpose();
    QImage image = PictureStorage::NewPicture(shown.width(), shown.height(), OutputFormat(job));
    if (image.isNull())
        throw OutOfMemoryError();
    rows.pixels = image.bits();
    rows.bytesPerLine = image.bytesPerLine();
    std::unique_ptr<unsigned char[]> band;
    if (turned) {
        band.reset(new (std::nothrow) unsigned char[size_t(bandBytes)]);
        if (!band)
            throw OutOfMemoryError();
        rows.band = band.get();
        rows.bandBytesPerLine = rowBytes;
        rows.bandRows = bandRows;
        rows.runs = rows.band + bandRows * rowBytes;
    }
    const QByteArray profile =
        job.iccProfile
            ? QByteArray(reinterpret_cast<const char *>(job.iccProfile), qsizetype(job.iccLength))
            : QByteArray();
    // A baseline colour picture whose rows are final where they are decoded (not turned, at
    // most mirrored) and that nothing converts afterwards can be shown row by row.
    job.fillsFromTop = job.scaleDenom == 1 && !job.grey && !job.cmyk &&
                       RowsFinalFromTop(orientation) && !jpeg_has_multiple_scans(&job.cinfo) &&
                       LeavesRgbAsIs(profile);
    if (job.fillsFromTop)
        PictureStorage::FillsFromTop(image, control);
    if (!DecodeRows(&job))
        ThrowJpegError(job);

    if (job.grey) {
        QList<QRgb> table(job.greyLevelCount);
        for (int i = 0; i < job.greyLevelCount; ++i)
            table[i] = qRgb(job.greyLevels[i], job.greyLevels[i], job.greyLevels[i]);
        image.setColorTable(table);
    }

    if (job.cmyk)
        CmykToRgb(image, job.cinfo.saw_Adobe_marker, profile);
    else if (!profile.isEmpty() && !job.fillsFromTop)
        ConvertToSrgb(image, profile);
    ThrowIfCancelled(control);
    return image;
}

qint64 JpegDecodeMemory(const QByteArray &bytes)
{
    JobOwner owner(bytes);
    if (!ReadHeader(&owner.job()))
        ThrowJpegError(owner.job());
    return owner.job().memoryNeeded + bytes.size();
}
