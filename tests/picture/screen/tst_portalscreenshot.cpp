#include "picture/screen/portalscreenshot.h"
#include "picture/screen/screengrabber.h"
#include "screen/standinportal.h"
#include "support/files.h"

#include <QColorSpace>
#include <QDBusConnectionInterface>
#include <QTest>

#include <sys/stat.h>

using Kind = PortalScreenshot::Outcome::Kind;
// Registered so that QTest data columns can hold the outcome kind.
Q_DECLARE_METATYPE(PortalScreenshot::Outcome::Kind)

namespace {

enum class Serving { Screenshots, OtherInterfacesOnly, Nothing };

// The well-known bus name and object path under which the program looks for the portal; the
// answers test registers exactly these two.
const QString kPortalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

} // namespace
// Stands after the namespace closes because Q_DECLARE_METATYPE has to be used at global scope.
Q_DECLARE_METATYPE(Serving)

class PortalScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void noSessionBus();
    void screenshotFile_data();
    void screenshotFile();
    void screensSitAtTheirPlaces();
    void devicePoint_data();
    void devicePoint();
};

void PortalScreenshotTest::answers_data()
{
    QTest::addColumn<Serving>("serving");
    QTest::addColumn<QList<uint>>("responses");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("saying");
    QTest::addColumn<QList<bool>>("interactive");

    // One quiet request, or a quiet one that is refused followed by a second request that shows
    // the dialog.
    const QList<bool> quiet{false};
    const QList<bool> quietThenDialog{false, true};
    QTest::newRow("taken") << Serving::Screenshots << QList<uint>{0} << Kind::Taken << QString()
                           << quiet;
    QTest::newRow("cancelled") << Serving::Screenshots << QList<uint>{1} << Kind::Cancelled
                               << QString() << quiet;
    QTest::newRow("refused, then taken through the dialog")
        << Serving::Screenshots << QList<uint>{2, 0} << Kind::Taken << QString() << quietThenDialog;
    QTest::newRow("refused, then cancelled in the dialog")
        << Serving::Screenshots << QList<uint>{2, 1} << Kind::Cancelled << QString()
        << quietThenDialog;
    QTest::newRow("failed both times") << Serving::Screenshots << QList<uint>{2, 2} << Kind::Failed
                                       << "verweigert" << quietThenDialog;
    // The name is registered, but the object at the path has no Screenshot interface, so no
    // request is made and the message names the missing interface.
    QTest::newRow("no Screenshot interface")
        << Serving::OtherInterfacesOnly << QList<uint>{} << Kind::Failed
        << "org.freedesktop.portal.Screenshot fehlt" << QList<bool>{};
    // With no portal name on the bus at all, the message points the user at the portal service and
    // a backend.
    QTest::newRow("no portal") << Serving::Nothing << QList<uint>{} << Kind::Failed
                               << "„xdg-desktop-portal“ und ein Portal-Backend" << QList<bool>{};
}

void PortalScreenshotTest::answers()
{
    QFETCH(Serving, serving);
    QFETCH(QList<uint>, responses);
    QFETCH(Kind, kind);
    QFETCH(QString, saying);
    QFETCH(QList<bool>, interactive);

    PrivateBus bus;
    if (!bus.isUp())
        QSKIP("dbus-daemon could not be started");
    QDBusConnection portalSide = bus.Connect(QStringLiteral("portal"));
    QVERIFY(portalSide.isConnected());
    StandInPortal portal(portalSide);
    portal.responses = responses;
    // A path that does not exist: the Taken rows expect exactly this string back in outcome.file,
    // so Take hands the portal's path on without needing the file to be there.
    portal.file = QStringLiteral("/nowhere/screenshot.png");
    SettingsOnlyPortal settings;
    if (serving != Serving::Nothing) {
        // The two candidates differ in type, so one side of the conditional is cast to QObject *.
        QObject *served =
            serving == Serving::Screenshots ? static_cast<QObject *>(&portal) : &settings;
        // ExportAllSlots makes the served object's public slots callable as D-Bus methods.
        QVERIFY(portalSide.registerObject(kPortalPath, served, QDBusConnection::ExportAllSlots));
        QVERIFY(portalSide.registerService(kPortalName));
    }

    QDBusConnection programSide = bus.Connect(QStringLiteral("program"));
    const PortalScreenshot::Outcome outcome = PortalScreenshot(programSide).Take();
    QCOMPARE(outcome.kind, kind);
    QVERIFY2(outcome.message.contains(saying), qPrintable(outcome.message));
    // Only Failed carries a message; Taken and Cancelled must leave it empty.
    QCOMPARE(outcome.message.isEmpty(), kind != Kind::Failed);
    QCOMPARE(outcome.file, kind == Kind::Taken ? portal.file : QString());
    QCOMPARE(portal.interactive, interactive);
    // Each request has a token of its own, so a late answer to one cannot end the next.
    if (portal.handles.size() == 2)
        QVERIFY(portal.handles[0] != portal.handles[1]);
}

// Connecting to a socket path that does not exist yields a connection that is not connected; Take
// must then fail, and its message must name both the session bus and the portal service.
void PortalScreenshotTest::noSessionBus()
{
    // The second argument only names the connection within this process.
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none");
    const PortalScreenshot::Outcome outcome = PortalScreenshot(none).Take();
    QCOMPARE(outcome.kind, Kind::Failed);
    QVERIFY2(outcome.message.contains(QStringLiteral("D-Bus-Sitzung")),
             qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(QStringLiteral("xdg-desktop-portal")),
             qPrintable(outcome.message));
}

// An empty saying marks the one row that must succeed.
void PortalScreenshotTest::screenshotFile_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("saying");

    // "file": the screenshot itself; "link": a link to it planted in a shared folder;
    // "text": no picture; "missing": nothing there.
    QTest::newRow("picture in the shared folder") << "file" << QString();
    QTest::newRow("link planted in the shared folder") << "link"
                                                       << "kann nicht gelesen werden";
    QTest::newRow("no picture") << "text"
                                << "kein lesbares Bild";
    QTest::newRow("missing") << "missing"
                             << "kann nicht gelesen werden";
}

void PortalScreenshotTest::screenshotFile()
{
    QFETCH(QString, layout);
    QFETCH(QString, saying);

    QTemporaryDir dir;
    // The portal writes into the shared temporary folder under a fixed name.
    const QString shared = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(shared));
    // Mode 01777 makes the folder writable for everyone with the sticky bit set, the permissions
    // of a shared temporary folder.
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QString out = shared + QStringLiteral("/out.png");

    // Display values tagged with a wide-gamut profile must come through unconverted.
    QImage picture(3, 2, QImage::Format_RGB32);
    // Includes black, white and near-extreme bytes, so that any conversion or rounding would show
    // in the exact comparison below.
    const QRgb colours[] = {qRgb(60, 110, 145), qRgb(210, 55, 30),   qRgb(20, 160, 80),
                            qRgb(0, 0, 0),      qRgb(255, 255, 255), qRgb(1, 254, 128)};
    // Colours are stored row by row: index i goes to (i % 3, i / 3), so i = 4 lands at (1, 1).
    for (int i = 0; i < 6; ++i)
        picture.setPixel(i % 3, i / 3, colours[i]);
    // Tagged as Display P3, the file carries a non-sRGB colour space; the comparison below still
    // expects the stored bytes, not values converted to sRGB.
    picture.setColorSpace(QColorSpace::DisplayP3);
    // The link's target lies outside the shared folder.
    const QString elsewhere = dir.filePath(QStringLiteral("private.png"));
    if (layout == "file")
        QVERIFY(picture.save(out, "PNG"));
    if (layout == "link") {
        QVERIFY(picture.save(elsewhere, "PNG"));
        // A symbolic link at the expected name must be refused just like a missing file, even
        // though its target is a readable picture.
        QVERIFY(QFile::link(elsewhere, out));
    }
    if (layout == "text")
        WriteBytes(out, "Bildschirmfoto\n");

    // The result is an image plus a failure text, which is empty on success.
    const ScreenShot shot = ScreenGrabber::ReadScreenshotFile(out);
    QVERIFY2(shot.failure.contains(saying), qPrintable(shot.failure));
    if (!saying.isEmpty()) {
        QVERIFY(shot.image.isNull());
        // On failure the image stays null and the message names the path that was tried.
        QVERIFY(shot.failure.contains(out));
        return;
    }
    QVERIFY(shot.failure.isEmpty());
    QCOMPARE(shot.image.size(), picture.size());
    for (int i = 0; i < 6; ++i)
        QCOMPARE(shot.image.pixel(i % 3, i / 3), colours[i]);
    // Nothing of the user's is removed.
    QVERIFY(QFile::exists(out));
}

void PortalScreenshotTest::screensSitAtTheirPlaces()
{
    // A screen left of the primary one and a HiDPI screen lower right, as X11 lays them out
    // in device pixels; the gap below the left screen stays black.
    const auto flat = [](QSize size, QRgb colour, qreal ratio) {
        // Premultiplied ARGB input with a device pixel ratio; the composed result comes back as
        // opaque RGB32.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        image.setDevicePixelRatio(ratio);
        return image;
    };
    const QRgb left = qRgb(200, 10, 10), main = qRgb(10, 200, 10), high = qRgb(10, 10, 200);
    QPoint origin;
    // The canvas runs from the left screen's edge, x = -3, to the HiDPI screen's right edge, 4 + 4
    // = 8, and from y = 0 to 1 + 4 = 5, giving 11 × 5 with origin (-3, 0). Screens are placed by
    // their device-pixel size, so the 4 × 4 image at ratio 2 still covers 4 × 4 pixels, at canvas
    // x 7 to 10 and y 1 to 4.
    const QImage desktop = ScreenGrabber::Compose({{QPoint(-3, 0), flat({3, 2}, left, 1)},
                                                   {QPoint(0, 0), flat({4, 3}, main, 1)},
                                                   {QPoint(4, 1), flat({4, 4}, high, 2)}},
                                                  &origin);
    QCOMPARE(origin, QPoint(-3, 0));
    QCOMPARE(desktop.size(), QSize(11, 5));
    QCOMPARE(desktop.format(), QImage::Format_RGB32);
    // Samples in canvas coordinates, shifted by 3 from desktop x. They check the far corner of
    // each screen and a black point in each uncovered gap: below the left screen, above the HiDPI
    // one, and beside it under the main screen.
    const struct {
        QPoint at;
        QRgb colour;
    } expected[] = {{{0, 0}, left}, {{2, 1}, left},  {{0, 2}, qRgb(0, 0, 0)},
                    {{3, 0}, main}, {{6, 2}, main},  {{7, 0}, qRgb(0, 0, 0)},
                    {{7, 1}, high}, {{10, 4}, high}, {{6, 4}, qRgb(0, 0, 0)}};
    for (const auto &point : expected)
        QCOMPARE(desktop.pixel(point.at), point.colour);

    QPoint none;
    // No screens give a null image.
    QVERIFY(ScreenGrabber::Compose({}, &none).isNull());
}

// The device point is the screen origin plus the offset inside the screen times the ratio, rounded
// down. For example, (1930, 10) on the screen at x 1920 with ratio 2 gives 1920 + 10 × 2 = 1940
// and 0 + 10 × 2 = 20, and at ratio 1.5, 15 × 1.5 = 22.5 becomes 22. The origin itself is not
// scaled, so (-1270, 5) on the screen at -1280 maps to (-1260, 10).
void PortalScreenshotTest::devicePoint_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPoint>("device");

    QTest::newRow("ratio 1") << QPoint(100, 50) << QRect(0, 0, 1920, 1080) << 1.0
                             << QPoint(100, 50);
    QTest::newRow("ratio 2 right of another screen")
        << QPoint(1930, 10) << QRect(1920, 0, 1280, 720) << 2.0 << QPoint(1940, 20);
    QTest::newRow("ratio 1.5 rounds down")
        << QPoint(15, 15) << QRect(0, 0, 800, 600) << 1.5 << QPoint(22, 22);
    QTest::newRow("screen left of the origin")
        << QPoint(-1270, 5) << QRect(-1280, 0, 640, 400) << 2.0 << QPoint(-1260, 10);
}

void PortalScreenshotTest::devicePoint()
{
    QFETCH(QPoint, point);
    QFETCH(QRect, screen);
    QFETCH(qreal, ratio);
    QFETCH(QPoint, device);
    QCOMPARE(ScreenGrabber::DevicePoint(point, screen, ratio), device);
}

// Runs with a core application only; none of these tests open a window.
QTEST_GUILESS_MAIN(PortalScreenshotTest)
#include "tst_portalscreenshot.moc"
