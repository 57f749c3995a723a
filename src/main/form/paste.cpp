#include "board/colourtext.h"
#include "main/form/tform1.h"
#include "picture/view/picturenavigator.h"
#include "picture/view/zoomlabel.h"
#include "platform/clipboardcontent.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Longer than any answer from a program that is alive, far shorter than the platform's
// timeout for one that is not.
constexpr qint64 kSilentOwnerMs = 1000;

// The wait cursor while a question to the clipboard's owner is open.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

void TForm1::PasteFromClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ClipboardContent content;
    QElapsedTimer asked;
    asked.start();
    if (data) {
        const BusyCursor busy;
        // A colour as text goes into the board; a picture is only fetched when there is none.
        content = ReadClipboard(*data, [](const QString &text) { return !ColourFromText(text); });
    }
    if (const std::optional<TColor> colour = ColourFromText(content.text)) {
        PickColour(*colour);
        return;
    }
    if (content.HasPicture()) {
        if (!PictureLoading())
            PastePicture(content);
        return;
    }
    QString notice;
    if (!content.offered && asked.elapsed() >= kSilentOwnerMs)
        notice = QStringLiteral("Die Zwischenablage antwortet nicht.");
    else if (!content.text.trimmed().isEmpty())
        notice = QStringLiteral("Keine Farbe in der Zwischenablage.");
    else
        notice = QStringLiteral("Die Zwischenablage enthält keine Farbe und kein Bild.");
    Navigator1->label()->ShowText(notice);
}
