/*
 * Takes a screenshot of the whole desktop with the program's window hidden. Grab records the
 * pointer, hides the window and lets the screen settle, then chooses by platform name between
 * grabbing each screen through Qt and composing them, or asking the desktop portal and reading the
 * file it saved. Afterwards the window is shown again, and a successful picture gets its time and
 * the pointer's spot relative to the picture's top-left corner. The portal's file is opened
 * through the shared-folder guard and decoded from memory.
 */
#include "picture/screen/screengrabber.h"

#include "picture/screen/portalscreenshot.h"
#include "platform/safefile.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

// Runs a nested event loop for the given time, so the window system can process the hide and
// repaint while the wait lasts.
void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The pointer's spot in device pixels of the virtual desktop.
QPoint PointerOnDesktop()
{
    const QPoint pointer = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        return pointer;
    // Without a screen under the pointer its Qt position is used unscaled.
    return ScreenGrabber::DevicePoint(pointer, screen->geometry(), screen->devicePixelRatio());
}

} // namespace

ScreenGrabber::Route ScreenGrabber::RouteFor(const QString &platformName)
{
    // A prefix test, so every platform name starting with "wayland", such as "wayland-egl", goes
    // to the portal; every other name goes through Qt.
    return platformName.startsWith(QLatin1String("wayland")) ? Route::Portal : Route::Qt;
}

ScreenGrabber::ScreenGrabber(QWidget *window, QDBusConnection bus)
    : window_(window), bus_(std::move(bus))
{}

ScreenShot ScreenGrabber::Grab()
{
    // Read before hiding, so the spot is where the pointer was when the grab was asked for.
    const QPoint pointer = PointerOnDesktop();
    const bool shown = window_ && window_->isVisible();
    if (shown) {
        window_->hide();
        Settle(kSettleMs);
    }
    // Stays (0,0) on the portal route; GrabScreens sets it to the composed desktop's top-left
    // corner.
    QPoint origin;
    ScreenShot shot = RouteFor(QGuiApplication::platformName()) == Route::Portal
                          ? GrabThroughPortal()
                          : GrabScreens(&origin);
    if (shown) {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    if (!shot.image.isNull()) {
        shot.taken = QDateTime::currentDateTime();
        // The portal's picture starts at the desktop's corner, as Qt's screens do.
        const QPoint spot = pointer - origin;
        // Example: screens at (-1920,0) and (0,0) give origin (-1920,0); a pointer at (100,50)
        // becomes spot (2020,50). A spot outside the image becomes (-1,-1).
        shot.pointer = QRect(QPoint(), shot.image.size()).contains(spot) ? spot : QPoint(-1, -1);
    }
    return shot;
}

ScreenShot ScreenGrabber::GrabScreens(QPoint *origin) const
{
    QList<ScreenPart> parts;
    for (QScreen *screen : QGuiApplication::screens()) {
        // Screens whose grab comes back null are left out; if every grab fails, Compose gets no
        // parts and the failure text is set.
        const QPixmap pixmap = screen->grabWindow(0);
        if (!pixmap.isNull())
            parts.append({screen->geometry().topLeft(), pixmap.toImage()});
    }
    ScreenShot shot;
    shot.image = Compose(parts, origin);
    if (shot.image.isNull())
        shot.failure = QStringLiteral("Der Bildschirm konnte nicht aufgenommen werden.");
    return shot;
}

ScreenShot ScreenGrabber::GrabThroughPortal()
{
    const PortalScreenshot::Outcome outcome = PortalScreenshot(bus_).Take();
    switch (outcome.kind) {
    case PortalScreenshot::Outcome::Kind::Taken:
        return ReadScreenshotFile(outcome.file);
    case PortalScreenshot::Outcome::Kind::Cancelled: {
        ScreenShot shot;
        shot.cancelled = true;
        return shot;
    }
    case PortalScreenshot::Outcome::Kind::Failed:
        break;
    }
    ScreenShot shot;
    shot.failure = outcome.message;
    return shot;
}

QImage ScreenGrabber::Compose(const QList<ScreenPart> &parts, QPoint *origin)
{
    QRect desktop;
    for (const ScreenPart &part : parts)
        desktop |= QRect(part.origin, part.image.size());
    *origin = desktop.topLeft();
    // With no parts the union is an empty rectangle, so *origin is (0,0) and a null image is
    // returned.
    if (desktop.isEmpty())
        return {};
    QImage image(desktop.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Source mode copies each screen's pixels over the black fill instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const ScreenPart &part : parts) {
        QImage pixels = part.image.convertToFormat(QImage::Format_RGB32);
        // Device pixels go in one to one, whatever ratio the grab was tagged with.
        pixels.setDevicePixelRatio(1);
        painter.drawImage(part.origin - desktop.topLeft(), pixels);
    }
    return image;
}

QPoint ScreenGrabber::DevicePoint(QPoint point, QRect screenGeometry, qreal ratio)
{
    const QPoint corner = screenGeometry.topLeft();
    // Example: geometry at (1920,0), ratio 2, point (2000,100): inside (80,100) becomes (160,200),
    // giving (2080,200). Flooring sends fractional results from ratios like 1.5 to the pixel on
    // their upper left.
    const QPointF inside = QPointF(point - corner) * ratio;
    return corner + QPoint(int(std::floor(inside.x())), int(std::floor(inside.y())));
}

ScreenShot ScreenGrabber::ReadScreenshotFile(const QString &path)
{
    ScreenShot shot;
    // The file may lie in the shared temporary folder under a fixed name: whatever another
    // user planted there, a link or a file of theirs, is refused rather than read.
    const FileForReading file = OpenForReading(path, FileGuard::SharedFolders);
    QByteArray content;
    QString reason = file.reason;
    // The file is read only when it opened; a failed read leaves its reason and drops any partial
    // content.
    if (file.descriptor >= 0 && !ReadAndClose(file.descriptor, &content, &reason))
        content.clear();
    if (!reason.isEmpty()) {
        shot.failure =
            QStringLiteral("Das Bildschirmfoto %1 kann nicht gelesen werden. %2").arg(path, reason);
        return shot;
    }
    QImage image;
    // The image format is taken from the file's content, not from its name.
    if (!image.loadFromData(content)) {
        shot.failure = QStringLiteral("Das Bildschirmfoto %1 ist kein lesbares Bild.").arg(path);
        return shot;
    }
    // Screen pixels are what the display shows: no profile is applied.
    shot.image = image.convertToFormat(QImage::Format_RGB32);
    shot.image.setDevicePixelRatio(1);
    return shot;
}
