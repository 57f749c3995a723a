/*
 * Qt Test suite for ColourInfoWindow, partly driven through a whole TForm1 from FormFixture and
 * partly on a window built alone and fed a scheme through SetScheme. The helpers in the anonymous
 * namespace carry it: Run turns one word of an action sequence into a pick, choice, key press or
 * file open on the form, Listed turns the values table into one comparable string, Scheme builds
 * the optional-colour list in which an empty string leaves a gap, and ShowTable brings a table's
 * tab to the front. The tests check that the window follows the board, copies cells, fills the
 * contrast and vision tables, names every cell for screen readers, reaches its tabs by keyboard
 * and keeps its placement.
 */
#include "scheme/info/colourinfowindow.h"
#include "support/files.h"
#include "support/formfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The click goes to the QWindow, and callers pass form.windowHandle(), so the form receives
// shortcuts such as Ctrl+Z the way a typed key would.
void Key(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window, key, modifiers);
}

ColourInfoWindow *InfoWindow(const TForm1 &form)
{
    return form.findChild<ColourInfoWindow *>();
}

// Runs one action of a sequence such as "pick:ff0000", "choose:3", "undo".
void Run(FormFixture &f, const QString &action)
{
    TForm1 &form = *f.form;
    // Everything after the first colon: "pick:ff0000" gives "ff0000", "paste:#123456" gives
    // "#123456", and a word without a colon such as "undo" gives an empty string.
    const QString argument = action.section(QLatin1Char(':'), 1);
    if (action.startsWith(QLatin1String("pick:")))
        PickColour(form, QColor(QLatin1Char('#') + argument).rgb());
    else if (action.startsWith(QLatin1String("choose:")))
        form.FarbschemaClick(f.Element(2, argument.toInt()));
    else if (action == QLatin1String("delete") || action == QLatin1String("delete-no")) {
        // The answer is queued before Delete is pressed, so it is already waiting when the key
        // asks for confirmation; "delete" queues true and "delete-no" queues false.
        f.dialogs.confirmAnswers << (action == QLatin1String("delete"));
        Key(form.windowHandle(), Qt::Key_Delete);
    } else if (action == QLatin1String("compact"))
        form.ToolButton9->click();
    else if (action == QLatin1String("open")) {
        const QString path = f.dir.filePath(QStringLiteral("zwei.tno"));
        // The file uses CRLF line ends; the "reopen a scheme" row expects Farbe2=255 to list as
        // #FF0000 and Farbe5=65280 as #00FF00, with the colour picked earlier gone.
        WriteBytes(path,
                   "[Palette]\r\nFarbe2=255\r\nFarbeGes2=1\r\nFarbe5=65280\r\nFarbeGes5=1\r\n");
        form.OpenPictureFile(path);
    } else if (action.startsWith(QLatin1String("paste:"))) {
        // The clipboard is filled first, so Ctrl+V pastes exactly the argument.
        QApplication::clipboard()->setText(argument);
        Key(form.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    } else if (action == QLatin1String("undo"))
        Key(form.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    else if (action == QLatin1String("redo"))
        Key(form.windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    else
        QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
}

// "Farbe 1 #FF0000, Farbe 3 #00FF00": what the values table lists, row by row.
QString Listed(const QTableWidget *values)
{
    // Every row must have an item in column 1; the vertical header gives the slot name, so gaps in
    // the scheme show up as missing numbers.
    QStringList rows;
    for (int row = 0; row < values->rowCount(); ++row)
        rows << values->verticalHeaderItem(row)->text() + QLatin1Char(' ') +
                    values->item(row, 1)->text();
    return rows.join(QStringLiteral(", "));
}

QList<std::optional<TColor>> Scheme(const QStringList &colours)
{
    // An empty string becomes nullopt, an unused slot: {"#767676", "", "#000000"} fills slots 1
    // and 3, which is why the contrast table names Farbe 1 and Farbe 3.
    QList<std::optional<TColor>> scheme;
    for (const QString &c : colours) {
        const QColor q(c);
        scheme << (c.isEmpty() ? std::nullopt
                               : std::optional(RGBToColor(q.red(), q.green(), q.blue())));
    }
    return scheme;
}

// Shows the tab that holds the table, so its cells have a place on the screen.
void ShowTable(ColourInfoWindow &window, QTableWidget *table)
{
    // The loop does not stop at the first match, so the last tab that contains the table becomes
    // current.
    auto *tabs = window.findChild<QTabWidget *>();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(table))
            tabs->setCurrentIndex(i);
}

} // namespace

class ColourInfoWindowTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlIOpensOneWindowOfItsOwn();
    void followsTheBoard_data();
    void followsTheBoard();
    void cellsCopyTheirValue_data();
    void cellsCopyTheirValue();
    void contrastOfEveryPair();
    void visionRowsMarkHardPairs();
    void everyCellIsNamedForScreenReaders();
    void keyboardReachesEveryTab();
    void placementKeptAcrossStarts();
    void placementOutsideEveryScreenKeepsOnlyTheSize();
};

void ColourInfoWindowTest::ctrlIOpensOneWindowOfItsOwn()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    PickColour(form, qRgb(255, 0, 0));
    const QRect before = form.geometry();
    Key(form.windowHandle(), Qt::Key_I, Qt::ControlModifier);
    Key(form.windowHandle(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(form.findChildren<ColourInfoWindow *>().size(), 1);
    ColourInfoWindow *window = InfoWindow(form);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QVERIFY(!window->isModal());
    QCOMPARE(window->windowTitle(), QStringLiteral("Farbinfo"));
    QCOMPARE(form.geometry(), before);
    QCOMPARE(Listed(window->ValuesTable()), QStringLiteral("Farbe 1 #FF0000"));
}

// Actions are separated by single spaces and run in order. For example, "compact" after deleting
// slot 1 moves the green from slot 2 up to Farbe 1, while "delete" alone leaves it as Farbe 2.
void ColourInfoWindowTest::followsTheBoard_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("listed");
    QTest::newRow("pick") << "pick:ff0000"
                          << "Farbe 1 #FF0000";
    QTest::newRow("undo a pick") << "pick:ff0000 pick:00ff00 undo"
                                 << "Farbe 1 #FF0000";
    QTest::newRow("redo it") << "pick:ff0000 pick:00ff00 undo redo"
                             << "Farbe 1 #FF0000, Farbe 2 #00FF00";
    QTest::newRow("delete") << "pick:ff0000 pick:00ff00 choose:1 delete"
                            << "Farbe 2 #00FF00";
    QTest::newRow("delete answered no") << "pick:ff0000 pick:00ff00 choose:1 delete-no"
                                        << "Farbe 1 #FF0000, Farbe 2 #00FF00";
    QTest::newRow("undo a delete") << "pick:ff0000 pick:00ff00 choose:1 delete undo"
                                   << "Farbe 1 #FF0000, Farbe 2 #00FF00";
    QTest::newRow("compact") << "pick:ff0000 pick:00ff00 choose:1 delete compact"
                             << "Farbe 1 #00FF00";
    QTest::newRow("reopen a scheme") << "pick:0000ff open"
                                     << "Farbe 2 #FF0000, Farbe 5 #00FF00";
    QTest::newRow("paste a colour") << "paste:#123456"
                                    << "Farbe 1 #123456";
}

void ColourInfoWindowTest::followsTheBoard()
{
    QFETCH(QString, actions);
    QFETCH(QString, listed);
    FormFixture f;
    TForm1 &form = f.CreateActive();
    // The window is opened before any action, so each row checks that it updates while it is
    // already open.
    form.ShowColourInfo();
    for (const QString &action : actions.split(QLatin1Char(' ')))
        Run(f, action);
    const ColourInfoWindow *window = InfoWindow(form);
    QCOMPARE(Listed(window->ValuesTable()), listed);
    // The contrast table adds the two rows for Weiß and Schwarz, and the vision table adds the
    // column that names hard pairs, so both follow the number of filled slots.
    const int filled = window->ValuesTable()->rowCount();
    QCOMPARE(window->ContrastTable()->rowCount(), filled + 2);
    QCOMPARE(window->VisionTable()->columnCount(), filled + 1);
}

void ColourInfoWindowTest::cellsCopyTheirValue_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("copied");
    // Each row names a table by object name, a cell, and how it is copied: "click" with the mouse,
    // "enter" with Return on the current item, or "copy" with Ctrl+C. With red as the only colour,
    // contrast column 1 is Weiß and vision column 1 is the hard-pairs column.
    QTest::newRow("swatch") << "FarbinfoWerte" << 0 << 0 << "click"
                            << "#FF0000";
    QTest::newRow("hsl") << "FarbinfoWerte" << 0 << 3 << "click"
                         << "hsl(0, 100%, 50%)";
    QTest::newRow("oklch by Enter") << "FarbinfoWerte" << 0 << 5 << "enter"
                                    << "oklch(62.8% 0.2577 29.23)";
    QTest::newRow("swatch by Ctrl+C") << "FarbinfoWerte" << 0 << 0 << "copy"
                                      << "#FF0000";
    // The copied contrast is the ratio alone, without the level that the cell shows.
    QTest::newRow("contrast with white") << "FarbinfoKontrast" << 0 << 1 << "click"
                                         << "3,99:1";
    // Red as a deuteranope sees it, from the Python reference.
    QTest::newRow("deuteranopia") << "FarbinfoFarbsehen" << 2 << 0 << "click"
                                  << "#A39000";
    QTest::newRow("hard pairs") << "FarbinfoFarbsehen" << 1 << 1 << "copy"
                                << "keine";
}

void ColourInfoWindowTest::cellsCopyTheirValue()
{
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, how);
    QFETCH(QString, copied);
    // A bare window without a form: only the scheme set here is shown.
    ColourInfoWindow window;
    window.SetScheme(Scheme({"#FF0000"}));
    window.show();
    // The window must be exposed, and ShowTable must bring its tab forward, before visualItemRect
    // gives a point that a mouse click can hit.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *view = window.findChild<QTableWidget *>(table);
    ShowTable(window, view);
    // A known prior text, so a copy that does nothing fails the comparison instead of matching
    // whatever the clipboard held before.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    QTableWidgetItem *item = view->item(row, column);
    if (how == QLatin1String("click")) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualItemRect(item).center());
    } else {
        // The keys go to the view, so it needs focus and a current item first.
        view->setFocus();
        view->setCurrentItem(item);
        if (how == QLatin1String("enter"))
            QTest::keyClick(view, Qt::Key_Return);
        else
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    }
    // A copy must fill both the clipboard and the status label.
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("FarbinfoStatus"))->text(),
             QStringLiteral("Kopiert: ") + copied);
}

// Gaps are skipped: two colours plus white and black give a 4×4 table that is symmetric and has a
// dash on its diagonal. Row 1 is Farbe 3 (#000000), which gives 21,00 AAA against white and 1,00
// with no level against black.
void ColourInfoWindowTest::contrastOfEveryPair()
{
    ColourInfoWindow window;
    window.SetScheme(Scheme({"#767676", "", "#000000"}));
    const QTableWidget *contrast = window.ContrastTable();
    QCOMPARE(contrast->rowCount(), 4);
    QCOMPARE(contrast->columnCount(), 4);
    const QStringList names = {"Farbe 1", "Farbe 3", "Weiß", "Schwarz"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(contrast->horizontalHeaderItem(i)->text(), names[i]);
        QCOMPARE(contrast->verticalHeaderItem(i)->text(), names[i]);
        QCOMPARE(contrast->item(i, i)->text(), QStringLiteral("–"));
        for (int j = 0; j < 4; ++j)
            QCOMPARE(contrast->item(i, j)->text(), contrast->item(j, i)->text());
    }
    QCOMPARE(contrast->item(0, 2)->text(), QStringLiteral("4,54:1 AA"));
    QCOMPARE(contrast->item(0, 1)->text(), QStringLiteral("4,62:1 AA"));
    QCOMPARE(contrast->item(1, 2)->text(), QStringLiteral("21,00:1 AAA"));
    QCOMPARE(contrast->item(1, 3)->text(), QStringLiteral("1,00:1 –"));
}

// Crimson and forest green are expected to clash only under deuteranopia (row 2): its cells for
// colours 1 and 2 show ≈, its last column reads "1 und 2", and the white column stays empty in
// every row.
void ColourInfoWindowTest::visionRowsMarkHardPairs()
{
    ColourInfoWindow window;
    window.SetScheme(Scheme({"#DC143C", "#228B22", "#FFFFFF"}));
    const QTableWidget *vision = window.VisionTable();
    const QStringList rows = {"Normales Farbsehen", "Protanopie", "Deuteranopie", "Tritanopie"};
    QCOMPARE(vision->rowCount(), rows.size());
    QCOMPARE(vision->columnCount(), 4);
    for (int row = 0; row < rows.size(); ++row) {
        QCOMPARE(vision->verticalHeaderItem(row)->text(), rows[row]);
        const bool deuteranopia = row == 2;
        QCOMPARE(vision->item(row, 3)->text(),
                 deuteranopia ? QStringLiteral("1 und 2") : QStringLiteral("keine"));
        QCOMPARE(vision->item(row, 0)->text(), deuteranopia ? QStringLiteral("≈") : QString());
        QCOMPARE(vision->item(row, 1)->text(), deuteranopia ? QStringLiteral("≈") : QString());
        QCOMPARE(vision->item(row, 2)->text(), QString());
    }
    QVERIFY(vision->item(2, 0)
                ->data(Qt::AccessibleTextRole)
                .toString()
                .endsWith(QStringLiteral("schwer zu unterscheiden von Farbe 2")));
}

// The gap in slot 2 is skipped, so values row 1 is Farbe 3. The contrast cell's screen-reader text
// spells out the ratio and its level in words, where the cell itself shows a short form.
void ColourInfoWindowTest::everyCellIsNamedForScreenReaders()
{
    ColourInfoWindow window;
    window.SetScheme(Scheme({"#FF0000", "", "#336699"}));
    for (const QTableWidget *table :
         {window.ValuesTable(), window.ContrastTable(), window.VisionTable()}) {
        QVERIFY(!table->accessibleName().isEmpty());
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                QVERIFY2(
                    !table->item(row, column)->data(Qt::AccessibleTextRole).toString().isEmpty(),
                    qPrintable(
                        QStringLiteral("%1 %2,%3").arg(table->objectName()).arg(row).arg(column)));
    }
    QCOMPARE(window.ValuesTable()->item(1, 0)->data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Farbe 3: #336699"));
    QCOMPARE(window.ContrastTable()->item(0, 2)->data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Farbe 1 zu Weiß: Kontrast 3,99:1, AA groß"));
}

// Each Alt key must bring forward the tab that holds its table; Escape must hide the window.
void ColourInfoWindowTest::keyboardReachesEveryTab()
{
    ColourInfoWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *tabs = window.findChild<QTabWidget *>();
    const std::pair<Qt::Key, QTableWidget *> keys[] = {{Qt::Key_K, window.ContrastTable()},
                                                       {Qt::Key_F, window.VisionTable()},
                                                       {Qt::Key_W, window.ValuesTable()}};
    for (const auto &[key, table] : keys) {
        QTest::keyClick(&window, key, Qt::AltModifier);
        QVERIFY(tabs->currentWidget()->isAncestorOf(table));
    }
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void ColourInfoWindowTest::placementKeptAcrossStarts()
{
    FormFixture f;
    // A start and close without the info window must write no [Farbinfo] section.
    f.Create().close();
    QVERIFY(!ReadBytes(f.services.settingsPath).contains("[Farbinfo]"));

    TForm1 &first = f.Create();
    first.ShowColourInfo();
    ColourInfoWindow *window = InfoWindow(first);
    window->resize(500, 300);
    window->move(150, 120);
    window->close(); // closed before the main window: its place is still kept
    first.close();
    QVERIFY(ReadBytes(f.services.settingsPath).contains("[Farbinfo]"));

    TForm1 &second = f.Create();
    second.ShowColourInfo();
    // The second form must restore exactly the size and position set on the first.
    QCOMPARE(InfoWindow(second)->Placement(), QRect(150, 120, 500, 300));
}

void ColourInfoWindowTest::placementOutsideEveryScreenKeepsOnlyTheSize()
{
    ColourInfoWindow window;
    const QPoint placed = window.pos();
    // The size is applied but the off-screen position is dropped, so the window stays where it
    // was.
    window.Place(QRect(90000, 90000, 480, 320));
    QCOMPARE(window.size(), QSize(480, 320));
    QCOMPARE(window.pos(), placed);
}

QTEST_MAIN(ColourInfoWindowTest)
#include "tst_colourinfowindow.moc"
