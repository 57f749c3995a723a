#include "main/form/tform1.h"
#include "picture/screen/screengrabber.h"
#include "picture/view/picturenavigator.h"
#include "picture/view/timage.h"
#include "picture/view/viewtransform.h"
#include "picture/view/zoomlabel.h"
#include "platform/error.h"
#include "platform/scrollbox.h"

#include <QCursor>
#include <QScrollBar>

void TForm1::ScreenPicture()
{
    if (PictureLoading() || screenGrabbing_)
        return;
    screenGrabbing_ = true;
    const ScreenShot shot = ScreenGrabber(this).Grab();
    screenGrabbing_ = false;
    if (shot.cancelled)
        return;
    if (shot.image.isNull())
        throw EImgError(shot.failure);
    // Shown as a pasted picture is: the scheme and its history stay.
    ShowPicture(shot.image);
    ShowScreenSpot(shot.pointer);
    // A screenshot has no file name to tell it by: its size and time say which one it is.
    Navigator1->label()->ShowText(QStringLiteral("Bildschirmfoto %1 × %2, %3")
                                      .arg(shot.image.width())
                                      .arg(shot.image.height())
                                      .arg(shot.taken.toString(QStringLiteral("HH:mm:ss"))));
}

// The window is a pane onto the desktop behind it: the screen pixel that lay under the
// pointer shows under it again, so the next press takes exactly that pixel.
void TForm1::ShowScreenSpot(QPoint spot)
{
    QWidget *viewport = ScrollBox1->viewport();
    if (spot.x() < 0)
        spot = QPoint(Image1->picture().width() / 2, Image1->picture().height() / 2);
    const QPointF inView = ViewTransform(Image1->zoom()).toView(QPointF(spot) + QPointF(0.5, 0.5));
    QPoint at = viewport->mapFromGlobal(QCursor::pos());
    if (!viewport->rect().contains(at))
        at = viewport->rect().center();
    ScrollBox1->horizontalScrollBar()->setValue(int(inView.x()) - at.x());
    ScrollBox1->verticalScrollBar()->setValue(int(inView.y()) - at.y());
    Image1->repeatPointerMove();
}
