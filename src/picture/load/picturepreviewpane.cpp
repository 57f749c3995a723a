/*
 * Makes the dialog's preview on a QtConcurrent worker and shows it on the UI thread. Each ShowFile
 * takes the next number from a counter shared with the workers and cancels the previous decode;
 * only a result whose number is still the newest is presented. A scheme reader, when set, looks
 * first; other files go to the isolated picture preview.
 */
#include "picture/load/picturepreviewpane.h"

#include "picture/decode/loadcontrol.h"
#include "picture/load/picturepreview.h"
#include "picture/sandbox/isolateddecode.h"
#include "platform/handlerguard.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QtConcurrent>

PicturePreviewPane::PicturePreviewPane(QWidget *parent, SchemeReader schemeReader)
    : FilePreview(parent), schemeReader_(std::move(schemeReader))
{
    setObjectName(QStringLiteral("PicturePreviewPane"));
    picture_ = new QLabel(this);
    picture_->setFixedSize(PictureBox);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);
    caption_ = new QLabel(this);
    caption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    caption_->setWordWrap(true);
    caption_->setFixedWidth(PictureBox.width());
    caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
    layout->addWidget(caption_);
    layout->addStretch(1);
}

PicturePreviewPane::~PicturePreviewPane()
{
    // Stops the running decode; the worker keeps its own share of the control.
    if (decoding_)
        decoding_->cancelled = true;
}

QString PicturePreviewPane::Caption() const
{
    return caption_->text();
}

void PicturePreviewPane::ShowFile(const QString &path)
{
    // Queued workers see the new number, so one started for an older request returns at once.
    const int request = ++*latest_;
    // A decoder still busy with the file the cursor has left would only waste its work.
    if (decoding_)
        decoding_->cancelled = true;
    decoding_.reset();
    // An empty path or anything but a regular file clears the pane at once.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Present(PicturePreview{});
        return;
    }
    // The frame inside the picture's square is the style's, so the room is measured.
    const QSize box = picture_->contentsRect().size();
    decoding_ = std::make_shared<PictureLoadControl>();
    const std::shared_ptr<PictureLoadControl> stop = decoding_;
    auto *watcher = new QFutureWatcher<PicturePreview>(this);
    // Runs on the UI thread; a stale result is dropped, but its watcher is still deleted.
    connect(watcher, &QFutureWatcher<PicturePreview>::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        if (request == *latest_)
            Present(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        [path, box, request, latest = latest_, stop, reader = schemeReader_]() -> PicturePreview {
            if (request != *latest)
                return {};
            if (reader) {
                std::optional<SchemeSwatches> swatches;
                const std::optional<QString> error = CaughtError([&] { swatches = reader(path); });
                if (error)
                    return PicturePreview{{}, {}, ErrorBoxText(*error), {}};
                // A file the reader does not claim falls through to the picture preview.
                if (swatches)
                    return MakeSchemePreview(*swatches, box);
            }
            try {
                return MakePicturePreviewIsolated(path, box, stop.get());
            } catch (const EPictureLoadCancelled &) {
                return {};
            }
        }));
}

void PicturePreviewPane::Present(const PicturePreview &preview)
{
    shown_ = preview.picture;
    picture_->setPixmap(shown_.isNull() ? QPixmap() : QPixmap::fromImage(shown_));
    // A caption, as schemes have, wins; otherwise the size is shown, or the error when there is
    // one.
    if (!preview.caption.isEmpty())
        caption_->setText(preview.caption);
    else
        caption_->setText(preview.error.isEmpty() && preview.fullSize.isValid()
                              ? PictureSizeText(preview.fullSize)
                              : preview.error);
    emit Shown();
}
