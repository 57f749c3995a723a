#include "board/boardaccessible.h"

#include "board/colourtext.h"
#include "board/swatchboard.h"
#include "platform/tshape.h"

#include <QAccessibleWidget>
#include <QCoreApplication>

namespace {

struct ElementName {
    int layer = 0; // 0: not a board element
    int number = 0;
};

ElementName ParseName(const QObject *element)
{
    ElementName name;
    name.number = SwatchBoard::SlotOf(element, &name.layer);
    return name;
}

// While the board is being built, its later elements do not exist yet.
TShape *Sibling(const QWidget *element, int layer, int number)
{
    const SwatchBoard *board = SwatchBoard::Of(element);
    return board ? board->Element(layer, number) : nullptr;
}

class BoardElementAccessible : public QAccessibleWidget {
public:
    explicit BoardElementAccessible(TShape *shape) : QAccessibleWidget(shape, QAccessible::Graphic)
    {}

    QAccessible::Role role() const override
    {
        const ElementName name = ParseName(widget());
        return name.layer == SwatchBoard::kFace && name.number <= SwatchBoard::kSlotCount
                   ? QAccessible::Button
                   : QAccessible::Graphic;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A slot is one thing to a reader: its face speaks, frame and cover are silent.
        const ElementName name = ParseName(widget());
        if (name.layer == 1 || name.layer == 3)
            state.invisible = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const auto *shape = static_cast<const TShape *>(widget());
        const ElementName name = ParseName(shape);
        if (name.layer != 2)
            return QAccessibleWidget::text(t);
        // Until its cover is lifted, a slot or the preview shows no colour at all.
        const TShape *cover = Sibling(shape, 3, name.number);
        const QString colour = cover && cover->isHidden()
                                   ? ColourHexText(ColorToRGB(shape->BrushColor()))
                                   : QStringLiteral("leer");
        if (name.number == SwatchBoard::kPreview)
            return QStringLiteral("Vorschau: %1").arg(colour);
        return QStringLiteral("Farbe %1: %2").arg(name.number).arg(colour);
    }

    QStringList actionNames() const override
    {
        return role() == QAccessible::Button ? QStringList{pressAction()} : QStringList{};
    }

    // Pressing a slot from the reader selects it, as a mouse press on it does.
    void doAction(const QString &action) override
    {
        if (action == pressAction() && role() == QAccessible::Button) {
            auto *shape = static_cast<TShape *>(widget());
            emit shape->MouseDown(shape);
        }
    }
};

QAccessibleInterface *BoardElementFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TShape") && object && object->isWidgetType())
        return new BoardElementAccessible(static_cast<TShape *>(object));
    return nullptr;
}

// Before any widget exists, so no shape is ever given a plain interface first.
void InstallFactory()
{
    QAccessible::installFactory(BoardElementFactory);
}
Q_COREAPP_STARTUP_FUNCTION(InstallFactory)

void AnnounceNameChange(QObject *face)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(face, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void AnnounceBoardChanges(const SwatchBoard &board)
{
    for (int n = 1; n <= SwatchBoard::kPreview; ++n) {
        TShape *face = board.Element(SwatchBoard::kFace, n);
        TShape *cover = board.Element(SwatchBoard::kCover, n);
        const auto announce = [face] { AnnounceNameChange(face); };
        QObject::connect(face, &TShape::LookChanged, face, announce);
        QObject::connect(cover, &TShape::LookChanged, face, announce);
    }
}
