/*
 * Checks FarbeAbstufen against worked values and against a system colour resolved through the
 * application palette. The rows shift each channel by percent of its distance to 0 or 255,
 * truncated: 255 darkened by 15 loses 38 (38.25) and gives 217; 10 loses 1 (1.5) and gives 9; 6
 * would lose 0.9 and stays 6; 0 lightened by 15 gains 38; 254 gives 216 and 100 gives 85 while 1
 * stays 1. Percents beyond ±100 act as ±100.
 */
#include "board/shading.h"

#include <QApplication>
#include <QTest>

class ShadingTest : public QObject {
    Q_OBJECT
private slots:
    void workedValues_data();
    void workedValues();
    void systemColourResolvesThroughPalette();
};

void ShadingTest::workedValues_data()
{
    QTest::addColumn<TColor>("input");
    QTest::addColumn<int>("percent");
    QTest::addColumn<TColor>("expected");

    QTest::newRow("red darkened for a frame")
        << RGBToColor(255, 0, 0) << -15 << RGBToColor(217, 0, 0);
    QTest::newRow("white darkened, truncated toward zero")
        << RGBToColor(255, 255, 255) << -15 << RGBToColor(217, 217, 217);
    QTest::newRow("small channels") << RGBToColor(10, 10, 10) << -15 << RGBToColor(9, 9, 9);
    QTest::newRow("quotient truncates to nothing")
        << RGBToColor(6, 6, 6) << -15 << RGBToColor(6, 6, 6);
    QTest::newRow("black lightened") << RGBToColor(0, 0, 0) << 15 << RGBToColor(38, 38, 38);
    QTest::newRow("board border from silver")
        << RGBToColor(192, 192, 192) << -50 << RGBToColor(96, 96, 96);
    QTest::newRow("darkening clamped at 100")
        << RGBToColor(128, 128, 128) << -150 << RGBToColor(0, 0, 0);
    QTest::newRow("lightening clamped at 100")
        << RGBToColor(128, 128, 128) << 150 << RGBToColor(255, 255, 255);
    QTest::newRow("channels kept apart")
        << RGBToColor(1, 254, 100) << -15 << RGBToColor(1, 216, 85);
    QTest::newRow("zero leaves the colour")
        << RGBToColor(12, 34, 56) << 0 << RGBToColor(12, 34, 56);
}

void ShadingTest::workedValues()
{
    QFETCH(TColor, input);
    QFETCH(int, percent);
    QFETCH(TColor, expected);
    QCOMPARE(FarbeAbstufen(input, percent), expected);
}

void ShadingTest::systemColourResolvesThroughPalette()
{
    QPalette palette = QApplication::palette();
    // Setting the palette's button colour to silver fixes what clBtnFace resolves to, so the
    // darkened result below is known: 192 halved gives 96.
    palette.setColor(QPalette::Button, QColor(192, 192, 192));
    QApplication::setPalette(palette);

    QCOMPARE(FarbeAbstufen(clBtnFace, 0), RGBToColor(192, 192, 192));
    QCOMPARE(FarbeAbstufen(clBtnFace, -50), RGBToColor(96, 96, 96));
    // A plain colour passes through ColorToRGB unchanged.
    QCOMPARE(ColorToRGB(RGBToColor(1, 2, 3)), RGBToColor(1, 2, 3));
    // The constant's value is fixed here, so a change to it fails this test.
    QCOMPARE(clBtnFace, -16777201);
}

QTEST_MAIN(ShadingTest)
#include "tst_shading.moc"
