#include "main/form/tform1.h"
#include "picture/decode/flatten.h"
#include "picture/load/pictureloadtask.h"
#include "picture/view/timage.h"
#include "platform/clipboardcontent.h"
#include "platform/scrollbox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>

void TForm1::ToolButton1Click()
{
    if (PictureLoading())
        return;
    if (!OpenPictureDialog1.Execute(dialogs()))
        return;
    if (OpenSchemeFile(OpenPictureDialog1.FileName))
        return;
    LoadAndShowPicture(OpenPictureDialog1.FileName);
}

void TForm1::OpenPictureFile(const QString &fileName)
{
    if (PictureLoading())
        return;
    // A dropped file or one named at start counts as chosen in the dialog, so its
    // folder is remembered the same way.
    OpenPictureDialog1.FileName = fileName;
    if (OpenSchemeFile(fileName))
        return;
    LoadAndShowPicture(fileName);
}

void TForm1::PastePicture(const ClipboardContent &content)
{
    if (PictureLoading())
        return;
    if (content.pictureBytes.isEmpty()) {
        // A picture handed over as an image object, with no encoded form, comes from a
        // program in this process and is decoded already. It is laid over white as an
        // opened file is: what shows is what is picked.
        if (!content.picture.isNull())
            ShowPicture(FlattenOverWhite(content.picture));
        return;
    }
    // Decoded in a decoder process like a file, so Escape and the limits apply.
    std::optional<QImage> picture =
        PictureLoad()->LoadBytes(content.pictureBytes, QStringLiteral("aus der Zwischenablage"));
    if (picture)
        ShowPicture(picture->convertToFormat(QImage::Format_RGB32));
}

void TForm1::LoadAndShowPicture(const QString &fileName)
{
    // The previous picture stays until the new one is complete; a cancelled load keeps it.
    // What of the new one is decoded already shows in its place meanwhile.
    std::optional<QImage> picture = PictureLoad()->Load(fileName);
    if (picture)
        ShowPicture(std::move(*picture));
}

PictureLoadTask *TForm1::PictureLoad()
{
    if (!pictureLoad_) {
        pictureLoad_ = new PictureLoadTask(ScrollBox1, this);
        connect(pictureLoad_, &PictureLoadTask::FirstRows, Image1, &TImage::ShowFirstRows);
        connect(pictureLoad_, &PictureLoadTask::RowsFinal, Image1, &TImage::SetFinalRows);
        connect(pictureLoad_, &PictureLoadTask::FirstRowsDropped, Image1, &TImage::DropFirstRows);
    }
    return pictureLoad_;
}

bool TForm1::PictureLoading() const
{
    return pictureLoad_ && pictureLoad_->IsRunning();
}

void TForm1::CancelPictureLoad()
{
    if (pictureLoad_)
        pictureLoad_->Cancel();
}

void TForm1::ShowPicture(QImage picture)
{
    // Only a decoded picture gets here: a file that fails leaves the shown one as it was.
    Image1->setPicture(std::move(picture));
    Image1->repaint();
    ScrollBox1->setFocus();
    GrafikGeladen = true;
    Image1->setCursor(Qt::CrossCursor);
    Label1->hide();
}

void TForm1::ScrollBox1MouseWheelDown()
{
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() + 15);
}

void TForm1::ScrollBox1MouseWheelUp()
{
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() - 15);
}
