/*
 * Checks ColourNotation texts and ContrastRatio values against a Python reference and against
 * fixed expected texts. initTestCase runs colour_reference.py once for every colour in kColours
 * and stores its JSON, keyed by colour, in reference_; the reference-driven tests reuse the rows
 * from valuesMatchTheReference_data and look up their colour there. Each notation is checked for
 * its text shape, for its number format, and for each number within half a unit of its last shown
 * decimal. The contrast tests compare unrounded ratios with the reference, and check the
 * comma-decimal text and WCAG level on chosen pairs.
 */
#include "board/colourtext.h"
#include "scheme/info/colournotation.h"
#include "scheme/info/colourreference.h"
#include "scheme/info/contrastratio.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

namespace {

TColor ColourOf(const QString &hex)
{
    const QColor c(hex);
    return RGBToColor(c.red(), c.green(), c.blue());
}

// Picks out signed decimal numbers in order, for example "L* 53.24 a* 80.09 b* 67.2" gives 53.24,
// 80.09 and 67.2, and "hsl(0, 100%, 50%)" gives 0, 100 and 50.
QList<double> NumbersIn(const QString &text)
{
    // Compiled once and shared by every call.
    static const QRegularExpression number(QStringLiteral("-?\\d+(?:\\.\\d+)?"));
    QList<double> numbers;
    for (const QRegularExpressionMatch &m : number.globalMatch(text))
        numbers << m.captured().toDouble();
    return numbers;
}

// Greys, the ends of the sRGB curve's straight part (bytes 10 and 11), the primaries,
// colours at either side of WCAG's thresholds and a hue that rounds to a full turn.
const QStringList kColours = {
    "#FFFFFF", "#000000", "#FF0000", "#00FF00", "#0000FF", "#808080", "#0A0A0A",
    "#0B0B0B", "#767676", "#777777", "#9A6C5A", "#336699", "#FFFF00", "#C0FFEE",
    "#123456", "#FE01FF", "#FF0001", "#010000", "#360B1C", "#595959",
};

} // namespace

// Values and contrast ratios against colour_reference.py, an independent calculation
// from the publications; the texts' own forms against published examples.
class ColourNotationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void valuesMatchTheReference_data();
    void valuesMatchTheReference();
    void publishedTexts_data();
    void publishedTexts();
    void contrastMatchesTheReference_data();
    void contrastMatchesTheReference();
    void contrastTextAndLevel_data();
    void contrastTextAndLevel();

private:
    // The reference JSON object, one entry per colour in kColours; it is empty when the reference
    // could not run.
    QJsonObject reference_;
};

void ColourNotationTest::initTestCase()
{
    QString why;
    reference_ = ColourReference(kColours, &why);
    // A skip in initTestCase skips every test in the class; output that is not a JSON object also
    // leaves reference_ empty and skips.
    if (reference_.isEmpty())
        QSKIP(qPrintable(why));
}

void ColourNotationTest::valuesMatchTheReference_data()
{
    QTest::addColumn<QString>("colour");
    for (const QString &colour : kColours)
        QTest::newRow(qPrintable(colour)) << colour;
}

void ColourNotationTest::valuesMatchTheReference()
{
    QFETCH(QString, colour);
    // A colour missing from the reference gives an empty object, and its comparisons fail.
    const QJsonObject ref = reference_.value(colour).toObject();
    const ColourNotation notation(ColourOf(colour));

    // The hex text must equal the input string exactly, so kColours is written in capitals.
    QCOMPARE(notation.Text(NotationKind::Hex), colour);
    const QJsonArray rgb = ref.value("rgb").toArray();
    QCOMPARE(notation.Text(NotationKind::Rgb), QStringLiteral("rgb(%1, %2, %3)")
                                                   .arg(rgb[0].toInt())
                                                   .arg(rgb[1].toInt())
                                                   .arg(rgb[2].toInt()));
    // What is copied from the window pastes back into the board as the same colour.
    QCOMPARE(ColourFromText(notation.Text(NotationKind::Hex)), std::optional(ColourOf(colour)));
    QCOMPARE(ColourFromText(notation.Text(NotationKind::Rgb)), std::optional(ColourOf(colour)));

    struct Form {
        NotationKind kind;
        const char *key;
        const char *pattern; // the text's shape, numbers as (\S+)
        // Decimals shown for each number, in order; they set the tolerance used below.
        QList<int> decimals;
        int hue; // index of the hue, or -1
    };
    const Form forms[] = {
        {NotationKind::Hsl, "hsl", "^hsl\\((\\S+), (\\S+)%, (\\S+)%\\)$", {1, 1, 1}, 0},
        {NotationKind::Hsv, "hsv", "^hsv\\((\\S+), (\\S+)%, (\\S+)%\\)$", {1, 1, 1}, 0},
        {NotationKind::OkLch, "oklch", "^oklch\\((\\S+)% (\\S+) (\\S+)\\)$", {2, 4, 2}, 2},
        {NotationKind::Lab, "lab", "^L\\* (\\S+) a\\* (\\S+) b\\* (\\S+)$", {2, 2, 2}, -1},
        {NotationKind::Cmyk,
         "cmyk",
         "^device-cmyk\\((\\S+)% (\\S+)% (\\S+)% (\\S+)%\\)$",
         {1, 1, 1, 1},
         -1},
    };
    for (const Form &form : forms) {
        const QString text = ColourNotation(ColourOf(colour)).Text(form.kind);
        QVERIFY2(QRegularExpression(QString::fromLatin1(form.pattern)).match(text).hasMatch(),
                 qPrintable(text));
        // Rounded, never a trailing zero after the point, never "-0".
        QVERIFY2(!QRegularExpression(QStringLiteral("\\.\\d*0\\b|-0(?![.\\d])|\\.(?!\\d)"))
                      .match(text)
                      .hasMatch(),
                 qPrintable(text));
        const QList<double> ours = NumbersIn(text);
        const QJsonArray theirs = ref.value(QLatin1String(form.key)).toArray();
        // The notation must show as many numbers as the reference gives, for example four for
        // CMYK.
        QCOMPARE(ours.size(), theirs.size());
        for (qsizetype i = 0; i < ours.size(); ++i) {
            const double expected = theirs[i].toDouble();
            double difference = std::fabs(ours[i] - expected);
            if (i == form.hue) {
                // Without chroma the hue is only noise; ours is then 0.
                if (form.kind == NotationKind::OkLch && theirs[1].toDouble() < 0.00005) {
                    QCOMPARE(ours[i], 0.0);
                    continue;
                }
                // Hue wraps at a full turn: 359.99 against 0.01 differs by 359.98, which becomes
                // 0.02.
                difference = std::min(difference, 360 - difference);
            }
            // Half a unit in the last shown place plus a small margin: two decimals allow 0.005,
            // four allow 0.00005.
            const double allowed = 0.5 * std::pow(10.0, -form.decimals[i]) + 1e-9;
            QVERIFY2(difference <= allowed,
                     qPrintable(
                         QStringLiteral("%1: %2 is not %3").arg(text).arg(ours[i]).arg(expected)));
        }
    }
}

void ColourNotationTest::publishedTexts_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    auto row = [](const char *name, const char *colour, NotationKind kind, const char *text) {
        // The kind is stored as an int and turned back into a NotationKind when the row is run.
        QTest::newRow(name) << colour << int(kind) << text;
    };
    row("red oklch", "#FF0000", NotationKind::OkLch, "oklch(62.8% 0.2577 29.23)");
    row("red CIELAB D65", "#FF0000", NotationKind::Lab, "L* 53.24 a* 80.09 b* 67.2");
    row("red hsl", "#FF0000", NotationKind::Hsl, "hsl(0, 100%, 50%)");
    row("steel blue hsl", "#336699", NotationKind::Hsl, "hsl(210, 50%, 40%)");
    row("steel blue hsv", "#336699", NotationKind::Hsv, "hsv(210, 66.7%, 60%)");
    row("steel blue cmyk", "#336699", NotationKind::Cmyk, "device-cmyk(66.7% 33.3% 0% 40%)");
    row("white oklch", "#FFFFFF", NotationKind::OkLch, "oklch(100% 0 0)");
    row("black oklch", "#000000", NotationKind::OkLch, "oklch(0% 0 0)");
    row("black cmyk", "#000000", NotationKind::Cmyk, "device-cmyk(0% 0% 0% 100%)");
    row("grey hsl has no hue", "#808080", NotationKind::Hsl, "hsl(0, 0%, 50.2%)");
    // A hue that rounds to 360 must show as 0.
    row("hue rounding to a full turn", "#360B1C", NotationKind::OkLch, "oklch(23.21% 0.0706 0)");
    row("hex in capitals", "#C0FFEE", NotationKind::Hex, "#C0FFEE");
    row("rgb", "#C0FFEE", NotationKind::Rgb, "rgb(192, 255, 238)");
}

void ColourNotationTest::publishedTexts()
{
    QFETCH(QString, colour);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(ColourNotation(ColourOf(colour)).Text(NotationKind(kind)), text);
}

void ColourNotationTest::contrastMatchesTheReference_data()
{
    // Same rows, one per colour in kColours.
    valuesMatchTheReference_data();
}

void ColourNotationTest::contrastMatchesTheReference()
{
    QFETCH(QString, colour);
    const QJsonObject ref = reference_.value(colour).toObject();
    // The two calls pass the colour once first and once second, so both argument orders meet the
    // reference; the 1e-9 limit compares unrounded values.
    const double white = ContrastRatio(ColourOf(colour), clWhite).Value();
    const double black = ContrastRatio(clBlack, ColourOf(colour)).Value();
    QVERIFY2(std::fabs(white - ref.value("white").toDouble()) < 1e-9,
             qPrintable(QString::number(white)));
    QVERIFY2(std::fabs(black - ref.value("black").toDouble()) < 1e-9,
             qPrintable(QString::number(black)));
}

void ColourNotationTest::contrastTextAndLevel_data()
{
    // The text uses a decimal comma and two places; the level is compared as an int.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::newRow("white on black") << "#FFFFFF"
                                    << "#000000"
                                    << "21,00:1" << int(ContrastLevel::Aaa);
    QTest::newRow("same colour") << "#336699"
                                 << "#336699"
                                 << "1,00:1" << int(ContrastLevel::None);
    QTest::newRow("#767676 passes AA on white") << "#767676"
                                                << "#FFFFFF"
                                                << "4,54:1" << int(ContrastLevel::Aa);
    QTest::newRow("#777777 does not") << "#777777"
                                      << "#FFFFFF"
                                      << "4,47:1" << int(ContrastLevel::AaLarge);
    // 4.4999999: rounding would show 4.50 beside a failed AA.
    QTest::newRow("just short of AA is cut, not rounded")
        << "#FFFFFF"
        << "#9A6C5A"
        << "4,49:1" << int(ContrastLevel::AaLarge);
    QTest::newRow("#595959 reaches AAA") << "#595959"
                                         << "#FFFFFF"
                                         << "7,00:1" << int(ContrastLevel::Aaa);
    QTest::newRow("red on white is large text only") << "#FF0000"
                                                     << "#FFFFFF"
                                                     << "3,99:1" << int(ContrastLevel::AaLarge);
    QTest::newRow("below 3") << "#808080"
                             << "#C0C0C0"
                             << "2,17:1" << int(ContrastLevel::None);
}

void ColourNotationTest::contrastTextAndLevel()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, text);
    QFETCH(int, level);
    const ContrastRatio ratio(ColourOf(first), ColourOf(second));
    QCOMPARE(ratio.Text(), text);
    QCOMPARE(int(ratio.Level()), level);
    // Swapping the colours must give the same ratio.
    QCOMPARE(ContrastRatio(ColourOf(second), ColourOf(first)).Value(), ratio.Value());
}

QTEST_GUILESS_MAIN(ColourNotationTest)
#include "tst_colournotation.moc"
