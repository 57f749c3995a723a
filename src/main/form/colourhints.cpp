#include "main/form/tform1.h"
#include "platform/tshape.h"

#include <QClipboard>
#include <QGuiApplication>

QString ColourHexText(TColor color)
{
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(color), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(color), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString ColourHint(TColor color)
{
    return QStringLiteral("%1\nR %2, G %3, B %4")
        .arg(ColourHexText(color))
        .arg(GetRValue(color))
        .arg(GetGValue(color))
        .arg(GetBValue(color));
}

QString TForm1::HintAt(const QWidget *control) const
{
    // Frames and faces show a hint only while they are seen: a slot's or the preview's
    // cover lies on top of them otherwise and has no hint.
    const QString name = control->objectName();
    if (!name.startsWith(QLatin1String("Farbschema1_")) &&
        !name.startsWith(QLatin1String("Farbschema2_")))
        return {};
    const int number = name.mid(12).toInt();
    return ColourHint(Element(2, number)->BrushColor());
}

void TForm1::CopyMarkedColour()
{
    if (!Element(3, Marke)->isHidden())
        return;
    QGuiApplication::clipboard()->setText(ColourHexText(Element(2, Marke)->BrushColor()));
}
