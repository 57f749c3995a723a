/*
 * Tests SwatchBoard on a bare widget. init builds a fresh board with its marker before every test
 * function, then the tests check how SlotOf reads slot and layer from element names, that Of finds
 * the board from each of its elements but not from a foreign one, that Changed fires only when a
 * slot below the preview actually changes, and that Restore reports its change.
 */
#include "board/swatchboard.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// The board on a plain widget: what it reports does not depend on the window.
class SwatchBoardTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void slotOfReadsOnlyElementNames_data();
    void slotOfReadsOnlyElementNames();
    void elementsFindTheirBoard();
    void changedOnlyWhenASlotChanges_data();
    void changedOnlyWhenASlotChanges();
    void restoreReportsTheChange();

private:
    std::unique_ptr<QWidget> window_;
    SwatchBoard *board_ = nullptr;
};

// QtTest calls init before each test function and each data row, so every run starts with Marke at
// 1 and a new board.
void SwatchBoardTest::init()
{
    Marke = 1;
    window_ = std::make_unique<QWidget>();
    // Marker and board are children of window_, so replacing window_ in the next init deletes
    // both.
    auto *marker = new TShape(window_.get());
    board_ = new SwatchBoard(window_.get());
    board_->Build(marker);
}

void SwatchBoardTest::slotOfReadsOnlyElementNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("layer");

    // Names read Farbschema, layer, underscore, slot; a number out of range, a missing number,
    // trailing text or another name gives slot 0 and layer 0.
    QTest::newRow("first frame") << "Farbschema1_1" << 1 << 1;
    QTest::newRow("last face") << "Farbschema2_16" << 16 << 2;
    QTest::newRow("preview cover") << "Farbschema3_17" << 17 << 3;
    QTest::newRow("past the preview") << "Farbschema2_18" << 0 << 0;
    QTest::newRow("no slot zero") << "Farbschema2_0" << 0 << 0;
    QTest::newRow("no fourth layer") << "Farbschema4_1" << 0 << 0;
    QTest::newRow("no number") << "Farbschema1_" << 0 << 0;
    QTest::newRow("trailing text") << "Farbschema1_2x" << 0 << 0;
    QTest::newRow("the marker") << "Shape1" << 0 << 0;
}

void SwatchBoardTest::slotOfReadsOnlyElementNames()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(int, layer);

    QObject element;
    element.setObjectName(name);
    // foundLayer starts at -1, so the test sees that even rejected names write a layer of 0.
    int foundLayer = -1;
    QCOMPARE(SwatchBoard::SlotOf(&element, &foundLayer), number);
    QCOMPARE(foundLayer, layer);
}

void SwatchBoardTest::elementsFindTheirBoard()
{
    for (int layer = SwatchBoard::kFrame; layer <= SwatchBoard::kCover; ++layer) {
        for (int n = 1; n <= SwatchBoard::kPreview; ++n) {
            TShape *element = board_->Element(layer, n);
            QCOMPARE(SwatchBoard::SlotOf(element), n);
            QCOMPARE(SwatchBoard::Of(element), board_);
        }
    }
    QWidget elsewhere;
    // The shape is a child of elsewhere and is deleted with it.
    QVERIFY(!SwatchBoard::Of(new TShape(&elsewhere)));
}

enum class Action { Fill, FillAgain, Empty, EmptyTwice, FillPreview, SameSlotState };

void SwatchBoardTest::changedOnlyWhenASlotChanges_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("reports");

    // A repeated identical fill or emptying an empty slot sends no second report; filling the
    // preview, or setting a slot to its own state, sends none.
    QTest::newRow("a fill") << Action::Fill << 1;
    QTest::newRow("the same fill again") << Action::FillAgain << 1;
    QTest::newRow("emptying a filled slot") << Action::Empty << 2;
    QTest::newRow("emptying it twice") << Action::EmptyTwice << 2;
    QTest::newRow("the preview") << Action::FillPreview << 0;
    QTest::newRow("a slot set to what it is") << Action::SameSlotState << 0;
}

void SwatchBoardTest::changedOnlyWhenASlotChanges()
{
    QFETCH(Action, action);
    QFETCH(int, reports);

    const TColor red = RGBToColor(255, 0, 0);
    // The spy is made after init, so building the board counts for nothing.
    QSignalSpy changed(board_, &SwatchBoard::Changed);
    switch (action) {
    case Action::Fill:
        board_->Fill(3, red);
        break;
    case Action::FillAgain:
        board_->Fill(3, red);
        board_->Fill(3, red);
        break;
    case Action::Empty:
        board_->Fill(3, red);
        board_->Empty(3);
        break;
    case Action::EmptyTwice:
        board_->Fill(3, red);
        board_->Empty(3);
        board_->Empty(3);
        break;
    case Action::FillPreview:
        board_->Fill(SwatchBoard::kPreview, red);
        break;
    case Action::SameSlotState:
        board_->SetSlot(3, board_->Slot(3));
        break;
    }
    QCOMPARE(changed.count(), reports);
}

void SwatchBoardTest::restoreReportsTheChange()
{
    const BoardSnapshot empty = board_->Capture();
    board_->Fill(5, RGBToColor(0, 128, 255));
    // The spy starts after the fill, so only Restore is counted, and it reports once.
    QSignalSpy changed(board_, &SwatchBoard::Changed);
    board_->Restore(empty);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!board_->IsFilled(5));
    QVERIFY(board_->FilledSlots().isEmpty());
}

QTEST_MAIN(SwatchBoardTest)
#include "tst_swatchboard.moc"
