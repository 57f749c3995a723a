/*
 * Main form handlers: one loads a picture chosen in the open dialog and shows it, the others
 * scroll the scroll box by 15 per wheel step.
 */
#include "main/app.h"
#include "picture/pictureloader.h"
#include "picture/timage.h"
#include "platform/scrollbox.h"

#include <QLabel>
#include <QScrollBar>

void TForm1::ToolButton1Click()
{
    if (!OpenPictureDialog1.Execute(dialogs()))
        return;
    // Decoded aside first: a file that fails leaves the shown picture as it was.
    Image1->setPicture(LoadPictureFile(OpenPictureDialog1.FileName));
    // LoadPictureFile throws when loading fails, so none of these steps run then.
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
