/*
 * Tests the picture preview path: scaled JPEG decoding that still reports the full size,
 * MakePicturePreview fitting a picture into a 198 × 198 box with a size caption, and preview
 * errors that match what a full LoadPictureFile failure shows through ErrorBoxText. initTestCase
 * writes every fixture once into one temporary directory, and each slot reads them by name through
 * path(). The pane tests call PicturePreviewPane::ShowFile and wait on its Shown signal, because
 * results arrive later. The dialog tests build a QFileDialog through CreateFileDialog with a
 * makePreview factory and find the pane among its children.
 */
#include "picture/decode/jpegdecoder.h"
#include "picture/load/pictureloader.h"
#include "picture/load/picturepreview.h"
#include "picture/load/picturepreviewpane.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/handlerguard.h"
#include "support/files.h"

#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Four flat quarters, so a scaled picture can be checked for being the same picture.
QImage Quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                             qRgb(230, 230, 40)};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, colours[(y * 2 / size.height()) * 2 + x * 2 / size.width()]);
    return image;
}

bool Near(QRgb a, QRgb b)
{
    // Each channel is compared on its own and alpha is ignored; the tolerance of 12 absorbs JPEG
    // loss and blending from scaling.
    return qAbs(qRed(a) - qRed(b)) < 12 && qAbs(qGreen(a) - qGreen(b)) < 12 &&
           qAbs(qBlue(a) - qBlue(b)) < 12;
}

// The text "Grafik laden" shows for this file, or an empty string when it loads.
QString LoadErrorText(const QString &path)
{
    try {
        // Serves as the oracle: whatever the full loader does with a file, the preview must report
        // the same text.
        LoadPictureFile(path);
        return {};
    } catch (const EImgError &error) {
        return ErrorBoxText(error.message());
    }
}

} // namespace

class PicturePreviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void scaledDecodeKeepsFullSize_data();
    void scaledDecodeKeepsFullSize();
    void previewFitsBoxAndShowsSize_data();
    void previewFitsBoxAndShowsSize();
    void unreadableFileGivesLoadText_data();
    void unreadableFileGivesLoadText();
    void paneShowsOnlyNewestFile();
    void paneClearsForFolder();
    void dialogHostsPaneWithRememberedFile();
    void paneShowsSchemeSwatches();
    void paneClearsInAnotherFolder();

private:
    // Fixtures persist across slots because dir_ lives as long as the test object, and
    // QTemporaryDir removes the folder when it is destroyed.
    QString path(const QString &name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

void PicturePreviewTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The sizes are chosen against the 198 box: wide and tall exceed it in one direction each, and
    // small fits without scaling.
    QVERIFY(Quarters({1600, 800}).save(path("wide.jpg"), "JPG", 95));
    QVERIFY(Quarters({300, 900}).save(path("tall.jpg"), "JPG", 95));
    QVERIFY(Quarters({100, 60}).save(path("small.jpeg"), "JPG", 95));
    QVERIFY(Quarters({300, 200}).save(path("plain.bmp"), "BMP"));
    QVERIFY(Quarters({300, 200})
                .convertToFormat(QImage::Format_Grayscale8)
                .save(path("grey.jpg"), "JPG", 95));
    // JPEG content named as a bitmap goes wherever "Grafik laden" sends it.
    QVERIFY(Quarters({64, 64}).save(path("photo.bmp"), "JPG", 95));
    // cut.jpg keeps the first third of a valid JPEG, and header-only.jpg keeps only its first 20
    // bytes.
    const QByteArray wide = ReadBytes(path("wide.jpg"));
    WriteBytes(path("cut.jpg"), wide.left(wide.size() / 3));
    WriteBytes(path("header-only.jpg"), wide.left(20));
    WriteBytes(path("notes.bmp"), "nur Text");
    WriteBytes(path("notes.jpg"), "nur Text");
    WriteBytes(path("empty.jpg"), {});
    // A directory whose name ends in .jpg, so the suffix alone cannot decide that it is a picture.
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.jpg")));
    // Nobody writes into it: opening it the ordinary way would block for ever.
    QCOMPARE(mkfifo(QFile::encodeName(path("pipe.jpg")).constData(), 0600), 0);
}

void PicturePreviewTest::scaledDecodeKeepsFullSize_data()
{
    QTest::addColumn<int>("denominator");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("1") << 1 << QSize(100, 60);
    QTest::newRow("2") << 2 << QSize(50, 30);
    QTest::newRow("4, rounded up") << 4 << QSize(25, 15);
    // Sizes round up: 100 / 8 = 12.5 gives 13, and 60 / 8 = 7.5 gives 8.
    QTest::newRow("8, rounded up") << 8 << QSize(13, 8);
}

void PicturePreviewTest::scaledDecodeKeepsFullSize()
{
    QFETCH(int, denominator);
    QFETCH(QSize, decoded);
    QSize full;
    // The third argument receives the undecoded size, which must stay 100 × 60 whatever the
    // denominator.
    const QImage image = DecodeJpegScaled(ReadBytes(path("small.jpeg")), denominator, &full);
    QCOMPARE(image.size(), decoded);
    QCOMPARE(full, QSize(100, 60));
    // The first and last quarter colours at opposite corners show that the scaled picture is
    // neither shifted nor flipped.
    QVERIFY(Near(image.pixel(0, 0), qRgb(200, 30, 30)));
    QVERIFY(Near(image.pixel(image.width() - 1, image.height() - 1), qRgb(230, 230, 40)));
}

void PicturePreviewTest::previewFitsBoxAndShowsSize_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QString>("caption");
    // The expected sizes keep the aspect ratio inside 198 × 198: 1600 × 800 gives 198 × 99, 300 ×
    // 900 gives 66 × 198, and 300 × 200 gives 198 × 132.
    QTest::newRow("wide JPEG, eighth") << "wide.jpg" << QSize(198, 99) << "1600 × 800";
    QTest::newRow("tall JPEG, quarter") << "tall.jpg" << QSize(66, 198) << "300 × 900";
    QTest::newRow("small JPEG, not enlarged") << "small.jpeg" << QSize(100, 60) << "100 × 60";
    QTest::newRow("bitmap") << "plain.bmp" << QSize(198, 132) << "300 × 200";
    QTest::newRow("grey JPEG") << "grey.jpg" << QSize(198, 132) << "300 × 200";
}

void PicturePreviewTest::previewFitsBoxAndShowsSize()
{
    QFETCH(QString, file);
    QFETCH(QSize, shown);
    QFETCH(QString, caption);
    const PicturePreview preview = MakePicturePreview(path(file), QSize(198, 198));
    // An empty error string is how a successful preview is reported.
    QCOMPARE(preview.error, QString());
    QCOMPARE(preview.picture.size(), shown);
    QCOMPARE(PictureSizeText(preview.fullSize), caption);
    // The grey fixture has lost its quarter colours, so only its size and caption are checked.
    if (!file.startsWith(QLatin1String("grey"))) {
        const QImage &p = preview.picture;
        // Samples are taken two pixels in from each corner, away from the picture border.
        QVERIFY(Near(p.pixel(2, 2), qRgb(200, 30, 30)));
        QVERIFY(Near(p.pixel(p.width() - 3, 2), qRgb(30, 200, 30)));
        QVERIFY(Near(p.pixel(2, p.height() - 3), qRgb(30, 30, 200)));
        QVERIFY(Near(p.pixel(p.width() - 3, p.height() - 3), qRgb(230, 230, 40)));
    }
}

void PicturePreviewTest::unreadableFileGivesLoadText_data()
{
    QTest::addColumn<QString>("file");
    // Rows list only file names; the expected outcome comes from LoadErrorText, so rows that do
    // load are covered as well.
    QTest::newRow("missing") << "fehlt.jpg";
    QTest::newRow("folder") << "folder.jpg";
    QTest::newRow("FIFO") << "pipe.jpg";
    QTest::newRow("text named .bmp") << "notes.bmp";
    QTest::newRow("text named .jpg") << "notes.jpg";
    QTest::newRow("empty") << "empty.jpg";
    QTest::newRow("header cut short") << "header-only.jpg";
    QTest::newRow("JPEG named .bmp") << "photo.bmp";
    QTest::newRow("cut after the header still loads") << "cut.jpg";
}

void PicturePreviewTest::unreadableFileGivesLoadText()
{
    QFETCH(QString, file);
    // The pipe row only returns if neither call blocks on the FIFO.
    const QString expected = LoadErrorText(path(file));
    const PicturePreview preview = MakePicturePreview(path(file), QSize(198, 198));
    QCOMPARE(preview.error, expected);
    // The picture must be null exactly when there is an error text, and present otherwise.
    QCOMPARE(preview.picture.isNull(), !expected.isEmpty());
}

void PicturePreviewTest::paneShowsOnlyNewestFile()
{
    PicturePreviewPane pane;
    QSignalSpy shown(&pane, &PicturePreviewPane::Shown);
    pane.ShowFile(path("wide.jpg"));
    pane.ShowFile(path("notes.bmp"));
    pane.ShowFile(path("tall.jpg"));
    // Three requests are sent back to back, so the first Shown must already carry the caption of
    // the last file.
    QVERIFY(shown.wait());
    QCOMPARE(pane.Caption(), QStringLiteral("300 × 900"));
    // Results of the older requests arriving late must not replace it.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(pane.Caption(), QStringLiteral("300 × 900"));
    QVERIFY(!pane.Picture().isNull());
    QVERIFY(pane.Picture().height() <= PicturePreviewPane::PictureBox.height());

    // A failing file puts the loader's error text into the caption and leaves no picture.
    pane.ShowFile(path("notes.bmp"));
    QVERIFY(shown.wait());
    QCOMPARE(pane.Caption(), LoadErrorText(path("notes.bmp")));
    QVERIFY(pane.Picture().isNull());
}

void PicturePreviewTest::paneClearsForFolder()
{
    PicturePreviewPane pane;
    QSignalSpy shown(&pane, &PicturePreviewPane::Shown);
    pane.ShowFile(path("plain.bmp"));
    QVERIFY(shown.wait());
    // No wait is needed: a directory clears the caption and picture at once.
    pane.ShowFile(dir_.path());
    QCOMPARE(pane.Caption(), QString());
    QVERIFY(pane.Picture().isNull());
}

void PicturePreviewTest::dialogHostsPaneWithRememberedFile()
{
    FileDialogRequest request;
    // Only the part before the bar becomes the dialog's name filter.
    request.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
    request.fileName = path("plain.bmp");
    request.makePreview = [](QWidget *parent) { return new PicturePreviewPane(parent); };
    const std::unique_ptr<QFileDialog> dialog = CreateFileDialog(request);
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Bitmaps (*.bmp)")});
    // The starting directory is taken from the folder of the remembered file name.
    QCOMPARE(dialog->directory().absolutePath(), QDir(dir_.path()).absolutePath());

    auto *pane = dialog->findChild<PicturePreviewPane *>();
    QVERIFY(pane);
    QVERIFY(pane->isVisibleTo(dialog.get()));
    // QTRY_COMPARE polls because the remembered file's preview finishes after the dialog is built.
    QTRY_COMPARE(pane->Caption(), QStringLiteral("300 × 200"));
    // Emitting currentChanged imitates the user selecting another file, and the pane follows it.
    emit dialog->currentChanged(path("wide.jpg"));
    QTRY_COMPARE(pane->Caption(), QStringLiteral("1600 × 800"));
}

void PicturePreviewTest::paneShowsSchemeSwatches()
{
    // Stands in for the scheme reader the window hands the pane.
    const auto reader = [](const QString &path) -> std::optional<SchemeSwatches> {
        // The reader looks only at the suffix: .tno yields three filled slots, .gpl throws, and
        // anything else returns nullopt, meaning not a scheme.
        if (path.endsWith(QLatin1String(".tno"))) {
            SchemeSwatches swatches;
            // Indices 0, 5 and 15 are the slots counted from one below as 1, 6 and 16.
            swatches[0] = qRgb(200, 10, 10);
            swatches[5] = qRgb(10, 200, 10);
            swatches[15] = qRgb(10, 10, 200);
            return swatches;
        }
        if (path.endsWith(QLatin1String(".gpl")))
            throw EImgError(QStringLiteral("kaputt.gpl enthält kein Farbschema"));
        return std::nullopt;
    };
    WriteBytes(path("schema.tno"), "[Palette]\r\n");
    WriteBytes(path("kaputt.gpl"), "nichts");
    PicturePreviewPane pane(nullptr, reader);
    QSignalSpy shown(&pane, &PicturePreviewPane::Shown);

    pane.ShowFile(path("schema.tno"));
    QVERIFY(shown.wait());
    // The count 3 matches the three slots filled above.
    QCOMPARE(pane.Caption(), QStringLiteral("Farbschema mit 3 Farben"));
    const QImage swatches = pane.Picture();
    QVERIFY(!swatches.isNull());
    QVERIFY(swatches.width() <= PicturePreviewPane::PictureBox.width());
    // Four to a row in slot order: slot 1 top-left, 6 second row second, 16 bottom-right.
    const int quarter = swatches.width() / 4;
    const auto at = [&](int slot) {
        // Slot 6 gives n = 5, so column 5 % 4 = 1 and row 5 / 4 = 1, sampled at the middle of a
        // square cell of side quarter.
        const int n = slot - 1;
        return swatches.pixel(n % 4 * quarter + quarter / 2, n / 4 * quarter + quarter / 2);
    };
    QCOMPARE(at(1), qRgb(200, 10, 10));
    QCOMPARE(at(6), qRgb(10, 200, 10));
    QCOMPARE(at(16), qRgb(10, 10, 200));
    // An unfilled slot is drawn fully transparent.
    QCOMPARE(qAlpha(at(2)), 0);

    pane.ShowFile(path("kaputt.gpl"));
    QVERIFY(shown.wait());
    // The caption is the thrown message with a full stop appended, and no picture is kept.
    QCOMPARE(pane.Caption(), QStringLiteral("kaputt.gpl enthält kein Farbschema."));
    QVERIFY(pane.Picture().isNull());

    // Other files are still pictures.
    pane.ShowFile(path("plain.bmp"));
    QVERIFY(shown.wait());
    // A nullopt from the reader falls back to ordinary picture loading.
    QCOMPARE(pane.Caption(), QStringLiteral("300 × 200"));
}

void PicturePreviewTest::paneClearsInAnotherFolder()
{
    FileDialogRequest request;
    request.fileName = path("plain.bmp");
    request.makePreview = [](QWidget *parent) { return new PicturePreviewPane(parent); };
    const std::unique_ptr<QFileDialog> dialog = CreateFileDialog(request);
    auto *pane = dialog->findChild<PicturePreviewPane *>();
    QVERIFY(pane);
    QTRY_COMPARE(pane->Caption(), QStringLiteral("300 × 200"));

    dialog->setDirectory(QDir::tempPath());
    // Emitting directoryEntered stands for the user moving to another folder; the pane clears
    // without any wait.
    emit dialog->directoryEntered(QDir::tempPath());
    QCOMPARE(pane->Caption(), QString());
    QVERIFY(pane->Picture().isNull());
}

QTEST_MAIN(PicturePreviewTest)
#include "tst_picturepreview.moc"
