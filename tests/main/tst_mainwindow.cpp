#include "picture/view/timage.h"
#include "platform/scrollbox.h"
#include "platform/toolbar.h"
#include "support/formfixture.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowAsDesigned();
    void controlsAsDesigned_data();
    void controlsAsDesigned();
    void labelNotClipped();
    void toolbarOrderHintsAndIcons();
    void widenedWindowKeepsRightDistances();
    void cannotShrinkBelowMinimum();
    void stackingOrder();
    void helpTextExact();
    void helpShownAndHidden();
    void helpPanelBuiltLater_data();
    void helpPanelBuiltLater();
    void helpLinesWrapOnlyWhenNarrowed_data();
    void helpLinesWrapOnlyWhenNarrowed();
    void windowSeesKeysBeforeFocusedControl();
    void oneDeleteAsksOnceEvenWhenFocusMoves();
    void exitButtonClosesAndWritesSettings();
};

// A fresh form starts with the mark at 1, no picture loaded, an empty path, and Form1 pointing at
// it.
void MainWindowTest::windowAsDesigned()
{
    FormFixture f;
    TForm1 &form = f.Create();
    QCOMPARE(form.windowTitle(),
             QStringLiteral("Korvalin Tintora Picker Version " IMGPICKER_VERSION));
    QCOMPARE(form.size(), QSize(602, 392));
    QCOMPARE(form.pos(), QPoint(220, 108));
    QCOMPARE(form.font().pixelSize(), 11);
    QCOMPARE(Marke, 1);
    QVERIFY(!GrafikGeladen);
    QVERIFY(TintoraPfad.isEmpty());
    QCOMPARE(Form1, &form);
}

// Each row names a control by object name, with its geometry relative to its parent and whether it
// is hidden by itself.
void MainWindowTest::controlsAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");

    QTest::newRow("marker") << "Shape1" << QRect(384, 203, 60, 60) << false;
    QTest::newRow("picture box") << "ScrollBox1" << QRect(0, 33, 348, 359) << true;
    QTest::newRow("picture") << "Image1" << QRect(0, 0, 121, 77) << true;
    QTest::newRow("toolbar") << "ToolBar1" << QRect(0, 0, 602, 33) << true;
    // The help panel starts hidden while its text and button are not hidden themselves.
    QTest::newRow("help panel") << "Panel1" << QRect(0, 33, 602, 359) << false;
    QTest::newRow("help text") << "Memo1" << QRect(10, 10, 583, 295) << true;
    QTest::newRow("help OK") << "Button1" << QRect(260, 320, 90, 29) << true;
}

void MainWindowTest::controlsAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    FormFixture f;
    TForm1 &form = f.Create();
    auto *control = form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // isHidden reports only the widget's own hidden state, so children of the hidden panel still
    // count as visible here.
    QCOMPARE(!control->isHidden(), visible);
}

void MainWindowTest::labelNotClipped()
{
    FormFixture f;
    TForm1 &form = f.Create();
    QCOMPARE(form.Label1->text(), QStringLiteral("[ Keine Grafik geladen ]"));
    QVERIFY(form.Label1->font().bold());
    QCOMPARE(form.Label1->y(), 132);
    // A width of at least the size hint means the bold text is not clipped.
    QVERIFY(form.Label1->width() >= form.Label1->sizeHint().width());
    // Centred where the design put it, between the preview and the slot grid.
    QCOMPARE(form.Label1->geometry().center().x(), QRect(408, 132, 136, 13).center().x());
}

void MainWindowTest::toolbarOrderHintsAndIcons()
{
    FormFixture f;
    TForm1 &form = f.Create();
    // A null hint marks a narrow spacer whose geometry alone is checked; an empty hint still needs
    // an icon.
    struct Item {
        const char *name;
        int left;
        int width;
        const char *hint;
    };
    const Item items[] = {
        {"ToolButton1", 0, 31, "Grafik laden"},
        {"ToolButton4", 31, 8, nullptr},
        {"ToolButton2", 39, 31, "Farbschema speichern"},
        {"ToolButton3", 70, 8, nullptr},
        {"ToolButton5", 78, 31, "Farbschema in Tintora anzeigen"},
        {"ToolButton6", 109, 8, nullptr},
        {"ToolButton9", 117, 31, ""},
        {"ToolButton10", 148, 8, nullptr},
        {"ToolButton8", 156, 31, "Hilfe"},
        {"ToolButton7", 187, 31, "Beenden"},
    };
    for (const Item &item : items) {
        auto *widget = form.ToolBar1->findChild<QWidget *>(QString::fromLatin1(item.name));
        QVERIFY2(widget, item.name);
        // Items sit edge to edge: 0 + 31 gives 31, 31 + 8 gives 39, and so on to 187.
        QCOMPARE(widget->geometry(), QRect(item.left, 0, item.width, 30));
        if (item.hint) {
            auto *button = qobject_cast<QToolButton *>(widget);
            QVERIFY(button);
            QCOMPARE(button->toolTip(), QString::fromUtf8(item.hint));
            QVERIFY(!button->icon().isNull());
        }
    }
    QCOMPARE(form.ImageList1.size(), 6);
    for (const QIcon &icon : form.ImageList1)
        QCOMPARE(icon.availableSizes().value(0), QSize(24, 24));
}

// Widening by 100 moves right-anchored controls by 100 (the marker from 384 to 484) and stretches
// wide ones (the picture box from 348 to 448, the help text from 583 to 683).
void MainWindowTest::widenedWindowKeepsRightDistances()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    const QRect label = form.Label1->geometry();
    form.resize(702, 392);

    QCOMPARE(f.Element(1, 1)->geometry(), QRect(460, 150, 56, 56));
    QCOMPARE(f.Element(1, 17)->geometry(), QRect(460, 44, 236, 80));
    QCOMPARE(f.Element(3, 16)->geometry(), QRect(638, 328, 61, 61));
    QCOMPARE(form.Shape1->geometry(), QRect(484, 203, 60, 60));
    QCOMPARE(form.Label1->geometry(), label.translated(100, 0));
    QCOMPARE(form.ScrollBox1->geometry(), QRect(0, 33, 448, 359));
    QCOMPARE(form.ToolBar1->geometry(), QRect(0, 0, 702, 33));
    QCOMPARE(form.Panel1->geometry(), QRect(0, 33, 702, 359));
    QCOMPARE(form.Memo1->geometry(), QRect(10, 10, 683, 295));
    // The OK button keeps its bottom distance and its centre's share of the width.
    QCOMPARE(form.Button1->geometry(), QRect(311, 320, 90, 29));

    // Growing taller leaves the top-anchored slot in place and moves the OK button down by 100,
    // keeping its 10 pixel bottom distance.
    form.resize(702, 492);
    QCOMPARE(f.Element(1, 1)->geometry(), QRect(460, 150, 56, 56));
    QCOMPARE(form.ScrollBox1->geometry(), QRect(0, 33, 448, 459));
    QCOMPARE(form.Memo1->geometry(), QRect(10, 10, 683, 395));
    QCOMPARE(form.Button1->geometry(), QRect(311, 420, 90, 29));
}

void MainWindowTest::cannotShrinkBelowMinimum()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    form.resize(100, 100);
    // The minimum is held by the outer frame, including window decorations.
    QCOMPARE(form.frameGeometry().size(), QSize(500, 380));
}

void MainWindowTest::stackingOrder()
{
    FormFixture f;
    TForm1 &form = f.Create();
    QList<QWidget *> order;
    // children() lists sibling widgets in stacking order, lowest first.
    for (QObject *child : form.children())
        if (child->isWidgetType())
            order << static_cast<QWidget *>(child);
    auto at = [&](QWidget *w) { return order.indexOf(w); };

    QVERIFY(at(form.Shape1) < at(f.Element(1, 1)));
    QVERIFY(at(form.Label1) < at(f.Element(1, 1)));
    for (int layer = 1; layer <= 3; ++layer)
        for (int n = 1; n <= 17; ++n) {
            const int index = at(f.Element(layer, n));
            // All 51 slot elements are contiguous, layer by layer: Element(2, 1) lies 17 places
            // after Element(1, 1).
            QCOMPARE(index, at(f.Element(1, 1)) + (layer - 1) * 17 + (n - 1));
            QVERIFY(index < at(form.ScrollBox1));
        }
    QVERIFY(at(form.ScrollBox1) < at(form.ToolBar1));
    QVERIFY(at(form.ToolBar1) < at(form.Panel1));
}

void MainWindowTest::helpTextExact()
{
    FormFixture f;
    TForm1 &form = f.Create();
    QFile file(QStringLiteral(IMGPICKER_SOURCE_DIR "/tests/main/help-lines.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The expected lines are kept with a visible end marker, so trailing blanks show.
    QStringList expected;
    // Only lines ending in the marker count; the marker is dropped, so the blanks before it stay.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.endsWith('|'))
            expected << QString::fromUtf8(line.chopped(1));
    QCOMPARE(expected.size(), 25);
    // Splitting on newlines compares each line exactly, trailing blanks included.
    QCOMPARE(form.Memo1->toPlainText().split(QLatin1Char('\n')), expected);
    QVERIFY(form.Memo1->isReadOnly());
    QCOMPARE(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

void MainWindowTest::helpShownAndHidden()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    // The help button shows the panel below the toolbar, which stays visible; OK hides it and
    // shows the picture again.
    form.ToolButton8->click();
    QVERIFY(form.Panel1->isVisible());
    QVERIFY(form.ToolBar1->isVisible());
    form.Button1->click();
    QVERIFY(!form.Panel1->isVisible());
    QVERIFY(form.Image1->isVisible());
}

void MainWindowTest::helpPanelBuiltLater_data()
{
    // Rows differ in whether help is clicked before the window is shown, and in the window size.
    QTest::addColumn<bool>("askedBeforeDrawn");
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("window drawn first") << false << QSize(602, 392);
    QTest::newRow("help asked for first") << true << QSize(602, 392);
    QTest::newRow("window resized first") << false << QSize(800, 500);
    QTest::newRow("resized, help asked first") << true << QSize(700, 450);
}

// The program builds the help panel after the window's first sight; it must end up the
// panel built with the window: same text and place, above everything, same tab order.
void MainWindowTest::helpPanelBuiltLater()
{
    QFETCH(bool, askedBeforeDrawn);
    QFETCH(QSize, windowSize);
    // What Tab visits, in order, by object names.
    auto chain = [](QWidget *window) {
        QStringList names;
        // Walks the focus chain once round back to the window, keeping only widgets that Tab can
        // reach.
        for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                names << w->objectName();
        return names;
    };
    FormFixture at;
    // The reference form builds its help panel with the window.
    TForm1 &designed = at.Create();
    designed.resize(windowSize);
    designed.ToolButton8->click();

    FormFixture f;
    f.services.helpPanelLater = true;
    TForm1 &form = f.Create();
    form.resize(windowSize);
    if (askedBeforeDrawn) {
        form.ToolButton8->click();
        // Asking for help before the window is drawn must build and show the panel at once.
        QVERIFY(form.Panel1 && !form.Panel1->isHidden());
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Polls, since the panel may be built only after the window is exposed.
    QTRY_VERIFY(form.Panel1);
    // Exactly one text box means the late build did not make a second panel.
    QCOMPARE(form.findChildren<QPlainTextEdit *>().size(), 1);
    QCOMPARE(form.Panel1->isHidden(), !askedBeforeDrawn);
    // The last child is topmost, above everything else in the window.
    QCOMPARE(form.children().last(), form.Panel1);
    QCOMPARE(chain(&form), chain(&designed));

    form.ToolButton8->click();
    QVERIFY(form.Panel1->isVisible());
    designed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designed));
    // Whatever the platform made of the windows on showing them, both end at one size.
    form.resize(windowSize);
    designed.resize(windowSize);
    QCOMPARE(form.size(), designed.size());
    QCOMPARE(form.Memo1->toPlainText(), designed.Memo1->toPlainText());
    QCOMPARE(form.Panel1->geometry(), designed.Panel1->geometry());
    QCOMPARE(form.Memo1->geometry(), designed.Memo1->geometry());
    QCOMPARE(form.Button1->geometry(), designed.Button1->geometry());
    form.Button1->click();
    QVERIFY(form.Panel1->isHidden());
}

void MainWindowTest::helpLinesWrapOnlyWhenNarrowed_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<bool>("someWrap");
    QTest::newRow("designed size") << 602 << false;
    QTest::newRow("widened") << 800 << false;
    QTest::newRow("narrowest window") << 500 << true;
}

void MainWindowTest::helpLinesWrapOnlyWhenNarrowed()
{
    QFETCH(int, windowWidth);
    QFETCH(bool, someWrap);
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(windowWidth, 392);
    form.ToolButton8->click();
    // The text box keeps 19 pixels less than the window: 602 gives the designed 583.
    QCOMPARE(form.Memo1->width(), windowWidth - 19);

    // Lines below the visible part are laid out only on demand.
    auto *layout =
        qobject_cast<QPlainTextDocumentLayout *>(form.Memo1->document()->documentLayout());
    QVERIFY(layout);
    QStringList wrapped;
    for (QTextBlock block = form.Memo1->document()->begin(); block.isValid();
         block = block.next()) {
        layout->ensureBlockLayout(block);
        // More than one line in a block means that help line wrapped.
        if (block.layout()->lineCount() > 1)
            wrapped << QStringLiteral("line %1").arg(block.blockNumber() + 1);
    }
    QCOMPARE(form.Memo1->document()->blockCount(), 25);
    if (someWrap)
        QVERIFY(!wrapped.isEmpty());
    else
        QVERIFY2(wrapped.isEmpty(), qPrintable(QFontInfo(form.Memo1->font()).family() +
                                               QStringLiteral(" wraps ") + wrapped.join(", ")));
}

void MainWindowTest::windowSeesKeysBeforeFocusedControl()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    QVERIFY(QApplication::activeWindow() == &form);
    form.ToolButton8->click();
    form.Memo1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form.Memo1);

    // The queued false answer declines the question, so nothing is deleted.
    f.dialogs.confirmAnswers << false;
    // Delete is pressed while the text box has focus, yet the window asks its question.
    QTest::keyClick(form.windowHandle(), Qt::Key_Delete);
    QCOMPARE(f.dialogs.questions,
             QStringList{QStringLiteral("Wollen Sie den markierten Eintrag löschen?")});

    // The key still reaches the text box.
    QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(form.Memo1->textCursor().hasSelection());
    // Ctrl+A is not taken by the window as a delete, so no further question is asked.
    QCOMPARE(f.dialogs.questions.size(), 1);
}

void MainWindowTest::oneDeleteAsksOnceEvenWhenFocusMoves()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    QVERIFY(QApplication::activeWindow() == &form);
    form.ScrollBox1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form.ScrollBox1);

    // A real box takes the focus away while it is open; the key that opened it then travels
    // on to the window, which must not take it for a second key.
    f.dialogs.duringQuestion = [] { QApplication::focusWidget()->clearFocus(); };
    // Two yes answers are queued, so a second question would be answered and counted rather than
    // block.
    f.dialogs.confirmAnswers << true << true;
    QTest::keyClick(form.windowHandle(), Qt::Key_Delete);
    QCOMPARE(f.dialogs.questions.size(), 1);
}

void MainWindowTest::exitButtonClosesAndWritesSettings()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    form.ToolButton7->click();
    QVERIFY(!form.isVisible());
    // Closing writes the settings file at the fixture's path, without any error dialog.
    QVERIFY(QFile::exists(f.services.settingsPath));
    QVERIFY(f.dialogs.errors.isEmpty());
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
