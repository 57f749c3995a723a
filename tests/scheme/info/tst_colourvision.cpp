/*
 * Tests the colour-vision simulation in three ways, each against fixed expectations. Linear
 * primaries and white go through SimulateLinear and are compared to six-decimal values. Whole byte
 * colours go through SimulatedColour and are compared to a JSON reference from ColourReference;
 * that test is skipped when no reference is available. Hard-to-tell pairs are checked for normal
 * vision with HardPairsAsSeen and for each deficiency with HardPairs, all on the same board, where
 * empty slots keep their place.
 */
#include "scheme/info/colourreference.h"
#include "scheme/info/colourvision.h"

#include <QJsonArray>
#include <QTest>
#include <cmath>

namespace {

// Parses the hex text with QColor and packs its channels with RGBToColor, so the byte test and the
// pair test build their TColor values the same way.
TColor ColourOf(const QString &hex)
{
    const QColor c(hex);
    return RGBToColor(c.red(), c.green(), c.blue());
}

using Pairs = QList<std::pair<int, int>>;

} // namespace

class ColourVisionTest : public QObject {
    Q_OBJECT
private slots:
    void primariesGoWhereThePaperSays_data();
    void primariesGoWhereThePaperSays();
    void bytesMatchTheReference();
    void hardToTellApart_data();
    void hardToTellApart();
};

// Linear red, green and blue come out as the columns of the published matrices of
// Machado, Oliveira and Fernandes (2009) at severity 1.0; white stays white.
void ColourVisionTest::primariesGoWhereThePaperSays_data()
{
    QTest::addColumn<int>("deficiency");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("g");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("R");
    QTest::addColumn<double>("G");
    QTest::addColumn<double>("B");
    // The data column holds an int, so the enum is cast here and cast back with
    // VisionDeficiency(deficiency) when the row is fetched.
    const int p = int(VisionDeficiency::Protanopia), d = int(VisionDeficiency::Deuteranopia),
              t = int(VisionDeficiency::Tritanopia);
    QTest::newRow("protanopia red") << p << 1.0 << 0.0 << 0.0 << 0.152286 << 0.114503 << -0.003882;
    QTest::newRow("protanopia green")
        << p << 0.0 << 1.0 << 0.0 << 1.052583 << 0.786281 << -0.048116;
    QTest::newRow("protanopia blue") << p << 0.0 << 0.0 << 1.0 << -0.204868 << 0.099216 << 1.051998;
    QTest::newRow("deuteranopia red")
        << d << 1.0 << 0.0 << 0.0 << 0.367322 << 0.280085 << -0.011820;
    QTest::newRow("deuteranopia green")
        << d << 0.0 << 1.0 << 0.0 << 0.860646 << 0.672501 << 0.042940;
    QTest::newRow("deuteranopia blue")
        << d << 0.0 << 0.0 << 1.0 << -0.227968 << 0.047413 << 0.968881;
    QTest::newRow("tritanopia red") << t << 1.0 << 0.0 << 0.0 << 1.255528 << -0.078411 << 0.004733;
    QTest::newRow("tritanopia green")
        << t << 0.0 << 1.0 << 0.0 << -0.076749 << 0.930809 << 0.691367;
    QTest::newRow("tritanopia blue") << t << 0.0 << 0.0 << 1.0 << -0.178779 << 0.147602 << 0.303900;
    // addRow names these rows by the enum's integer value, which gives one white row for each of
    // the three deficiencies.
    for (const int k : {p, d, t})
        QTest::addRow("white %d", k) << k << 1.0 << 1.0 << 1.0 << 1.0 << 1.0 << 1.0;
}

void ColourVisionTest::primariesGoWhereThePaperSays()
{
    QFETCH(int, deficiency);
    QFETCH(double, r);
    QFETCH(double, g);
    QFETCH(double, b);
    QFETCH(double, R);
    QFETCH(double, G);
    QFETCH(double, B);
    const colour::Rgb out = ColourVision(VisionDeficiency(deficiency)).SimulateLinear({r, g, b});
    // The published rows sum to 1 within the six digits given.
    QVERIFY(std::fabs(out.r - R) < 2e-6);
    QVERIFY(std::fabs(out.g - G) < 2e-6);
    QVERIFY(std::fabs(out.b - B) < 2e-6);
}

// Whole colours, through the sRGB curve both ways and clipped, against the Python
// calculation.
void ColourVisionTest::bytesMatchTheReference()
{
    const QStringList colours = {"#FF0000", "#00FF00", "#0000FF", "#DC143C", "#228B22",
                                 "#336699", "#FFA500", "#0A0A0A", "#FFFFFF", "#000000"};
    QString why;
    // An empty object means no reference could be produced; why then holds the reason that QSKIP
    // shows.
    const QJsonObject reference = ColourReference(colours, &why);
    if (reference.isEmpty())
        QSKIP(qPrintable(why));
    const std::pair<VisionDeficiency, const char *> kinds[] = {
        {VisionDeficiency::Protanopia, "p"},
        {VisionDeficiency::Deuteranopia, "d"},
        {VisionDeficiency::Tritanopia, "t"}};
    for (const QString &colour : colours) {
        for (const auto &[deficiency, key] : kinds) {
            // The reference is keyed by the hex text, then "sim", then the deficiency key. The
            // value is an array of three integers in R, G, B order.
            const QJsonArray expected =
                reference.value(colour).toObject().value("sim").toObject().value(key).toArray();
            const TColor seen = ColourVision(deficiency).SimulatedColour(ColourOf(colour));
            // The channels are taken in the same R, G, B order as the reference array, so index i
            // compares like with like. The failure message names the colour, the key and the
            // channel.
            const int ours[3] = {GetRValue(seen), GetGValue(seen), GetBValue(seen)};
            for (int i = 0; i < 3; ++i)
                QVERIFY2(ours[i] == expected[i].toInt(),
                         qPrintable(QStringLiteral("%1 %2: channel %3 is %4, not %5")
                                        .arg(colour, QLatin1String(key))
                                        .arg(i)
                                        .arg(ours[i])
                                        .arg(expected[i].toInt())));
        }
    }
}

void ColourVisionTest::hardToTellApart_data()
{
    QTest::addColumn<QStringList>("scheme"); // "" for an empty slot
    QTest::addColumn<Pairs>("normal");
    QTest::addColumn<Pairs>("protanopia");
    QTest::addColumn<Pairs>("deuteranopia");
    QTest::addColumn<Pairs>("tritanopia");
    // Crimson and forest green: far apart to most eyes, 0.028 apart to a deuteranope.
    QTest::newRow("red and green")
        << QStringList{"#DC143C", "#228B22"} << Pairs{} << Pairs{} << Pairs{{1, 2}} << Pairs{};
    // Blue and green drift together only without the short-wave cones.
    QTest::newRow("blue and green for tritanopes")
        << QStringList{"#4477AA", "#228833"} << Pairs{} << Pairs{} << Pairs{} << Pairs{{1, 2}};
    // Pairs count slots from 1, and empty slots are counted too. The colour at list positions 1
    // and 4 is therefore reported as {2, 5}. Identical colours are hard to tell apart under every
    // kind of vision, so the pair is expected in all four columns.
    QTest::newRow("the same colour twice, with a gap between")
        << QStringList{"", "#336699", "", "", "#336699"} << Pairs{{2, 5}} << Pairs{{2, 5}}
        << Pairs{{2, 5}} << Pairs{{2, 5}};
    // Black and white stay far apart under every simulation, so no pair is expected.
    QTest::newRow("black and white")
        << QStringList{"#000000", "#FFFFFF"} << Pairs{} << Pairs{} << Pairs{} << Pairs{};
    // An empty board gives an empty list for normal vision and for every deficiency.
    QTest::newRow("empty scheme") << QStringList{} << Pairs{} << Pairs{} << Pairs{} << Pairs{};
}

void ColourVisionTest::hardToTellApart()
{
    QFETCH(QStringList, scheme);
    QFETCH(Pairs, normal);
    QFETCH(Pairs, protanopia);
    QFETCH(Pairs, deuteranopia);
    QFETCH(Pairs, tritanopia);
    QList<std::optional<TColor>> board;
    for (const QString &colour : scheme)
        board << (colour.isEmpty() ? std::nullopt : std::optional(ColourOf(colour)));
    QCOMPARE(HardPairsAsSeen(board), normal);
    QCOMPARE(ColourVision(VisionDeficiency::Protanopia).HardPairs(board), protanopia);
    QCOMPARE(ColourVision(VisionDeficiency::Deuteranopia).HardPairs(board), deuteranopia);
    QCOMPARE(ColourVision(VisionDeficiency::Tritanopia).HardPairs(board), tritanopia);
}

// Only colour arithmetic runs here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(ColourVisionTest)
#include "tst_colourvision.moc"
