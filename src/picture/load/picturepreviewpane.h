#pragma once

#include "picture/load/picturepreview.h"
#include "platform/filepreview.h"

#include <QImage>
#include <atomic>
#include <functional>
#include <memory>

class QLabel;
struct PictureLoadControl;

// The picture-open dialog's pane: the picture under the cursor fitted into a square, and
// below it its size in pixels or the reason it cannot be read. Files are read off the UI
// thread, so the dialog keeps answering while a big photo is decoded.
class PicturePreviewPane : public FilePreview {
    Q_OBJECT
public:
    // Reads a scheme file's colours; nothing when the file is no scheme, EImgError with the
    // reason when it is one that cannot be read. Called off the UI thread.
    using SchemeReader = std::function<std::optional<SchemeSwatches>(const QString &path)>;

    explicit PicturePreviewPane(QWidget *parent = nullptr, SchemeReader schemeReader = {});
    ~PicturePreviewPane() override;

    void ShowFile(const QString &path) override;

    QString Caption() const;
    QImage Picture() const { return shown_; }

    static constexpr QSize PictureBox{200, 200};

signals:
    // The pane shows the result for the file it was last given.
    void Shown();

private:
    void Present(const PicturePreview &preview);

    SchemeReader schemeReader_;
    QLabel *picture_ = nullptr;
    QLabel *caption_ = nullptr;
    QImage shown_;
    // Each request takes the next number; only the result of the newest is shown, and
    // requests still queued when a newer one arrives are skipped unread.
    std::shared_ptr<std::atomic<int>> latest_ = std::make_shared<std::atomic<int>>(0);
    // The newest request's decode; the decoder of one no longer wanted is killed.
    std::shared_ptr<PictureLoadControl> decoding_;
};
