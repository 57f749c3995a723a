/*
 * Drives the main form through each way a picture can be opened: the toolbar button with scripted
 * dialog answers, a drop, a command-line argument, a paste, and a decode started before the window
 * exists. FormFixture supplies the form and a temporary directory. Its dialogs object feeds each
 * file dialog from the fileAnswers queue and collects every message in errors. The tests then
 * check the shown picture, GrafikGeladen, the hint label, the cursor and the board's elements.
 * OpenPictureFile and the button's click return only once the load has ended, so slow cases act
 * during the load from timers, using a large generated JPEG or the decoder fault variable set to
 * slow.
 */
#include "main/commandline.h"
#include "picture/load/pictureloadtask.h"
#include "picture/load/picturepreviewpane.h"
#include "picture/sandbox/decoderprotocol.h"
#include "picture/view/timage.h"
#include "platform/handlerguard.h"
#include "platform/nativepath.h"
#include "platform/scrollbox.h"
#include "support/formfixture.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>

namespace {

// Solid RGB32 image of one colour, so any pixel reads back as that colour.
QImage Filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Writes BMP whatever the name's extension says, so names like FOTO.BMP are real bitmaps; returns
// the directory's path joined with the name.
QString SaveBitmap(const QTemporaryDir &dir, const QString &name, const QImage &image)
{
    const QString path = dir.filePath(name);
    image.save(path, "BMP");
    return path;
}

// Sends a vertical wheel event of the given angle to the scroll box's viewport at (10,10), as a
// wheel over the picture would; Qt counts 120 units per notch, and a positive angle scrolls up.
void Wheel(TForm1 &form, int angle)
{
    QWidget *viewport = form.ScrollBox1->viewport();
    QWheelEvent event(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// A 24-megapixel progressive photo with grain: its decode takes long enough to act during it.
QString SaveLargeJpeg(const QTemporaryDir &dir, const QString &name)
{
    // 6000 x 4000 gives the 24 megapixels; x/24 and y/16 stay within 0..249, so red and green fit
    // in a byte.
    QImage image(6000, 4000, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A linear congruential step seeded with 7 gives the same noise every run; its top
            // byte becomes the blue grain.
            seed = seed * 1103515245 + 12345;
            line[x] = qRgb(x / 24, y / 16, int(seed >> 24));
        }
    }
    const QString path = dir.filePath(name);
    QImageWriter writer(path, "JPEG");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(true);
    // An empty string means the JPEG could not be written; callers check for that before using the
    // path.
    return writer.write(image) ? path : QString();
}

// A baseline JPEG of many rows in many colours, none of them black: it is shown while it
// decodes, and an unfinished row reads differently from a finished one.
QString SaveTallJpeg(const QTemporaryDir &dir, const QString &name)
{
    // Red runs 40..229 over x < 64, green 20..139 because (y/2) % 200 stays below 120, and blue
    // 90..239, so no pixel is black.
    QImage image(64, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 + x * 3, 20 + y / 2 % 200, 90 + (x * y) % 150));
    const QString path = dir.filePath(name);
    return image.save(path, "JPEG", 95) ? path : QString();
}

// Calls `act` once, as soon as the picture box shows a picture that is still loading.
class OnFirstRows {
public:
    // Polls every 2 ms; once ShowsFirstRows reports a partly loaded picture, act runs and done_
    // latches so later ticks do nothing. The lambda holds form by reference, so the form must
    // outlive this object.
    OnFirstRows(TForm1 &form, std::function<void()> act)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, &form, act = std::move(act)] {
            if (done_ || !form.Image1->ShowsFirstRows())
                return;
            done_ = true;
            act();
        });
        timer_.start(2);
    }
    bool Done() const { return done_; }

private:
    // Owned here and started in the constructor; it stops when the test's local OnFirstRows goes
    // out of scope.
    QTimer timer_;
    // Set once act has run, so Done tells the test whether the timer ever saw the first rows.
    bool done_ = false;
};

} // namespace

class OpenPictureTest : public QObject {
    Q_OBJECT
private slots:
    void loadShowsPictureAndArmsPicking();
    void upperCaseBmpLoadsAsBitmap();
    void failedLoadKeepsEverything_data();
    void failedLoadKeepsEverything();
    void cancelChangesNothing();
    void secondLoadKeepsBoard();
    void wheelScrollsFifteenPerStep();
    void wheelOverScrollBarsScrollsOnlyVertically_data();
    void wheelOverScrollBarsScrollsOnlyVertically();
    void droppedFileOpensLikeChosen();
    void argumentOpensLikeDropped();
    void nameThatIsNoUtf8OpensByItsBytes_data();
    void nameThatIsNoUtf8OpensByItsBytes();
    void pasteLoadsClipboardImage();
    void pastedEncodedPictureIsDecodedApart_data();
    void pastedEncodedPictureIsDecodedApart();
    void slowLoadKeepsWindowAnswering();
    void escapeCancelsSlowLoad();
    void earlyDecodeEndsLikePlainLoad_data();
    void earlyDecodeEndsLikePlainLoad();
    void escapeCancelsEarlyDecode();
    void pressWhileLoadingPicksFinalPixel();
    void escapeWhileRowsShowKeepsOldPicture_data();
    void escapeWhileRowsShowKeepsOldPicture();
    void cleanup();
};

void OpenPictureTest::loadShowsPictureAndArmsPicking()
{
    FormFixture f;
    TForm1 &form = f.Create();
    // The dialog request records InitialDir, so setting it here lets the check below compare it.
    form.OpenPictureDialog1.InitialDir = f.dir.path();
    const QString path =
        SaveBitmap(f.dir, QStringLiteral("bild.bmp"), Filled({500, 400}, qRgb(1, 2, 3)));
    // The next file dialog answers with this path.
    f.dialogs.fileAnswers << path;

    // The click asks for a file, loads it and places Image1 at the origin at the picture's size.
    form.ToolButton1->click();
    const FileDialogRequest &request = f.dialogs.fileRequests.first();
    QCOMPARE(request.initialDir, f.dir.path());
    // Every type we open in the first entry, then the original four, then the added families.
    QVERIFY(request.filter.startsWith(QStringLiteral("Alle (*.jpg;*.jpeg;*.bmp;*.wmf;*.png;")));
    QVERIFY(request.filter.contains(QStringLiteral(
        "|Bitmaps (*.bmp)|*.bmp|JPEG-Grafikdatei (*.jpg)|*.jpg|Metadateien (*.wmf)|*.wmf|")));
    QVERIFY(request.filter.contains(QStringLiteral("|PNG-Grafik (*.png)|*.png|")));
    // The dialog's pane beside the list shows the picture under the cursor.
    QVERIFY(request.makePreview);
    // makePreview builds the pane for the given parent; with nullptr as parent, the unique_ptr is
    // what frees it.
    const std::unique_ptr<QWidget> pane(request.makePreview(nullptr));
    QVERIFY(qobject_cast<PicturePreviewPane *>(pane.get()));
    QVERIFY(f.dialogs.errors.isEmpty());
    QVERIFY(GrafikGeladen);
    QVERIFY(form.Label1->isHidden());
    QCOMPARE(form.Image1->cursor().shape(), Qt::CrossCursor);
    QCOMPARE(form.Image1->geometry(), QRect(0, 0, 500, 400));
    QCOMPARE(form.OpenPictureDialog1.FileName, path);

    // (499,399) is the picture's last pixel; hovering over it colours element (2,17) with that
    // pixel.
    form.Image1MouseMove(499, 399);
    QCOMPARE(f.Element(2, 17)->BrushColor(), RGBToColor(1, 2, 3));
}

void OpenPictureTest::upperCaseBmpLoadsAsBitmap()
{
    FormFixture f;
    TForm1 &form = f.Create();
    // An upper-case extension must still be read as a bitmap.
    f.dialogs.fileAnswers << SaveBitmap(f.dir, QStringLiteral("FOTO.BMP"),
                                        Filled({3, 3}, qRgb(9, 8, 7)));
    form.ToolButton1->click();
    QVERIFY(f.dialogs.errors.isEmpty());
    QCOMPARE(form.Image1->pixel(1, 1), qRgb(9, 8, 7));
}

void OpenPictureTest::failedLoadKeepsEverything_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    // An empty content means no file is written, so this path does not exist.
    QTest::newRow("missing file")
        << "fehlt.jpg" << QByteArray()
        << "Datei %1 kann nicht geöffnet werden. Die Datei wurde nicht gefunden.";
    QTest::newRow("broken bitmap")
        << "kaputt.bmp" << QByteArray("BM nonsense") << "Bitmap ist ungültig.";
    QTest::newRow("not a JPEG") << "text.jpg" << QByteArray("hello") << "JPEG-Fehler #53.";
    QTest::newRow("cut-off metafile names the file")
        << "bild.wmf" << QByteArray("\xd7\xcd\xc6\x9a")
        << "Die Metadatei %1 kann nicht gezeichnet werden.";
}

void OpenPictureTest::failedLoadKeepsEverything()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    FormFixture f;
    TForm1 &form = f.Create();
    const QString path = f.dir.filePath(name);
    // Only rows with content create the file; the missing-file row needs there to be none.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Once before any picture, once with one shown.
    f.dialogs.fileAnswers << path;
    form.ToolButton1->click();
    // arg fills %1 with the full path; for messages without %1, QString::arg warns and leaves the
    // text unchanged.
    QCOMPARE(f.dialogs.errors, QStringList{error.arg(path)});
    QVERIFY(!GrafikGeladen);
    QVERIFY(!form.Label1->isHidden());
    QCOMPARE(form.Image1->cursor().shape(), Qt::ArrowCursor);

    // Queued in order: the good bitmap loads on the first click, and the failing path on the
    // second must leave the 7x5 picture and the loaded flag as they are.
    f.dialogs.fileAnswers << SaveBitmap(f.dir, QStringLiteral("gut.bmp"),
                                        Filled({7, 5}, qRgb(50, 60, 70)))
                          << path;
    form.ToolButton1->click();
    form.ToolButton1->click();
    // One error from the first failure and one from the second.
    QCOMPARE(f.dialogs.errors.size(), 2);
    QCOMPARE(form.Image1->picture().size(), QSize(7, 5));
    QCOMPARE(form.Image1->pixel(3, 3), qRgb(50, 60, 70));
    QVERIFY(GrafikGeladen);
}

void OpenPictureTest::cancelChangesNothing()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.OpenPictureDialog1.FileName = QStringLiteral("/bilder/alt.jpg");
    // std::nullopt answers the dialog as cancelled.
    f.dialogs.fileAnswers << std::nullopt;
    form.ToolButton1->click();
    // A cancel leaves the remembered file name untouched.
    QCOMPARE(form.OpenPictureDialog1.FileName, QStringLiteral("/bilder/alt.jpg"));
    QVERIFY(!GrafikGeladen);
    QVERIFY(f.dialogs.errors.isEmpty());
}

void OpenPictureTest::secondLoadKeepsBoard()
{
    FormFixture f;
    TForm1 &form = f.Create();
    f.dialogs.fileAnswers << SaveBitmap(f.dir, QStringLiteral("a.bmp"),
                                        Filled({4, 4}, qRgb(255, 0, 0)))
                          << SaveBitmap(f.dir, QStringLiteral("b.bmp"),
                                        Filled({4, 4}, qRgb(0, 255, 0)));
    form.ToolButton1->click();
    // Hover, then press at (1,1): the press stores the red pixel in element (2,1), after which
    // Marke is 2.
    form.Image1MouseMove(1, 1);
    form.Image1MouseDown(1, 1);
    // Loading the green picture must neither clear nor recolour the board.
    form.ToolButton1->click();
    QCOMPARE(Marke, 2);
    QCOMPARE(f.Element(2, 1)->BrushColor(), RGBToColor(255, 0, 0));
    QCOMPARE(f.Element(2, 17)->BrushColor(), RGBToColor(255, 0, 0));
}

void OpenPictureTest::wheelScrollsFifteenPerStep()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    f.dialogs.fileAnswers << SaveBitmap(f.dir, QStringLiteral("hoch.bmp"),
                                        Filled({200, 2000}, qRgb(0, 0, 0)));
    form.ToolButton1->click();
    // The 2000-pixel-tall picture needs a vertical scroll bar with room to move.
    QScrollBar *bar = form.ScrollBox1->verticalScrollBar();
    QVERIFY(bar->maximum() > 100);

    Wheel(form, 120); // up at the top: stays
    QCOMPARE(bar->value(), 0);
    // One notch of 120 scrolls 15.
    Wheel(form, -120);
    QCOMPARE(bar->value(), 15);
    Wheel(form, -60); // half a step of a fine wheel does nothing yet
    QCOMPARE(bar->value(), 15);
    // The second half-notch completes the step, so it now scrolls.
    Wheel(form, -60);
    QCOMPARE(bar->value(), 30);
    // Three notches: 30 + 3 x 15 = 75.
    Wheel(form, -360);
    QCOMPARE(bar->value(), 75);
    // One notch up: 75 - 15 = 60.
    Wheel(form, 120);
    QCOMPARE(bar->value(), 60);
    // At the bottom, scrolling further down stays at the maximum.
    bar->setValue(bar->maximum());
    Wheel(form, -120);
    QCOMPARE(bar->value(), bar->maximum());
}

void OpenPictureTest::wheelOverScrollBarsScrollsOnlyVertically_data()
{
    QTest::addColumn<bool>("overVerticalBar");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("vertical");
    // Vertical turns scroll vertically whichever bar the pointer is over; sideways turns move
    // neither bar.
    QTest::newRow("down over the vertical bar") << true << QPoint(0, -120) << 15;
    QTest::newRow("down over the horizontal bar") << false << QPoint(0, -120) << 15;
    QTest::newRow("two steps over the horizontal bar") << false << QPoint(0, -240) << 30;
    QTest::newRow("sideways over the horizontal bar") << false << QPoint(-120, 0) << 0;
    QTest::newRow("sideways over the vertical bar") << true << QPoint(-120, 0) << 0;
}

void OpenPictureTest::wheelOverScrollBarsScrollsOnlyVertically()
{
    QFETCH(bool, overVerticalBar);
    QFETCH(QPoint, angle);
    QFETCH(int, vertical);
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    f.dialogs.fileAnswers << SaveBitmap(f.dir, QStringLiteral("gross.bmp"),
                                        Filled({2000, 2000}, qRgb(0, 0, 0)));
    form.ToolButton1->click();
    QScrollBar *bar = overVerticalBar ? form.ScrollBox1->verticalScrollBar()
                                      : form.ScrollBox1->horizontalScrollBar();
    // The bars appear only after the shown form has laid out the 2000x2000 picture, so wait for
    // them.
    QTRY_VERIFY(bar->isVisible());

    // The event goes to the bar itself, at its middle.
    const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
    QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &event);
    QCOMPARE(form.ScrollBox1->verticalScrollBar()->value(), vertical);
    // No case may move the horizontal bar.
    QCOMPARE(form.ScrollBox1->horizontalScrollBar()->value(), 0);
}

void OpenPictureTest::droppedFileOpensLikeChosen()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    const QString path =
        SaveBitmap(f.dir, QStringLiteral("fallen.bmp"), Filled({9, 9}, qRgb(1, 1, 1)));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // The drop is only delivered if the enter event was accepted.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    QVERIFY(GrafikGeladen);
    QCOMPARE(form.OpenPictureDialog1.FileName, path);
    QCOMPARE(form.Image1->picture().size(), QSize(9, 9));

    // Now a file that does not exist: one error, and the 9x9 picture stays.
    mime.setUrls({QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("weg.jpg")))});
    QDragEnterEvent enterAgain(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton,
                               Qt::NoModifier);
    QApplication::sendEvent(&form, &enterAgain);
    QDropEvent bad(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &bad);
    QCOMPARE(f.dialogs.errors.size(), 1);
    QCOMPARE(form.Image1->picture().size(), QSize(9, 9));
}

void OpenPictureTest::argumentOpensLikeDropped()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.OpenPictureFile(
        SaveBitmap(f.dir, QStringLiteral("arg.bmp"), Filled({2, 2}, qRgb(4, 4, 4))));
    QVERIFY(GrafikGeladen);
    QVERIFY(form.Label1->isHidden());
}

void OpenPictureTest::nameThatIsNoUtf8OpensByItsBytes_data()
{
    QTest::addColumn<bool>("dropped"); // else named on the command line
    QTest::newRow("command line") << false;
    QTest::newRow("dropped") << true;
}

// A Latin-1 name from an older system: the file is there and must open, and a message
// about it names it as well as it can.
void OpenPictureTest::nameThatIsNoUtf8OpensByItsBytes()
{
    QFETCH(bool, dropped);
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    // The name's last byte before the extension is 0xE9, é in Latin-1 but not valid UTF-8 on its
    // own, so the name is built as raw bytes.
    const QByteArray native = QFile::encodeName(f.dir.path()) + "/caf\xe9.bmp";
    const QString made = SaveBitmap(f.dir, QStringLiteral("x.bmp"), Filled({3, 3}, qRgb(7, 8, 9)));
    // The C library's rename works on the raw bytes, giving the file exactly that name.
    QVERIFY(::rename(QFile::encodeName(made).constData(), native.constData()) == 0);

    QString path;
    if (dropped) {
        QMimeData mime;
        // The URL carries the raw bytes percent-encoded, keeping the slashes.
        mime.setUrls({QUrl::fromEncoded("file://" + native.toPercentEncoding("/"))});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        path = form.OpenPictureDialog1.FileName;
    } else {
        // A two-entry argv, as main would receive it, whose second entry is the raw name.
        char program[] = "imgpicker";
        QByteArray argument = native;
        char *argv[] = {program, argument.data()};
        path = CommandLine(ArgumentsOf(2, argv)).file();
        form.OpenPictureFile(path);
    }
    QCOMPARE(f.dialogs.errors, QStringList());
    QVERIFY(GrafikGeladen);
    QCOMPARE(form.Image1->pixel(1, 1), qRgb(7, 8, 9));
    // The path must map back to exactly the bytes on disk, while the text shown to the user reads
    // é.
    QCOMPARE(NativePath(path), native);
    QVERIFY(DisplayedText(path).endsWith(QStringLiteral("/café.bmp")));
}

void OpenPictureTest::pasteLoadsClipboardImage()
{
    FormFixture f;
    // CreateActive makes the form the active window, so the Ctrl+V below reaches it.
    TForm1 &form = f.CreateActive();
    QVERIFY(QApplication::activeWindow() == &form);
    QApplication::clipboard()->setImage(Filled({30, 20}, qRgb(200, 100, 50)));
    // A press and a click on element (2,1) come first, so the paste happens with an element
    // chosen.
    form.Image1MouseDown(0, 0);
    form.FarbschemaClick(f.Element(2, 1));

    // Ctrl+V loads a plain clipboard image at once.
    QTest::keyClick(form.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(GrafikGeladen);
    QCOMPARE(form.Image1->picture().size(), QSize(30, 20));
    QCOMPARE(form.Image1->pixel(5, 5), qRgb(200, 100, 50));
    // Still a key like any other: the selection marker turns dotted.
    QCOMPARE(form.Shape1->Pen().Style, psDot);
}

void OpenPictureTest::pastedEncodedPictureIsDecodedApart_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("error"); // empty: the picture is shown

    QTest::newRow("decoded") << QByteArray() << QString();
    QTest::newRow("decoder crashes")
        << QByteArray("crash")
        << QStringLiteral("Die PNG-Grafik aus der Zwischenablage kann nicht gelesen werden. "
                          "Der Leseprozess ist abgestürzt.");
}

void OpenPictureTest::pastedEncodedPictureIsDecodedApart()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, error);
    FormFixture f;
    TForm1 &form = f.CreateActive();
    // The clipboard carries only encoded PNG bytes under image/png, so the picture has to be
    // decoded.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(Filled({7, 3}, qRgb(10, 20, 30)).save(&buffer, "PNG"));
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png);
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(mime);

    // Only the crash row sets the fault, and it is cleared right after the key, so no later decode
    // sees it.
    if (!fault.isEmpty())
        qputenv("IMGPICKER_DECODER_FAULT", fault);
    QTest::keyClick(form.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    qunsetenv("IMGPICKER_DECODER_FAULT");
    if (error.isEmpty()) {
        QVERIFY(f.dialogs.errors.isEmpty());
        // The last pixel of the 7x3 picture shows the decoded colour.
        QCOMPARE(form.Image1->pixel(6, 2), qRgb(10, 20, 30));
    } else {
        QCOMPARE(f.dialogs.errors, QStringList{error});
        QVERIFY(!GrafikGeladen);
    }
}

void OpenPictureTest::slowLoadKeepsWindowAnswering()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    form.OpenPictureFile(
        SaveBitmap(f.dir, QStringLiteral("alt.bmp"), Filled({4, 4}, qRgb(9, 9, 9))));
    const QString large = SaveLargeJpeg(f.dir, QStringLiteral("gross.jpg"));
    QVERIFY(!large.isEmpty());
    f.dialogs.fileAnswers << large;

    // Set inside the timer, so the check after the click proves the timer fired during the load; a
    // QVERIFY inside the lambda only returns from the lambda.
    bool sawLoading = false;
    // Fires 30 ms after the progress delay, while the click is still running the large decode.
    QTimer::singleShot(PictureLoadTask::kProgressDelayMs + 30, &form, [&] {
        // Still decoding: the window answers events, shows that it is busy, and the old
        // picture is still there to pick from.
        sawLoading = QApplication::overrideCursor() != nullptr;
        QVERIFY(sawLoading);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        auto *bar = form.ScrollBox1->findChild<QProgressBar *>(QStringLiteral("PictureProgress"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(form.Image1->picture().size(), QSize(4, 4));
        form.Image1MouseMove(1, 1);
        QCOMPARE(f.Element(2, 17)->BrushColor(), RGBToColor(9, 9, 9));
    });
    // The click returns only once the load is done, so the checks that follow see the final state.
    form.ToolButton1->click();
    QVERIFY(sawLoading);
    QVERIFY(f.dialogs.errors.isEmpty());
    QCOMPARE(form.Image1->picture().size(), QSize(6000, 4000));
    // The busy cursor and the progress bar are gone again.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!form.ScrollBox1->findChild<QProgressBar *>(QStringLiteral("PictureProgress"))
                 ->isVisible());
}

void OpenPictureTest::escapeCancelsSlowLoad()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    form.OpenPictureFile(
        SaveBitmap(f.dir, QStringLiteral("alt.bmp"), Filled({4, 4}, qRgb(9, 9, 9))));
    const QString large = SaveLargeJpeg(f.dir, QStringLiteral("gross.jpg"));
    QVERIFY(!large.isEmpty());

    // Escape arrives 50 ms in, while OpenPictureFile is still decoding.
    QTimer::singleShot(50, &form, [&] { QTest::keyClick(form.windowHandle(), Qt::Key_Escape); });
    form.OpenPictureFile(large);
    // The load gave up and reported nothing; the old picture stays.
    QVERIFY(f.dialogs.errors.isEmpty());
    QCOMPARE(form.Image1->picture().size(), QSize(4, 4));
    QVERIFY(!QApplication::overrideCursor());
}

void OpenPictureTest::earlyDecodeEndsLikePlainLoad_data()
{
    QTest::addColumn<QString>("early");
    QTest::addColumn<QString>("opened");
    QTest::newRow("same picture") << "a.bmp"
                                  << "a.bmp";
    QTest::newRow("another picture opens instead") << "a.bmp"
                                                   << "b.bmp";
    QTest::newRow("broken file") << "kaputt.jpg"
                                 << "kaputt.jpg";
    QTest::newRow("picture after a broken file") << "kaputt.jpg"
                                                 << "a.bmp";
}

// A picture named at start decodes before the window opens it; what the window then shows,
// or the error it reports, is exactly what opening the file without that head start gives.
void OpenPictureTest::earlyDecodeEndsLikePlainLoad()
{
    QFETCH(QString, early);
    QFETCH(QString, opened);
    // The files live in their own directory, so both fixtures below read the same ones.
    QTemporaryDir files;
    SaveBitmap(files, QStringLiteral("a.bmp"), Filled({3, 2}, qRgb(10, 20, 30)));
    SaveBitmap(files, QStringLiteral("b.bmp"), Filled({5, 4}, qRgb(40, 50, 60)));
    QFile broken(files.filePath(QStringLiteral("kaputt.jpg")));
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("kein JPEG") > 0);
    broken.close();

    QImage plainPicture;
    QStringList plainErrors;
    {
        FormFixture plain;
        TForm1 &form = plain.Create();
        RunHandler(form.dialogs(), [&] { form.OpenPictureFile(files.filePath(opened)); });
        plainPicture = form.Image1->picture();
        plainErrors = plain.dialogs.errors;
    }

    FormFixture f;
    // The early decode starts before the form exists, as it does for a file named at start.
    PictureLoadTask::StartEarly(files.filePath(early));
    TForm1 &form = f.Create();
    RunHandler(form.dialogs(), [&] { form.OpenPictureFile(files.filePath(opened)); });
    // Errors, picture and loaded flag must all match the reference run.
    QCOMPARE(f.dialogs.errors, plainErrors);
    QCOMPARE(form.Image1->picture(), plainPicture);
    QCOMPARE(GrafikGeladen, !plainPicture.isNull());
}

void OpenPictureTest::escapeCancelsEarlyDecode()
{
    FormFixture f;
    const QString large = SaveLargeJpeg(f.dir, QStringLiteral("gross.jpg"));
    QVERIFY(!large.isEmpty());
    // Decoding starts before the window is created.
    PictureLoadTask::StartEarly(large);
    TForm1 &form = f.CreateActive();

    // Escape 20 ms in, while the early decode is still running.
    QTimer::singleShot(20, &form, [&] { QTest::keyClick(form.windowHandle(), Qt::Key_Escape); });
    form.OpenPictureFile(large);
    QVERIFY(f.dialogs.errors.isEmpty());
    // With no earlier picture, the form stays empty and the hint label is shown again.
    QVERIFY(!GrafikGeladen);
    QVERIFY(form.Image1->picture().isNull());
    QVERIFY(!form.Label1->isHidden());
}

// Runs after each test function, so a fault set by one test, or left behind by a failed check,
// does not slow or break the next.
void OpenPictureTest::cleanup()
{
    qunsetenv(decoderprotocol::kFaultVariable);
}

// The decoder pauses after every few rows; a press on a row further down lands while the
// picture is still coming, and must pick what that pixel ends up as.
void OpenPictureTest::pressWhileLoadingPicksFinalPixel()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    form.OpenPictureFile(
        SaveBitmap(f.dir, QStringLiteral("alt.bmp"), Filled({4, 4}, qRgb(9, 9, 9))));
    const QString tall = SaveTallJpeg(f.dir, QStringLiteral("hoch.jpg"));
    QVERIFY(!tall.isEmpty());
    // slow makes the decoder pause every few rows, so the picture is shown part-loaded.
    qputenv(decoderprotocol::kFaultVariable, "slow");
    // Row 230 of 240 is near the bottom, far from the first rows to arrive.
    const QPoint at(10, 230);
    // Clicks once, as soon as the first rows are showing.
    const OnFirstRows press(form, [&] { QTest::mouseClick(form.Image1, Qt::LeftButton, {}, at); });
    form.OpenPictureFile(tall);
    QVERIFY(press.Done());
    QVERIFY(f.dialogs.errors.isEmpty());
    QCOMPARE(form.Image1->picture().size(), QSize(64, 240));
    // The pick lands only once its row has arrived, so wait for element 1 to fill.
    QTRY_VERIFY(f.Filled(1));
    // It must hold the finished picture's pixel at that point, not what was shown at the moment of
    // the press.
    QCOMPARE(f.Element(2, 1)->BrushColor(), FromQRgb(form.Image1->picture().pixel(at)));
    // One press fills exactly one element.
    QVERIFY(!f.Filled(2));
}

void OpenPictureTest::escapeWhileRowsShowKeepsOldPicture_data()
{
    QTest::addColumn<bool>("oldPicture");
    QTest::newRow("a picture was shown") << true;
    QTest::newRow("no picture yet") << false;
}

void OpenPictureTest::escapeWhileRowsShowKeepsOldPicture()
{
    QFETCH(bool, oldPicture);
    FormFixture f;
    TForm1 &form = f.CreateActive();
    if (oldPicture)
        form.OpenPictureFile(
            SaveBitmap(f.dir, QStringLiteral("alt.bmp"), Filled({4, 4}, qRgb(9, 9, 9))));
    // Kept to compare after the cancel; with no picture loaded these are a null image and Image1's
    // empty size.
    const QImage before = form.Image1->picture();
    const QSize sizeBefore = form.Image1->size();
    const QString tall = SaveTallJpeg(f.dir, QStringLiteral("hoch.jpg"));
    // A slow decode keeps the rows on screen long enough for the press and the Escape.
    qputenv(decoderprotocol::kFaultVariable, "slow");
    const OnFirstRows escape(form, [&] {
        // A press that waits for its row is given up with the load.
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(3, 200));
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
    });
    form.OpenPictureFile(tall);
    QVERIFY(escape.Done());
    QVERIFY(f.dialogs.errors.isEmpty());
    // Cancelling removes the partly loaded rows.
    QVERIFY(!form.Image1->ShowsFirstRows());
    QCOMPARE(form.Image1->picture(), before);
    QCOMPARE(form.Image1->size(), sizeBefore);
    QCOMPARE(GrafikGeladen, oldPicture);
    QCOMPARE(form.Label1->isHidden(), oldPicture);
    // Gives any pending pick time to land; the cancelled press must not fill element 1.
    QTest::qWait(50);
    QVERIFY(!f.Filled(1));
}

QTEST_MAIN(OpenPictureTest)
#include "tst_openpicture.moc"
