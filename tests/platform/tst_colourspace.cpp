/*
 * Checks the colour conversions in the colour namespace against reference values and against their
 * own inverses. Bytes pass through RgbOfBytes and ToLinear, then into OklabOfLinear, or through
 * XyzOfLinear into LabOfXyz. Each inverse chain is walked back to bytes for every value from 0 to
 * 255. HSL and HSV are checked on exact hues, DeltaE2000 on reference pairs in both argument
 * orders, and DIN99 on a round trip and on how it compresses chroma.
 */
#include "platform/colour/colourspace.h"

#include <QTest>

using namespace colour;

// Reference values from the colour spaces' own publications: Ottosson's Oklab table,
// and CIELAB of the sRGB primaries (D65) as colour tables give them, whose matrices
// differ from ours in the fourth digit.
class ColourSpaceTest : public QObject {
    Q_OBJECT
private slots:
    void din99RoundTripAndScale();
    void oklabOfBytes_data();
    void oklabOfBytes();
    void labOfBytes_data();
    void labOfBytes();
    void everyByteSurvivesEachRoundTrip();
    void cylinderForms_data();
    void cylinderForms();
    void deltaE2000MatchesSharmasPairs_data();
    void deltaE2000MatchesSharmasPairs();
};

void ColourSpaceTest::oklabOfBytes_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<double>("L");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("bb");
    // Each row gives sRGB bytes and the expected Oklab L, a, b. The last column is named bb so it
    // does not clash with the byte b.
    QTest::newRow("white") << 255 << 255 << 255 << 1.0 << 0.0 << 0.0;
    QTest::newRow("red") << 255 << 0 << 0 << 0.627955 << 0.224863 << 0.125846;
    QTest::newRow("green") << 0 << 255 << 0 << 0.866440 << -0.233888 << 0.179498;
    QTest::newRow("blue") << 0 << 0 << 255 << 0.452014 << -0.032457 << -0.311528;
}

void ColourSpaceTest::oklabOfBytes()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(double, L);
    QFETCH(double, a);
    QFETCH(double, bb);
    // A tolerance of 1e-4 holds the result to the six-decimal references up to their fourth place.
    const Oklab lab = OklabOfLinear(ToLinear(RgbOfBytes(r, g, b)));
    QVERIFY(std::fabs(lab.L - L) < 1e-4);
    QVERIFY(std::fabs(lab.a - a) < 1e-4);
    QVERIFY(std::fabs(lab.b - bb) < 1e-4);
}

void ColourSpaceTest::labOfBytes_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<double>("L");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("bb");
    QTest::newRow("white") << 255 << 255 << 255 << 100.0 << 0.0 << 0.0;
    QTest::newRow("red") << 255 << 0 << 0 << 53.2408 << 80.0925 << 67.2032;
    QTest::newRow("green") << 0 << 255 << 0 << 87.7347 << -86.1827 << 83.1793;
    QTest::newRow("blue") << 0 << 0 << 255 << 32.2970 << 79.1875 << -107.8602;
    // Byte 128 is half of 255 but not half in linear light, so L comes out 53.585 rather than 50.
    // As a neutral grey it keeps a and b at zero.
    QTest::newRow("grey 128") << 128 << 128 << 128 << 53.5850 << 0.0 << 0.0;
}

void ColourSpaceTest::labOfBytes()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(double, L);
    QFETCH(double, a);
    QFETCH(double, bb);
    const Lab lab = LabOfXyz(XyzOfLinear(ToLinear(RgbOfBytes(r, g, b))));
    // L is held to 0.01 while a and b get the looser 0.05 allowed for the differing matrices. The
    // message prints the value that missed.
    QVERIFY2(std::fabs(lab.L - L) < 1e-2, qPrintable(QString::number(lab.L)));
    QVERIFY2(std::fabs(lab.a - a) < 5e-2, qPrintable(QString::number(lab.a)));
    QVERIFY2(std::fabs(lab.b - bb) < 5e-2, qPrintable(QString::number(lab.b)));
}

void ColourSpaceTest::everyByteSurvivesEachRoundTrip()
{
    for (int v = 0; v < 256; ++v) {
        // LinearOfByte() returns a table indexed by byte, and ByteOfLinear must invert every entry
        // exactly.
        QCOMPARE(ByteOfLinear(LinearOfByte()[v]), v);
        // The three channels v, 255 - v and v/2 always differ in pattern, so a swapped channel
        // would show. At v = 0 the colour is 0, 255, 0, and at v = 255 it is 255, 0, 127.
        const Rgb s = RgbOfBytes(v, 255 - v, v / 2);
        const Rgb viaOklab = ToSrgb(LinearOfOklab(OklabOfLinear(ToLinear(s))));
        const Rgb viaLab = ToSrgb(LinearOfXyz(XyzOfLab(LabOfXyz(XyzOfLinear(ToLinear(s))))));
        const Rgb viaHsl = SrgbOfHsl(HslOfSrgb(s));
        const Rgb viaHwb = SrgbOfHwb(HwbOfSrgb(s));
        // Each path must return the same bytes exactly after ByteOfSrgb, not merely within a
        // tolerance.
        for (const Rgb &back : {viaOklab, viaLab, viaHsl, viaHwb}) {
            QCOMPARE(ByteOfSrgb(back.r), v);
            QCOMPARE(ByteOfSrgb(back.g), 255 - v);
            QCOMPARE(ByteOfSrgb(back.b), v / 2);
        }
    }
}

void ColourSpaceTest::cylinderForms_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("hslS");
    QTest::addColumn<double>("hslL");
    QTest::addColumn<double>("hsvS");
    QTest::addColumn<double>("hsvV");
    // #336699: CSS writes it hsl(210 50% 40%).
    QTest::newRow("#336699") << 0x33 << 0x66 << 0x99 << 210.0 << 0.5 << 0.4 << 2.0 / 3 << 0.6;
    QTest::newRow("magenta") << 255 << 0 << 255 << 300.0 << 1.0 << 0.5 << 1.0 << 1.0;
    // Black has no defined hue; the row requires hue and both saturations to come out as 0.
    QTest::newRow("black") << 0 << 0 << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void ColourSpaceTest::cylinderForms()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(double, hue);
    QFETCH(double, hslS);
    QFETCH(double, hslL);
    QFETCH(double, hsvS);
    QFETCH(double, hsvV);
    const Hsl hsl = HslOfSrgb(RgbOfBytes(r, g, b));
    const Hsv hsv = HsvOfSrgb(RgbOfBytes(r, g, b));
    // Tolerances of 1e-9 expect these values essentially exact, and HSL and HSV must agree on the
    // hue.
    QVERIFY(std::fabs(hsl.h - hue) < 1e-9 && std::fabs(hsv.h - hue) < 1e-9);
    QVERIFY(std::fabs(hsl.s - hslS) < 1e-9 && std::fabs(hsl.l - hslL) < 1e-9);
    QVERIFY(std::fabs(hsv.s - hsvS) < 1e-9 && std::fabs(hsv.v - hsvV) < 1e-9);
}

void ColourSpaceTest::deltaE2000MatchesSharmasPairs_data()
{
    QTest::addColumn<double>("L1");
    QTest::addColumn<double>("a1");
    QTest::addColumn<double>("b1");
    QTest::addColumn<double>("L2");
    QTest::addColumn<double>("a2");
    QTest::addColumn<double>("b2");
    QTest::addColumn<double>("expected");
    // Pairs 1, 7, 14, 17 and 25 of the paper's test data.
    QTest::newRow("1") << 50.0 << 2.6772 << -79.7751 << 50.0 << 0.0 << -82.7485 << 2.0425;
    // Pair 7 starts from a colour with zero chroma, whose hue is undefined.
    QTest::newRow("7") << 50.0 << 0.0 << 0.0 << 50.0 << -1.0 << 2.0 << 2.3669;
    // Pair 14 has a of 2.49 and -2.49 with near-zero b of opposite sign. This puts the two hues
    // close to 180 degrees apart across the wrap at zero, where the mean hue depends on which side
    // the difference falls.
    QTest::newRow("14") << 50.0 << 2.49 << -0.001 << 50.0 << -2.49 << 0.0011 << 7.2195;
    QTest::newRow("17") << 50.0 << 2.5 << 0.0 << 73.0 << 25.0 << -18.0 << 27.1492;
    QTest::newRow("25") << 60.2574 << -34.0099 << 36.2677 << 60.4626 << -34.1751 << 39.4387
                        << 1.2644;
}

void ColourSpaceTest::deltaE2000MatchesSharmasPairs()
{
    QFETCH(double, L1);
    QFETCH(double, a1);
    QFETCH(double, b1);
    QFETCH(double, L2);
    QFETCH(double, a2);
    QFETCH(double, b2);
    QFETCH(double, expected);
    const double d = DeltaE2000({L1, a1, b1}, {L2, a2, b2});
    QVERIFY2(std::fabs(d - expected) < 1e-4, qPrintable(QString::number(d, 'f', 6)));
    // The swapped order must give the same distance, so the test also requires DeltaE2000 to be
    // symmetric.
    QVERIFY(std::fabs(DeltaE2000({L2, a2, b2}, {L1, a1, b1}) - expected) < 1e-4);
}

void ColourSpaceTest::din99RoundTripAndScale()
{
    // Back to the same CIELAB colour, across the gamut and around the hue circle.
    for (const colour::Lab lab : {colour::Lab{0, 0, 0}, colour::Lab{100, 0, 0},
                                  colour::Lab{53.24, 80.09, 67.2}, colour::Lab{32.3, 79.2, -107.9},
                                  colour::Lab{87.7, -86.2, 83.2}, colour::Lab{40, -20, -30}}) {
        const colour::Lab back = colour::LabOfDin99(colour::Din99OfLab(lab));
        // Every sample, including black and white, must return to its CIELAB values within 1e-9.
        QVERIFY(std::abs(back.L - lab.L) < 1e-9 && std::abs(back.a - lab.a) < 1e-9 &&
                std::abs(back.b - lab.b) < 1e-9);
    }
    // White keeps lightness 100 and no chroma; chroma is squeezed, most where it is high.
    const colour::Din99 white = colour::Din99OfLab({100, 0, 0});
    QVERIFY(std::abs(white.L - 100) < 0.01 && white.a == 0 && white.b == 0);
    const colour::Din99 pale = colour::Din99OfLab({50, 10, 0});
    const colour::Din99 vivid = colour::Din99OfLab({50, 100, 0});
    // In CIELAB, vivid has ten times the chroma of pale; in DIN99 it must have less than five
    // times, showing that compression grows with chroma.
    QVERIFY(std::hypot(vivid.a, vivid.b) < 5 * std::hypot(pale.a, pale.b));
}

QTEST_APPLESS_MAIN(ColourSpaceTest)
#include "tst_colourspace.moc"
