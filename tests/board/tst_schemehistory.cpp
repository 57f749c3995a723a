/*
 * Tests undo and redo of changes to the swatch board. A data-driven test runs space-separated
 * scripts of actions through Run, captures the board after each action and names the earlier board
 * the last one must equal. Other tests push 150 picks back and forth through the keys, drive
 * SchemeHistory directly to show the oldest steps falling out past Limit and that a step without
 * change is not recorded, and check that the window's key handler runs before undo restores the
 * marker's look.
 */
#include "board/schemehistory.h"
#include "picture/view/timage.h"
#include "support/files.h"
#include "support/formfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QToolButton>

namespace {

// Modifiers default to none, so the "key" and "delete" actions send a bare key.
void Key(TForm1 &form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(form.windowHandle(), key, modifiers);
}

// Runs one action of a sequence such as "pick:ff0000", "choose:3", "undo".
void Run(FormFixture &f, const QString &action)
{
    // The fixture's form must already exist; every test creates it before calling Run.
    TForm1 &form = *f.form;
    // The argument is everything after the first colon, so "paste:#00ff00" keeps its "#" and
    // "pick:ff0000" gives "ff0000", which gets the "#" added for QColor.
    const QString argument = action.section(QLatin1Char(':'), 1);
    if (action.startsWith(QLatin1String("pick:")))
        PickColour(form, QColor(QLatin1Char('#') + argument).rgb());
    else if (action.startsWith(QLatin1String("choose:")))
        form.FarbschemaClick(f.Element(2, argument.toInt()));
    else if (action == QLatin1String("delete") || action == QLatin1String("delete-no")) {
        // The answer is queued before the key, so the confirmation that Delete asks takes it:
        // "delete" answers yes, "delete-no" answers no.
        f.dialogs.confirmAnswers << (action == QLatin1String("delete"));
        Key(form, Qt::Key_Delete);
    } else if (action == QLatin1String("compact"))
        form.ToolButton9->click();
    else if (action == QLatin1String("open")) {
        // A scheme file with two filled entries is written and opened, replacing the board; undo
        // must bring the earlier board back.
        const QString path = f.dir.filePath(QStringLiteral("zwei.tno"));
        WriteBytes(path,
                   "[Palette]\r\nFarbe2=255\r\nFarbeGes2=1\r\nFarbe5=65280\r\nFarbeGes5=1\r\n");
        form.OpenPictureFile(path);
    } else if (action == QLatin1String("load")) {
        // Opening a plain picture changes no slot, and the rows show it adds no step to the
        // history.
        const QString path = f.dir.filePath(QStringLiteral("bild.bmp"));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(qRgb(7, 8, 9));
        QVERIFY(picture.save(path, "BMP"));
        form.OpenPictureFile(path);
    } else if (action.startsWith(QLatin1String("paste:"))) {
        QApplication::clipboard()->setText(argument);
        Key(form, Qt::Key_V, Qt::ControlModifier);
    } else if (action == QLatin1String("undo"))
        Key(form, Qt::Key_Z, Qt::ControlModifier);
    else if (action == QLatin1String("redo"))
        Key(form, Qt::Key_Y, Qt::ControlModifier);
    else if (action == QLatin1String("redo-shift"))
        Key(form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    else if (action == QLatin1String("key"))
        Key(form, Qt::Key_A);
    else
        QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
}

} // namespace

class SchemeHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void hundredsOfStepsBackAndForth();
    void oldestStepsGoBeyondTheLimit();
    void keysReachTheWindowHandlerFirst();
};

void SchemeHistoryTest::sequences_data()
{
    QTest::addColumn<QString>("actions");
    // Example: "pick:ff0000 pick:00ff00 undo" captures boards 0 to 3, and the last must equal
    // board 1, the one after the red pick.
    QTest::addColumn<int>("sameAsAfter"); // the board equals the one after that many actions

    QTest::newRow("undo a pick") << "pick:ff0000 undo" << 0;
    QTest::newRow("undo one of two picks") << "pick:ff0000 pick:00ff00 undo" << 1;
    QTest::newRow("undo twice, redo once") << "pick:ff0000 pick:00ff00 undo undo redo" << 1;
    QTest::newRow("Ctrl+Shift+Z redoes") << "pick:ff0000 pick:00ff00 undo redo-shift" << 2;
    QTest::newRow("undo choosing a slot") << "pick:ff0000 choose:1 undo" << 1;
    QTest::newRow("redo brings the solid marker back") << "pick:ff0000 choose:1 undo redo" << 2;
    QTest::newRow("undo a delete: colour and solid marker back")
        << "pick:ff0000 pick:00ff00 choose:1 delete undo" << 3;
    QTest::newRow("a declined delete is no step")
        << "pick:ff0000 pick:00ff00 choose:1 delete-no undo" << 2;
    QTest::newRow("deleting an empty slot is no step")
        << "pick:ff0000 pick:00ff00 delete undo" << 1;
    // Six actions: after undoing the compaction the board equals board 5, the one right after the
    // delete.
    QTest::newRow("undo a compaction")
        << "pick:ff0000 pick:00ff00 pick:0000ff choose:2 delete compact undo" << 5;
    QTest::newRow("undo compaction and delete")
        << "pick:ff0000 pick:00ff00 pick:0000ff choose:2 delete compact undo undo" << 4;
    QTest::newRow("undo a pick into a chosen slot")
        << "pick:ff0000 pick:00ff00 choose:1 pick:0000ff undo" << 3;
    QTest::newRow("undo reopening a scheme") << "pick:ff0000 open undo" << 1;
    QTest::newRow("redo reopening a scheme") << "pick:ff0000 open undo redo" << 2;
    // The pick after undo drops the undone step, so redo does nothing and the last board equals
    // board 3.
    QTest::newRow("a new step drops what was undone") << "pick:ff0000 undo pick:00ff00 redo" << 3;
    // Loading is no step, so the undo after it takes back the pick and returns to the empty board.
    QTest::newRow("loading a picture keeps the history") << "pick:ff0000 load undo" << 0;
    QTest::newRow("other keys are no step") << "pick:ff0000 key key undo" << 0;
    QTest::newRow("undo a pasted colour") << "pick:ff0000 paste:#00ff00 undo" << 1;
    QTest::newRow("nothing to undo") << "undo" << 0;
    QTest::newRow("nothing to redo") << "pick:ff0000 redo" << 1;
}

void SchemeHistoryTest::sequences()
{
    QFETCH(QString, actions);
    QFETCH(int, sameAsAfter);
    FormFixture f;
    TForm1 &form = f.CreateActive();
    // Key clicks go to the form's window, which must be the active one for the shortcuts to reach
    // it.
    QVERIFY(QApplication::activeWindow() == &form);

    // Board 0 is captured before any action, so index n holds the board after n actions.
    QList<BoardSnapshot> boards{CaptureBoard(form)};
    for (const QString &action : actions.split(QLatin1Char(' '))) {
        Run(f, action);
        boards << CaptureBoard(form);
    }
    QVERIFY(f.dialogs.errors.isEmpty());
    QVERIFY(f.dialogs.unanswered.isEmpty());
    QVERIFY(boards.last() == boards.at(sameAsAfter));
    // Once seen, the marker stands at the marked slot whatever was restored.
    if (!form.Shape1->isHidden())
        QCOMPARE(form.Shape1->pos(), f.Element(1, Marke)->pos() - QPoint(2, 2));
}

void SchemeHistoryTest::hundredsOfStepsBackAndForth()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    const BoardSnapshot empty = CaptureBoard(form);
    // Past 16 picks the mark wraps and picks replace colours, so every step matters.
    for (int i = 0; i < 150; ++i)
        PickColour(form, qRgb(i, 255 - i, i / 2));
    const BoardSnapshot full = CaptureBoard(form);

    // Reaching the empty board after 150 undos shows the history keeps at least 150 steps.
    for (int i = 0; i < 150; ++i)
        Key(form, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(CaptureBoard(form) == empty);
    // An undo with nothing left to undo leaves the board unchanged.
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(CaptureBoard(form) == empty);

    for (int i = 0; i < 150; ++i)
        Key(form, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(CaptureBoard(form) == full);
}

// Limit + 1 steps are recorded, with befores board(0) to board(Limit); the first one is dropped,
// so Limit remain and the oldest before still held is board(1).
void SchemeHistoryTest::oldestStepsGoBeyondTheLimit()
{
    SchemeHistory history;
    auto board = [](int i) {
        BoardSnapshot snapshot;
        snapshot.slotStates[0] = {true, i, i};
        return snapshot;
    };
    for (int i = 0; i <= SchemeHistory::Limit; ++i)
        history.Record(board(i), board(i + 1));
    QCOMPARE(history.UndoCount(), SchemeHistory::Limit);

    std::optional<BoardSnapshot> last;
    // Undo returns each before-snapshot in turn and an empty optional once nothing is left, which
    // ends the loop.
    while (const std::optional<BoardSnapshot> before = history.Undo())
        last = before;
    QVERIFY(last == board(1)); // the very first step fell out
    // Every undone step is kept for redo.
    QCOMPARE(history.RedoCount(), SchemeHistory::Limit);

    // Before and after are equal, so nothing is recorded and the redo steps stay.
    history.Record(board(5), board(5));
    QCOMPARE(history.RedoCount(), SchemeHistory::Limit); // no change, no step
}

void SchemeHistoryTest::keysReachTheWindowHandlerFirst()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    PickColour(form, qRgb(255, 0, 0));
    PickColour(form, qRgb(0, 255, 0));
    form.FarbschemaClick(f.Element(2, 2));
    // Choosing slot 2 after two picks shows the marker with a solid pen.
    QCOMPARE(form.Shape1->Pen().Style, psSolid);

    // Copying the scheme is no undo step, yet the key turns the marker dotted first.
    Key(form, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.Shape1->Pen().Style, psDot);
    // Undo restores the look from before choosing, after the key handler has run.
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    // Undo takes back the choice, so the mark returns to slot 3, where the two picks left it; redo
    // brings slot 2 and the solid pen back.
    QCOMPARE(Marke, 3);
    Key(form, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Marke, 2);
    QCOMPARE(form.Shape1->Pen().Style, psSolid);
}

QTEST_MAIN(SchemeHistoryTest)
#include "tst_schemehistory.moc"
