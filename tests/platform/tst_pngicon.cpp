/*
 * Checks that PngIcon, which builds a QIcon from a PNG file, gives the same pixels as Qt's own
 * reader for the bundled toolbar and window icons. It also checks that empty, foreign, truncated
 * or missing files give a null icon. The expected image goes through QPixmap, as the icon's pixmap
 * does, so the pixel formats can be compared directly.
 */
#include "platform/pngicon.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

class PngIconTest : public QObject {
    Q_OBJECT
private slots:
    void sameAsQtsReader_data();
    void sameAsQtsReader();
    void badFileGivesNoIcon_data();
    void badFileGivesNoIcon();
};

void PngIconTest::sameAsQtsReader_data()
{
    QTest::addColumn<QString>("path");
    // Six rows read the resources :/icons/0.png to :/icons/5.png.
    for (int i = 0; i < 6; ++i)
        QTest::newRow(qPrintable(QStringLiteral("toolbar %1").arg(i)))
            << QStringLiteral(":/icons/%1.png").arg(i);
    QTest::newRow("window") << QStringLiteral(":/icons/imgpicker.png");
}

// Every pixel as Qt's own PNG reader gives it.
void PngIconTest::sameAsQtsReader()
{
    QFETCH(QString, path);
    QImageReader reader(path, "png");
    // The round trip through QPixmap gives the pixel format a pixmap would have, the same one
    // icon.pixmap returns.
    const QImage expected = QPixmap::fromImage(reader.read()).toImage();
    QVERIFY(!expected.isNull());
    const QIcon icon = PngIcon(path);
    // The icon must offer exactly one size, the picture's own.
    QCOMPARE(icon.availableSizes(), QList<QSize>{expected.size()});
    const QImage got = icon.pixmap(expected.size()).toImage();
    QCOMPARE(got.format(), expected.format());
    // Qt tags the picture sRGB; nothing paints icons differently for that.
    QImage untagged = expected;
    untagged.setColorSpace(QColorSpace());
    QCOMPARE(got, untagged);
}

void PngIconTest::badFileGivesNoIcon_data()
{
    QTest::addColumn<QByteArray>("content");
    QFile png(QStringLiteral(":/icons/0.png"));
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QByteArray whole = png.readAll();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a PNG") << QByteArray("GIF89a and so on");
    // The first 40 bytes hold the signature and header chunk but no pixel data. Half the file cuts
    // through the compressed pixels.
    QTest::newRow("header only") << whole.left(40);
    QTest::newRow("cut in the pixels") << whole.left(whole.size() / 2);
}

void PngIconTest::badFileGivesNoIcon()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(PngIcon(path).isNull());
    // A file that cannot be opened at all must give a null icon too.
    QVERIFY(PngIcon(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

QTEST_MAIN(PngIconTest)
#include "tst_pngicon.moc"
