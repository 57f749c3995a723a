#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

// One screenshot of the whole desktop through the desktop portal's Screenshot interface,
// the one way a Wayland client may read the screen. Every call is asynchronous and waited
// for in a local event loop, so the window keeps painting and a portal served from this
// same process (as in tests) can answer.
class PortalScreenshot : public QObject {
    Q_OBJECT
public:
    static constexpr int kAnswerLimitMs = 120000;

    struct Outcome {
        enum class Kind { Taken, Cancelled, Failed };
        Kind kind = Kind::Failed;
        QString file;    // Taken: the local file the portal saved the screenshot to
        QString message; // Failed: German, for the error box
    };

    explicit PortalScreenshot(const QDBusConnection &bus, QObject *parent = nullptr);

    // Asks without a dialog first; a portal that refuses that gets one request with its
    // dialog. Cancelling at any point is no failure.
    Outcome Take();

    // The request object's path the portal will use for this connection and token.
    static QString RequestPath(const QString &uniqueName, const QString &token);

signals:
    void answered();

private slots:
    void Respond(uint response, const QVariantMap &results);

private:
    QString MissingPortal();
    Outcome Request(bool interactive);

    QDBusConnection bus_;
    bool answered_ = false;
    uint response_ = 2;
    QVariantMap results_;
};
