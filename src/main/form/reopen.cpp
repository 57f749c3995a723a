/*
 * Opens a .tno palette or a GIMP palette as the board's scheme. The file is read in full before
 * anything changes. Then every slot is filled or emptied in one undoable step, and the mark goes
 * to the first empty slot. Lines or slots that held no valid colour are reported in one message
 * that lists at most ten numbers.
 */
#include "board/schemehistory.h"
#include "main/form/tform1.h"
#include "platform/tshape.h"
#include "scheme/schemereader.h"

#include <QStringList>

namespace {

// The box must fit on the screen however many lines a file gets wrong.
constexpr qsizetype kListedSkipped = 10;

QString SkippedMessage(const QString &path, SchemeFileKind kind, const QList<int> &skipped)
{
    QStringList numbers;
    for (qsizetype i = 0; i < skipped.size() && i < kListedSkipped; ++i)
        numbers << QString::number(skipped[i]);
    QString list = numbers.join(QStringLiteral(", "));
    // With 13 skipped entries, for example, the first ten numbers are listed and " … und 3
    // weitere" follows them.
    if (skipped.size() > kListedSkipped)
        list += QStringLiteral(" … und %1 weitere").arg(skipped.size() - kListedSkipped);
    if (kind == SchemeFileKind::Palette)
        return QStringLiteral("In %1 steht für diese Plätze keine gültige Farbe; sie bleiben "
                              "leer: %2")
            .arg(path, list);
    return QStringLiteral("In %1 sind diese Zeilen keine gültige Farbe und wurden übersprungen: %2")
        .arg(path, list);
}

} // namespace

bool TForm1::OpenSchemeFile(const QString &fileName)
{
    const SchemeFileKind kind = SchemeFileKindOf(fileName);
    // False hands the file back to the caller, which loads it as a picture.
    if (kind == SchemeFileKind::None)
        return false;
    // Read completely first: a file that cannot be used leaves the board as it was.
    const OpenedScheme scheme = kind == SchemeFileKind::Palette ? ReadPaletteScheme(fileName)
                                                                : ReadGimpPaletteScheme(fileName);
    {
        const SchemeStep step(*Board, History);
        int firstEmpty = 0;
        for (int n = 1; n <= SwatchBoard::kSlotCount; ++n) {
            const std::optional<TColor> colour = scheme.colours[n - 1];
            if (colour) {
                Board->Fill(n, *colour);
            } else {
                Board->Empty(n);
                if (firstEmpty == 0)
                    firstEmpty = n;
            }
        }
        // A full scheme sends the mark back to slot 1, so the next pick overwrites the first
        // colour.
        Marke = firstEmpty == 0 ? 1 : firstEmpty;
        Markierung();
    }
    SchemeOpened = true;
    if (!scheme.skipped.isEmpty())
        dialogs().ShowMessage(SkippedMessage(fileName, kind, scheme.skipped));
    return true;
}
