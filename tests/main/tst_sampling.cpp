/*
 * Tests how a pick takes its colour from the picture: Alt with plus or minus changes the sample
 * size, Alt+M switches between mean and median, and both choices are kept in the settings file
 * across starts. A checkerboard gives known mixtures, mouse events are sent straight to the
 * picture widget, and the slot faces are read back as QRgb. The settings test writes a file before
 * the first start, presses keys, closes the form and compares the exact bytes written, then starts
 * a second form from that file.
 */
#include "picture/view/picturenavigator.h"
#include "picture/view/timage.h"
#include "picture/view/zoomlabel.h"
#include "platform/tshape.h"
#include "support/files.h"
#include "support/formfixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

namespace {

// White where x + y is even.
QImage Checkerboard()
{
    QImage image(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

void SendMouse(QWidget *widget, QEvent::Type type, QPoint pixel)
{
    // Adding 0.5 aims at the pixel's centre.
    const QPointF at = QPointF(pixel) + QPointF(0.5, 0.5);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // A press carries the left button in its button state; moves and releases carry none.
    QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QRgb Face(const FormFixture &f, int number)
{
    return ToQColor(f.Element(2, number)->BrushColor()).rgb();
}

} // namespace

class SamplingTest : public QObject {
    Q_OBJECT
private slots:
    void keysChangeWhatAPickTakes();
    void settingsKeptAcrossStarts_data();
    void settingsKeptAcrossStarts();
};

void SamplingTest::keysChangeWhatAPickTakes()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    form.Image1->setPicture(Checkerboard());
    GrafikGeladen = true;
    const auto key = [&form](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier) {
        QTest::keyClick(form.windowHandle(), key, modifiers);
    };

    // Three steps from 1 × 1 reach 9 × 9.
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Plus);
    QCOMPARE(form.Navigator1->label()->text(), QStringLiteral("Probe 9 × 9, Mittelwert"));
    // 41 white and 40 black pixels: 41/81 in linear light is 189.
    SendMouse(form.Image1, QEvent::MouseMove, QPoint(20, 20));
    // Slot 17 follows the mouse, showing what a pick would take.
    QCOMPARE(Face(f, 17), qRgb(189, 189, 189));
    SendMouse(form.Image1, QEvent::MouseButtonPress, QPoint(20, 20));
    SendMouse(form.Image1, QEvent::MouseButtonRelease, QPoint(20, 20));
    QVERIFY(f.Filled(1));
    QCOMPARE(Face(f, 1), qRgb(189, 189, 189));
    // Layer 1 gets the darker shade 161 of the face 189.
    QCOMPARE(ToQColor(f.Element(1, 1)->BrushColor()).rgb(), qRgb(161, 161, 161));
    QCOMPARE(Marke, 2);
    // Ctrl+Z removes the pick and moves the mark back from 2 to 1.
    key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!f.Filled(1));
    QCOMPARE(Marke, 1);

    key(Qt::Key_M);
    QCOMPARE(form.Navigator1->label()->text(), QStringLiteral("Probe 9 × 9, Median"));
    // Here the centre pixel is black (20 + 21 is odd), so black holds 41 of the 81 pixels and is
    // the median.
    SendMouse(form.Image1, QEvent::MouseMove, QPoint(20, 21));
    QCOMPARE(Face(f, 17), qRgb(0, 0, 0));

    key(Qt::Key_Minus);
    // The keypad minus counts like the main one: the three presses bring 9 × 9 back to 1 × 1.
    key(Qt::Key_Minus, Qt::AltModifier | Qt::KeypadModifier);
    key(Qt::Key_Minus);
    QCOMPARE(form.Navigator1->label()->text(), QStringLiteral("Probe 1 × 1, Median"));
    // At 1 × 1 the single pixel (21, 21) is white, and a press alone is enough to fill slot 1.
    SendMouse(form.Image1, QEvent::MouseButtonPress, QPoint(21, 21));
    QCOMPARE(Face(f, 1), qRgb(255, 255, 255));
}

void SamplingTest::settingsKeptAcrossStarts_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("readAs");
    QTest::addColumn<QList<Qt::Key>>("altKeys"); // pressed with Alt before closing
    QTest::addColumn<QByteArray>("after");

    // The design's keys, written empty.
    const QByteArray design("TNO=\r\nOPfad=\r\nSPfad=\r\n");
    QTest::newRow("untouched: the design's keys alone")
        << QByteArray() << "Probe 1 × 1, Mittelwert" << QList<Qt::Key>{}
        << QByteArray("[Data]\r\n" + design);
    QTest::newRow("chosen: written after the design's keys")
        << QByteArray() << "Probe 1 × 1, Mittelwert"
        << QList<Qt::Key>{Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Plus, Qt::Key_M}
        << QByteArray("[Data]\r\n" + design + "Probe=9\r\nProbeArt=Median\r\n");
    // Keys read at start are rewritten in their place, from 15 to 31, and the design's keys
    // follow.
    QTest::newRow("read at start, changed in place")
        << QByteArray("[Data]\r\nProbe=15\r\nProbeArt=Median\r\n") << "Probe 15 × 15, Median"
        << QList<Qt::Key>{Qt::Key_Plus}
        << QByteArray("[Data]\r\nProbe=31\r\nProbeArt=Median\r\n" + design);
    QTest::newRow("back to 1 x 1, mean: written too")
        << QByteArray("[Data]\r\nProbe=3\r\nProbeArt=Median\r\n") << "Probe 3 × 3, Median"
        << QList<Qt::Key>{Qt::Key_Minus, Qt::Key_M}
        << QByteArray("[Data]\r\nProbe=1\r\nProbeArt=Mittelwert\r\n" + design);
    // A size of 7 and an unknown kind both fall back to 1 × 1 mean, which is then written out.
    QTest::newRow("bad values read as 1 x 1, mean")
        << QByteArray("[Data]\r\nProbe=7\r\nProbeArt=Modus\r\n") << "Probe 1 × 1, Mittelwert"
        << QList<Qt::Key>{} << QByteArray("[Data]\r\nProbe=1\r\nProbeArt=Mittelwert\r\n" + design);
}

void SamplingTest::settingsKeptAcrossStarts()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, readAs);
    QFETCH(QList<Qt::Key>, altKeys);
    QFETCH(QByteArray, after);

    FormFixture f;
    // An empty row means no settings file exists before the start.
    if (!before.isEmpty())
        WriteBytes(f.services.settingsPath, before);
    TForm1 &form = f.CreateActive();
    QCOMPARE(form.Image1->sampler().Text(), readAs);
    for (const Qt::Key key : altKeys)
        QTest::keyClick(form.windowHandle(), key, Qt::AltModifier);
    const QString chosen = form.Image1->sampler().Text();
    form.close();
    QCOMPARE(ReadBytes(f.services.settingsPath), after);

    // The same fixture starts a second form, which reads the file the first wrote on closing.
    TForm1 &again = f.Create();
    QCOMPARE(again.Image1->sampler().Text(), chosen);
}

QTEST_MAIN(SamplingTest)
#include "tst_sampling.moc"
