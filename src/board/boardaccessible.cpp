#include "board/boardaccessible.h"

#include "main/form/tform1.h"
#include "platform/tshape.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QRegularExpression>

namespace {

struct ElementName {
    int layer = 0; // 0: not a board element
    int number = 0;
};

ElementName ParseName(const QString &objectName)
{
    static const QRegularExpression pattern(QStringLiteral("^Farbschema([123])_(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(objectName);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

TShape *Sibling(const QWidget *element, int layer, int number)
{
    QWidget *board = element->parentWidget();
    return board ? board->findChild<TShape *>(
                       QStringLiteral("Farbschema%1_%2").arg(layer).arg(number),
                       Qt::FindDirectChildrenOnly)
                 : nullptr;
}

class BoardElementAccessible : public QAccessibleWidget {
public:
    explicit BoardElementAccessible(TShape *shape) : QAccessibleWidget(shape, QAccessible::Graphic)
    {}

    QAccessible::Role role() const override
    {
        const ElementName name = ParseName(widget()->objectName());
        return name.layer == 2 && name.number <= 16 ? QAccessible::Button : QAccessible::Graphic;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A slot is one thing to a reader: its face speaks, frame and cover are silent.
        const ElementName name = ParseName(widget()->objectName());
        if (name.layer == 1 || name.layer == 3)
            state.invisible = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const auto *shape = static_cast<const TShape *>(widget());
        const ElementName name = ParseName(shape->objectName());
        if (name.layer != 2)
            return QAccessibleWidget::text(t);
        // Until its cover is lifted, a slot or the preview shows no colour at all.
        const TShape *cover = Sibling(shape, 3, name.number);
        const QString colour = cover && cover->isHidden()
                                   ? ColourHexText(ColorToRGB(shape->BrushColor()))
                                   : QStringLiteral("leer");
        if (name.number == 17)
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

void AnnounceBoardChanges(QWidget *board)
{
    for (int n = 1; n <= 17; ++n) {
        TShape *face = board->findChild<TShape *>(QStringLiteral("Farbschema2_%1").arg(n),
                                                  Qt::FindDirectChildrenOnly);
        TShape *cover = board->findChild<TShape *>(QStringLiteral("Farbschema3_%1").arg(n),
                                                   Qt::FindDirectChildrenOnly);
        if (!face || !cover)
            continue;
        const auto announce = [face] { AnnounceNameChange(face); };
        QObject::connect(face, &TShape::LookChanged, face, announce);
        QObject::connect(cover, &TShape::LookChanged, face, announce);
    }
}
