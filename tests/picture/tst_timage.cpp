/*
 * Tests TImage, a widget that shows a QImage at one widget pixel per picture pixel: its blank
 * default picture, sizing from setPicture, painting only a requested region across several pixel
 * formats, clamped pixel reads, and mouse signals carrying picture coordinates. The later tests
 * cover a picture still loading: ShowFirstRows hands it to the widget, and SetFinalRows says how
 * many top rows are final. A press on a row that is not yet final is held until that row arrives
 * or setPicture finishes the load. DropFirstRows abandons the load and discards the held press,
 * leaving the earlier picture and size in place.
 */
#include "picture/view/timage.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

QImage Pattern(QImage::Format format, QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8 % 256, (x * y) % 256));
    if (format == QImage::Format_Indexed8) {
        // A grey palette like the JPEG decoder's, so the conversion loses nothing.
        QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        // Each grey level becomes its own palette index, so copying the grey bytes row by row
        // gives an indexed picture with the same colours.
        QImage indexed(grey.size(), QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table << qRgb(i, i, i);
        indexed.setColorTable(table);
        for (int y = 0; y < grey.height(); ++y)
            memcpy(indexed.scanLine(y), grey.constScanLine(y), grey.width());
        return indexed;
    }
    return image.convertToFormat(format);
}

} // namespace

class TestTImage : public QObject {
    Q_OBJECT

private slots:
    void blankPictureIsWhiteOfWidgetSize();
    void setPictureSizesWidget();
    void paintsOnlyDamagedRect_data();
    void paintsOnlyDamagedRect();
    void pixelClampsOutside_data();
    void pixelClampsOutside();
    void pressReportsPictureCoordinates_data();
    void pressReportsPictureCoordinates();
    void pressWaitsForItsRows_data();
    void pressWaitsForItsRows();
    void firstRowsShowOnlyFinalRows();
};

void TestTImage::blankPictureIsWhiteOfWidgetSize()
{
    TImage image;
    image.resize(50, 40);
    // With no picture set, the widget reads as white over its full size.
    QCOMPARE(image.pixel(49, 39), qRgb(255, 255, 255));
    QCOMPARE(image.picture().size(), QSize(50, 40));
    QCOMPARE(image.picture().pixel(0, 0), qRgb(255, 255, 255));
}

void TestTImage::setPictureSizesWidget()
{
    TImage image;
    QImage picture = Pattern(QImage::Format_RGB888);
    picture.setDevicePixelRatio(2.0);
    const QRgb corner = picture.pixel(39, 29);
    image.setPicture(std::move(picture));
    // Widget pixels are picture pixels even when the picture came tagged for HiDPI.
    QCOMPARE(image.size(), QSize(40, 30));
    QCOMPARE(image.picture().devicePixelRatio(), 1.0);
    QCOMPARE(image.pixel(39, 29), corner);
}

void TestTImage::paintsOnlyDamagedRect_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QRect>("damage");
    QTest::addColumn<QSize>("size");

    const QSize small(40, 30);
    QTest::newRow("RGB888 inside") << QImage::Format_RGB888 << QRect(5, 7, 10, 6) << small;
    QTest::newRow("Indexed8 inside") << QImage::Format_Indexed8 << QRect(5, 7, 10, 6) << small;
    QTest::newRow("RGB32 inside") << QImage::Format_RGB32 << QRect(5, 7, 10, 6) << small;
    QTest::newRow("ARGB32 inside") << QImage::Format_ARGB32 << QRect(5, 7, 10, 6) << small;
    QTest::newRow("RGB888 one pixel") << QImage::Format_RGB888 << QRect(39, 29, 1, 1) << small;
    QTest::newRow("Indexed8 over the edge")
        << QImage::Format_Indexed8 << QRect(30, 20, 30, 30) << small;
    // Converted pictures are painted a strip of rows at a time.
    const QSize tall(40, 300);
    QTest::newRow("RGB888 over many strips")
        << QImage::Format_RGB888 << QRect(3, 11, 31, 250) << tall;
    QTest::newRow("Indexed8 over many strips to the edge")
        << QImage::Format_Indexed8 << QRect(17, 70, 40, 260) << tall;
    QTest::newRow("one-bit picture") << QImage::Format_Mono << QRect(3, 5, 20, 200) << tall;
}

void TestTImage::paintsOnlyDamagedRect()
{
    QFETCH(QImage::Format, format);
    QFETCH(QRect, damage);
    QFETCH(QSize, size);

    const QImage picture = Pattern(format, size);
    TImage widget;
    widget.setPicture(picture);
    // The extra 20 pixels give an area beyond the picture that must stay unpainted.
    widget.resize(size + QSize(20, 20)); // larger than the picture: the rest stays unpainted

    // Magenta marks pixels that render() never touched.
    const QRgb untouched = qRgb(255, 0, 255);
    QImage target(widget.size(), QImage::Format_RGB32);
    target.fill(untouched);
    // render() puts the top-left of the region at the offset given.
    widget.render(&target, (damage & widget.rect()).topLeft(), QRegion(damage),
                  QWidget::RenderFlags());

    // For the over-the-edge row, (30, 20, 30, 30) clipped to the 40 × 30 picture leaves (30, 20,
    // 10, 10); everything else, including widget area past the picture, must stay magenta.
    const QRect painted = damage & picture.rect();
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            // The reference is the picture's own pixel in its format, so indexed and mono pictures
            // are compared with the colours they actually hold.
            const QRgb want = painted.contains(x, y) ? picture.pixel(x, y) : untouched;
            if (target.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

void TestTImage::pixelClampsOutside_data()
{
    QTest::addColumn<QPoint>("asked");
    QTest::addColumn<QPoint>("read");
    QTest::newRow("left of picture") << QPoint(-3, 4) << QPoint(0, 4);
    QTest::newRow("below picture") << QPoint(5, 500) << QPoint(5, 29);
    // Each coordinate is clamped on its own: x 1000 becomes 39 and y -1000 becomes 0.
    QTest::newRow("far corner") << QPoint(1000, -1000) << QPoint(39, 0);
}

void TestTImage::pixelClampsOutside()
{
    QFETCH(QPoint, asked);
    QFETCH(QPoint, read);
    TImage widget;
    const QImage picture = Pattern(QImage::Format_RGB888);
    widget.setPicture(picture);
    QCOMPARE(widget.pixel(asked.x(), asked.y()), picture.pixel(read));
}

void TestTImage::pressReportsPictureCoordinates_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("left") << Qt::LeftButton << QPoint(3, 4);
    QTest::newRow("right") << Qt::RightButton << QPoint(39, 29);
    QTest::newRow("middle") << Qt::MiddleButton << QPoint(0, 1);
}

void TestTImage::pressReportsPictureCoordinates()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, at);
    TImage widget;
    widget.setPicture(Pattern(QImage::Format_RGB888));
    QSignalSpy pressed(&widget, &TImage::mousePressed);
    QSignalSpy moved(&widget, &TImage::mouseMoved);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTest::mousePress(&widget, button, {}, at);
    QCOMPARE(pressed.count(), 1);
    // The arguments are x and y in picture pixels, matching the press point because the widget is
    // not zoomed.
    QCOMPARE(pressed.first(), (QVariantList{at.x(), at.y()}));
    QTest::mouseMove(&widget, QPoint(7, 9));
    QVERIFY(!moved.isEmpty());
    QCOMPARE(moved.last(), (QVariantList{7, 9}));
    QTest::mouseRelease(&widget, button, {}, at);
}

void TestTImage::pressWaitsForItsRows_data()
{
    QTest::addColumn<QList<int>>("pressRows");
    QTest::addColumn<int>("sampleSize");
    // Rows 0 to 9 are final before any click; "rows" then makes all rows final, "drop" gives up
    // the load, and "finish" sets the loaded picture.
    QTest::addColumn<QString>("end"); // "rows": all rows final; "drop"; "finish"
    QTest::addColumn<QList<int>>("pickedAtOnce");
    QTest::addColumn<QList<int>>("pickedAtEnd");
    // Rows 0 to 9 are final when the presses come.
    QTest::newRow("final row picks at once")
        << QList<int>{4} << 1 << "rows" << QList<int>{4} << QList<int>{4};
    QTest::newRow("later row waits for it")
        << QList<int>{20} << 1 << "rows" << QList<int>{} << QList<int>{20};
    // A 5 × 5 area around row 8 reaches row 10, which is not yet final, so this press waits.
    QTest::newRow("area waits for its last row")
        << QList<int>{8} << 5 << "rows" << QList<int>{} << QList<int>{8};
    // Row 2 is already final, but it is reported only after the held press on row 20, keeping the
    // click order.
    QTest::newRow("later press keeps its place")
        << QList<int>{20, 2} << 1 << "rows" << QList<int>{} << QList<int>{20, 2};
    QTest::newRow("dropped load forgets the press")
        << QList<int>{20} << 1 << "drop" << QList<int>{} << QList<int>{};
    QTest::newRow("finished load takes the press")
        << QList<int>{20, 2} << 1 << "finish" << QList<int>{} << QList<int>{20, 2};
}

// What a press picks must be the pixel the picture ends with: a press on a row the
// decoder has not finished waits for it, and one on a load that is given up is forgotten.
void TestTImage::pressWaitsForItsRows()
{
    QFETCH(QList<int>, pressRows);
    QFETCH(int, sampleSize);
    QFETCH(QString, end);
    QFETCH(QList<int>, pickedAtOnce);
    QFETCH(QList<int>, pickedAtEnd);
    TImage widget;
    // Only its size matters; picture() keeps returning it while the first rows are shown.
    const QImage old(QSize(6, 5), QImage::Format_RGB32);
    widget.setPicture(old);
    widget.setSampler(
        AreaSampler::FromSettings(QString::number(sampleSize), QStringLiteral("Mittel")));
    const QImage loading = Pattern(QImage::Format_RGB888);
    widget.ShowFirstRows(loading);
    widget.SetFinalRows(10);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy pressed(&widget, &TImage::mousePressed);
    const auto rowsPicked = [&] {
        // The second argument of each press is its row.
        QList<int> rows;
        for (const QVariantList &press : pressed)
            rows << press.at(1).toInt();
        return rows;
    };
    for (int row : pressRows)
        QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(3, row));
    QCOMPARE(rowsPicked(), pickedAtOnce);

    if (end == "rows") {
        widget.SetFinalRows(loading.height());
        // Even with every row final, the widget stays in first-rows mode until setPicture.
        QVERIFY(widget.ShowsFirstRows());
    } else if (end == "drop") {
        widget.DropFirstRows();
        QCOMPARE(widget.size(), old.size());
    } else {
        widget.setPicture(loading);
        // Gives the widget a turn of the event loop before the presses are counted.
        QCoreApplication::processEvents();
    }
    QCOMPARE(rowsPicked(), pickedAtEnd);
    // Only a finished load replaces the picture; final rows alone and a dropped load both keep the
    // old one.
    QCOMPARE(widget.picture().size(), end == "finish" ? loading.size() : old.size());
}

void TestTImage::firstRowsShowOnlyFinalRows()
{
    TImage widget;
    const QImage loading = Pattern(QImage::Format_RGB888);
    widget.ShowFirstRows(loading);
    widget.SetFinalRows(12);
    QCOMPARE(widget.size(), loading.size());
    QImage target(loading.size(), QImage::Format_RGB32);
    const QRgb untouched = qRgb(1, 2, 3);
    target.fill(untouched);
    // An empty region renders the whole widget, so rows 12 and below show whether anything past
    // the final rows was painted.
    widget.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    for (int y = 0; y < target.height(); ++y) {
        const QRgb want = y < 12 ? loading.pixel(0, y) : untouched;
        QCOMPARE(target.pixel(0, y), want);
    }
    // A pointer over a row still coming reports nothing to preview.
    QSignalSpy moved(&widget, &TImage::mouseMoved);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseMove(&widget, QPoint(5, 20));
    QTest::mouseMove(&widget, QPoint(5, 3));
    // The move over row 20, which is not yet final, emits nothing; only the move over row 3 is
    // reported.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.last(), (QVariantList{5, 3}));
}

QTEST_MAIN(TestTImage)
#include "tst_timage.moc"
