#pragma once

#include <QDBusConnection>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

// A screenshot of the whole desktop, or why there is none.
struct ScreenShot {
    QImage image;           // device pixels, display values taken as sRGB
    QPoint pointer{-1, -1}; // the pointer's spot in the image when the grab was asked for
    QDateTime taken;
    bool cancelled = false; // the user said no to the portal: nothing to report
    QString failure;        // German, for the error box
};

// Takes the screenshot while the program's window is out of the way. On X11 every screen of
// the virtual desktop is grabbed through Qt at its place; on Wayland only the desktop portal
// may read the screen.
class ScreenGrabber {
public:
    // Long enough for the window system to take the hidden window off the screen and for
    // the windows beneath to repaint.
    static constexpr int kSettleMs = 300;

    enum class Route { Qt, Portal };
    static Route RouteFor(const QString &platformName);

    explicit ScreenGrabber(QWidget *window, QDBusConnection bus = QDBusConnection::sessionBus());

    ScreenShot Grab();

    // One screen's picture and where its top-left corner lies on the virtual desktop, in
    // device pixels.
    struct ScreenPart {
        QPoint origin;
        QImage image;
    };
    // The screens put together at their places; what no screen covers is black. The
    // desktop's top-left corner goes to *origin.
    static QImage Compose(const QList<ScreenPart> &parts, QPoint *origin);
    // A point in Qt's coordinates on a screen with that geometry and device-pixel ratio, in
    // device pixels of the virtual desktop: Qt keeps each screen's corner in device pixels
    // and scales only what lies within.
    static QPoint DevicePoint(QPoint point, QRect screenGeometry, qreal ratio);
    // The file a portal saved, opened without following a link; never removed.
    static ScreenShot ReadScreenshotFile(const QString &path);

private:
    ScreenShot GrabScreens(QPoint *origin) const;
    ScreenShot GrabThroughPortal();

    QWidget *window_;
    QDBusConnection bus_;
};
