/*
 * Maps the program's own Ctrl and Ctrl+Shift shortcuts to undo, redo, copying the scheme, the
 * screen picture, the colour window and the two kinds of extraction, and carries out undo, redo
 * and copy. Each matched key runs its handler through RunHandler with the window's dialogs.
 */
#include "board/boardsnapshot.h"
#include "board/colourtext.h"
#include "main/form/tform1.h"
#include "platform/handlerguard.h"
#include "scheme/schemeexporter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

bool TForm1::SchemeKeyDown(const QKeyEvent &key)
{
    // The keypad flag is dropped, so Ctrl with a keypad key counts as plain Ctrl; any other
    // modifier, such as Alt, fails both tests and the key is not taken here.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers == Qt::ControlModifier;
    const bool controlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);

    void (TForm1::*handler)() = nullptr;
    if (control && key.key() == Qt::Key_Z)
        handler = &TForm1::UndoStep;
    else if ((control && key.key() == Qt::Key_Y) || (controlShift && key.key() == Qt::Key_Z))
        handler = &TForm1::RedoStep;
    else if (controlShift && key.key() == Qt::Key_C)
        handler = &TForm1::CopyScheme;
    else if (control && key.key() == Qt::Key_B)
        handler = &TForm1::ScreenPicture;
    else if (control && key.key() == Qt::Key_I)
        handler = &TForm1::ShowColourInfo;
    else if (control && key.key() == Qt::Key_E)
        handler = &TForm1::ExtractScheme;
    else if (controlShift && key.key() == Qt::Key_E)
        handler = &TForm1::ExtractVisibleScheme;
    // False lets the window's event filter go on to the sample keys.
    if (!handler)
        return false;
    RunHandler(dialogs(), [this, handler] { (this->*handler)(); });
    return true;
}

void TForm1::UndoStep()
{
    // An empty history gives no snapshot and leaves the board untouched.
    if (const std::optional<BoardSnapshot> before = History.Undo())
        Board->Restore(*before);
}

void TForm1::RedoStep()
{
    if (const std::optional<BoardSnapshot> after = History.Redo())
        Board->Restore(*after);
}

void TForm1::CopyScheme()
{
    // The same lines as the plain list file.
    const QByteArray lines = TxtExporter().Render(FilledSlots(*Board), {});
    // An empty scheme leaves whatever the clipboard held, as copying an empty slot does.
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(QString::fromLatin1(lines));
}
