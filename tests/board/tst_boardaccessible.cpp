/*
 * Tests what the colour board tells assistive technology: toolbar button names, the face names as
 * slots are filled, hovered, deleted and compacted, which layers are exposed, and a reader's press
 * action. Perform replays steps through the form's handlers, so one data row can describe a whole
 * sequence. A last test checks that TShape emits LookChanged only when its fill colour really
 * changes or its visibility flips.
 */
#include "picture/view/timage.h"
#include "support/formfixture.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Steps are stored as int in data rows and cast back to Step before Perform runs them.
enum Step { PickRed, PickGreen, HoverBlue, SelectSlot1, DeleteYes, Compact };

QImage Picture(QRgb colour)
{
    QImage image(QSize(4, 4), QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void Perform(FormFixture &f, TForm1 &form, Step step)
{
    switch (step) {
    case PickRed:
    case PickGreen:
        // Each pick sets a solid picture and GrafikGeladen and then presses, which fills the
        // marked slot and advances the mark.
        form.Image1->setPicture(Picture(step == PickRed ? qRgb(255, 0, 0) : qRgb(0, 255, 0)));
        GrafikGeladen = true;
        form.Image1MouseDown(1, 1);
        break;
    case HoverBlue:
        form.Image1->setPicture(Picture(qRgb(0, 0, 255)));
        GrafikGeladen = true;
        // With GrafikGeladen set, a move over blue changes only the preview.
        form.Image1MouseMove(2, 2);
        break;
    case SelectSlot1:
        form.FarbschemaClick(f.Element(2, 1));
        break;
    case DeleteYes:
        // The queued true answers the delete confirmation with yes.
        f.dialogs.confirmAnswers << true;
        form.FormKeyDown(Qt::Key_Delete);
        break;
    case Compact:
        form.ToolButton9Click();
        break;
    }
}

QString NameOf(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    // "(none)" tells a missing interface apart from an empty name.
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("(none)");
}

} // namespace

class BoardAccessibleTest : public QObject {
    Q_OBJECT
private slots:
    void toolbarButtonsNamed_data();
    void toolbarButtonsNamed();
    void namesFollowTheBoard_data();
    void namesFollowTheBoard();
    void onlyFacesSpeak();
    void readerPressSelectsSlot();
    void shapeReportsLookChanges_data();
    void shapeReportsLookChanges();
};

void BoardAccessibleTest::toolbarButtonsNamed_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::newRow("open") << "ToolButton1"
                          << "Grafik laden";
    QTest::newRow("save") << "ToolButton2"
                          << "Farbschema speichern";
    QTest::newRow("editor") << "ToolButton5"
                            << "Farbschema in Tintora anzeigen";
    // The compact button's name is its label only, with no hint text added.
    QTest::newRow("compact, no hint") << "ToolButton9"
                                      << "Farbschema sortieren";
    QTest::newRow("help") << "ToolButton8"
                          << "Hilfe";
    QTest::newRow("exit") << "ToolButton7"
                          << "Beenden";
}

void BoardAccessibleTest::toolbarButtonsNamed()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    FormFixture f;
    TForm1 &form = f.Create();
    QCOMPARE(NameOf(form.findChild<QToolButton *>(button)), name);
}

void BoardAccessibleTest::namesFollowTheBoard_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QStringList>("names"); // slots 1 to 3, then the preview

    // The preview keeps this name unless a move over a loaded picture has set it.
    const QString idle = QStringLiteral("Vorschau: leer");
    QTest::newRow("fresh board") << QList<int>{}
                                 << QStringList{"Farbe 1: leer", "Farbe 2: leer", "Farbe 3: leer",
                                                idle};
    QTest::newRow("two picks") << QList<int>{PickRed, PickGreen}
                               << QStringList{"Farbe 1: #FF0000", "Farbe 2: #00FF00",
                                              "Farbe 3: leer", idle};
    QTest::newRow("pointer over blue")
        << QList<int>{PickRed, HoverBlue}
        << QStringList{"Farbe 1: #FF0000", "Farbe 2: leer", "Farbe 3: leer", "Vorschau: #0000FF"};
    // Deleting slot 1 empties it without shifting slot 2; only the compact in the next row moves
    // green into slot 1.
    QTest::newRow("slot deleted") << QList<int>{PickRed, PickGreen, SelectSlot1, DeleteYes}
                                  << QStringList{"Farbe 1: leer", "Farbe 2: #00FF00",
                                                 "Farbe 3: leer", idle};
    QTest::newRow("gap closed") << QList<int>{PickRed, PickGreen, SelectSlot1, DeleteYes, Compact}
                                << QStringList{"Farbe 1: #00FF00", "Farbe 2: leer", "Farbe 3: leer",
                                               idle};
}

void BoardAccessibleTest::namesFollowTheBoard()
{
    QFETCH(QList<int>, steps);
    QFETCH(QStringList, names);

    FormFixture f;
    TForm1 &form = f.Create();
    // Asked once before the changes, so a name kept from then would show.
    for (int n : {1, 2, 3, 17})
        NameOf(f.Element(2, n));
    // Steps run after the first query, so names must follow board changes.
    for (int step : steps)
        Perform(f, form, Step(step));
    QCOMPARE((QStringList{NameOf(f.Element(2, 1)), NameOf(f.Element(2, 2)), NameOf(f.Element(2, 3)),
                          NameOf(f.Element(2, 17))}),
             names);
    // Slot 16 checks that names past the first three stay empty in every row.
    QCOMPARE(NameOf(f.Element(2, 16)), QStringLiteral("Farbe 16: leer"));
}

void BoardAccessibleTest::onlyFacesSpeak()
{
    FormFixture f;
    f.Create().show();
    for (int n : {1, 16, 17}) {
        // Only faces are exposed to readers; frames and covers report invisible, both for grid
        // slots 1 and 16 and for the preview 17.
        QVERIFY(!QAccessible::queryAccessibleInterface(f.Element(2, n))->state().invisible);
        QVERIFY(QAccessible::queryAccessibleInterface(f.Element(1, n))->state().invisible);
        QVERIFY(QAccessible::queryAccessibleInterface(f.Element(3, n))->state().invisible);
    }
    // A face reports itself as a button, and its press action is what readerPressSelectsSlot uses.
    QCOMPARE(QAccessible::queryAccessibleInterface(f.Element(2, 5))->role(), QAccessible::Button);
}

void BoardAccessibleTest::readerPressSelectsSlot()
{
    FormFixture f;
    TForm1 &form = f.Create();
    Perform(f, form, PickRed);
    Perform(f, form, PickGreen);
    QAccessibleInterface *slot1 = QAccessible::queryAccessibleInterface(f.Element(2, 1));
    QVERIFY(slot1->actionInterface());
    // The press action selects like a click: Marke goes from 3, where the two picks left it, back
    // to 1, and the marker shows.
    slot1->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(Marke, 1);
    QVERIFY(!form.Shape1->isHidden());
}

void BoardAccessibleTest::shapeReportsLookChanges_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("emitted");
    // Change codes: 0 sets a new colour, 1 sets the same colour, 2 hides, 3 shows after hiding;
    // emitted is the expected count of LookChanged.
    QTest::newRow("new fill colour") << 0 << 1;
    QTest::newRow("same fill colour") << 1 << 0;
    QTest::newRow("hidden") << 2 << 1;
    QTest::newRow("shown again") << 3 << 1;
}

// Screen readers hear of a changed slot through these signals; a cover's
// visibility matters as much as a face's colour.
void BoardAccessibleTest::shapeReportsLookChanges()
{
    QFETCH(int, change);
    QFETCH(int, emitted);
    QWidget parent;
    // The parent owns the shape and deletes it at the end of the test.
    auto *shape = new TShape(&parent);
    // This is set before the spy exists, so this first colour is not counted.
    shape->SetBrushColor(clBlack);
    // For the show case the shape is hidden before the spy starts, so show() is a real change of
    // visibility.
    if (change == 3)
        shape->hide();
    QSignalSpy spy(shape, &TShape::LookChanged);
    switch (change) {
    case 0:
        shape->SetBrushColor(clWhite);
        break;
    case 1:
        shape->SetBrushColor(clBlack);
        break;
    case 2:
        shape->hide();
        break;
    case 3:
        shape->show();
        break;
    }
    QCOMPARE(spy.size(), emitted);
}

QTEST_MAIN(BoardAccessibleTest)
#include "tst_boardaccessible.moc"
