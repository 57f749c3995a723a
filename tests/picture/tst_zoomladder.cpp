/*
 * Checks the fixed zoom ladder of seventeen rungs from 1/32 to 32/1. It covers stepping in and out
 * from a rung or from between rungs, choosing a fit zoom for a picture in a box, and writing a
 * zoom as percent text. ZoomFactor is registered as a metatype so data rows can carry it. Each
 * result is compared through Text, so a value must match in its exact numerator and denominator.
 * The test needs no QApplication.
 */
#include "picture/view/zoomladder.h"

#include <QtTest>

Q_DECLARE_METATYPE(ZoomFactor)

namespace {

// Writes num/den without reducing, so 2/4 and 1/2 compare unequal here. This is how the rows also
// require reduced results, such as 1/2 and 1/4 from the unreduced 4/12.
QString Text(ZoomFactor z)
{
    return QStringLiteral("%1/%2").arg(z.num).arg(z.den);
}

} // namespace

class ZoomLadderTest : public QObject {
    Q_OBJECT
private slots:
    void stepsGoRungByRung_data();
    void stepsGoRungByRung();
    void walksTheWholeLadder();
    void fitTakesTheTighterSide_data();
    void fitTakesTheTighterSide();
    void percentText_data();
    void percentText();
};

void ZoomLadderTest::stepsGoRungByRung_data()
{
    QTest::addColumn<ZoomFactor>("from");
    QTest::addColumn<ZoomFactor>("in");
    QTest::addColumn<ZoomFactor>("out");
    QTest::newRow("100 %") << ZoomFactor{1, 1} << ZoomFactor{2, 1} << ZoomFactor{2, 3};
    // At either end, the step toward that end returns the same rung instead of leaving the ladder.
    QTest::newRow("largest stays") << ZoomFactor{32, 1} << ZoomFactor{32, 1} << ZoomFactor{24, 1};
    QTest::newRow("smallest stays") << ZoomFactor{1, 32} << ZoomFactor{1, 16} << ZoomFactor{1, 32};
    QTest::newRow("two thirds") << ZoomFactor{2, 3} << ZoomFactor{1, 1} << ZoomFactor{1, 2};
    QTest::newRow("a third") << ZoomFactor{1, 3} << ZoomFactor{1, 2} << ZoomFactor{1, 4};
    QTest::newRow("unreduced rung") << ZoomFactor{4, 12} << ZoomFactor{1, 2} << ZoomFactor{1, 4};
    // 173/3000 is about 0.058, between 1/32 (0.031) and 1/16 (0.0625), so in goes to the rung
    // above and out to the rung below.
    QTest::newRow("fitted between rungs")
        << ZoomFactor{173, 3000} << ZoomFactor{1, 16} << ZoomFactor{1, 32};
    QTest::newRow("between 2 and 3") << ZoomFactor{5, 2} << ZoomFactor{3, 1} << ZoomFactor{2, 1};
}

void ZoomLadderTest::stepsGoRungByRung()
{
    QFETCH(ZoomFactor, from);
    QFETCH(ZoomFactor, in);
    QFETCH(ZoomFactor, out);
    QCOMPARE(Text(ZoomStepIn(from)), Text(in));
    QCOMPARE(Text(ZoomStepOut(from)), Text(out));
}

void ZoomLadderTest::walksTheWholeLadder()
{
    QStringList up;
    // The loop ends only when stepping in lands exactly on kLargestZoom.
    for (ZoomFactor z = kSmallestZoom; !(z == kLargestZoom); z = ZoomStepIn(z))
        up << Text(z);
    up << Text(kLargestZoom);
    QCOMPARE(up, QStringList({"1/32", "1/16", "1/8", "1/4", "1/3", "1/2", "2/3", "1/1", "2/1",
                              "3/1", "4/1", "6/1", "8/1", "12/1", "16/1", "24/1", "32/1"}));
    QStringList down;
    // Prepending while stepping down rebuilds the list in ascending order, so comparing it with up
    // proves that stepping out retraces stepping in rung by rung.
    for (ZoomFactor z = kLargestZoom; !(z == kSmallestZoom); z = ZoomStepOut(z))
        down.prepend(Text(z));
    down.prepend(Text(kSmallestZoom));
    QCOMPARE(down, up);
}

void ZoomLadderTest::fitTakesTheTighterSide_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<ZoomFactor>("expected");
    // 346/6000 = 173/3000 is smaller than 357/4000, so the width limits the fit. A reduction comes
    // back as that exact reduced ratio, not a rung.
    QTest::newRow("wide photo") << QSize(6000, 4000) << QSize(346, 357) << ZoomFactor{173, 3000};
    QTest::newRow("tall picture") << QSize(100, 1000) << QSize(346, 357) << ZoomFactor{357, 1000};
    QTest::newRow("exactly the box") << QSize(346, 357) << QSize(346, 357) << ZoomFactor{1, 1};
    // 346/40 = 8.65 and 357/30 = 11.9. The smaller, 8.65, drops to the rung 8/1, so an enlarging
    // fit stays on the ladder while the reducing rows above do not.
    QTest::newRow("small picture enlarges by whole rungs")
        << QSize(40, 30) << QSize(346, 357) << ZoomFactor{8, 1};
    QTest::newRow("tiny picture stops at the largest")
        << QSize(2, 2) << QSize(346, 357) << ZoomFactor{32, 1};
    // 346/100000 is below 1/32, so the fit is held at the smallest rung, just as the 2x2 row caps
    // 173 at 32/1.
    QTest::newRow("panorama stops at the smallest")
        << QSize(100000, 10) << QSize(346, 357) << ZoomFactor{1, 32};
    // An empty QSize falls back to 1/1.
    QTest::newRow("no picture") << QSize() << QSize(346, 357) << ZoomFactor{1, 1};
}

void ZoomLadderTest::fitTakesTheTighterSide()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(ZoomFactor, expected);
    QCOMPARE(Text(ZoomToFit(picture, box)), Text(expected));
}

void ZoomLadderTest::percentText_data()
{
    QTest::addColumn<ZoomFactor>("zoom");
    QTest::addColumn<QString>("text");
    QTest::newRow("100 %") << ZoomFactor{1, 1} << QStringLiteral("100 %");
    QTest::newRow("a quarter") << ZoomFactor{1, 4} << QStringLiteral("25 %");
    // 2/3 is 66.67 %, written as a whole 67. 1/32 is 3.125 % and 173/3000 is 5.77 %; these small
    // values keep one decimal with a comma, rounded to 3,1 and 5,8.
    QTest::newRow("two thirds rounds up") << ZoomFactor{2, 3} << QStringLiteral("67 %");
    QTest::newRow("a third rounds down") << ZoomFactor{1, 3} << QStringLiteral("33 %");
    QTest::newRow("smallest keeps a decimal comma") << ZoomFactor{1, 32} << QStringLiteral("3,1 %");
    QTest::newRow("fitted") << ZoomFactor{173, 3000} << QStringLiteral("5,8 %");
    QTest::newRow("largest") << ZoomFactor{32, 1} << QStringLiteral("3200 %");
}

void ZoomLadderTest::percentText()
{
    QFETCH(ZoomFactor, zoom);
    QFETCH(QString, text);
    QCOMPARE(ZoomPercentText(zoom), text);
}

QTEST_APPLESS_MAIN(ZoomLadderTest)
#include "tst_zoomladder.moc"
