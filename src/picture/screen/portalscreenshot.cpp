/*
 * Takes a screenshot through the desktop portal over D-Bus. Take first checks by introspection
 * that the portal offers the Screenshot interface, then calls Request, which listens for the
 * Response signal on the request object's path, makes the Screenshot call and waits in a local
 * event loop. The Respond slot fills answered_, response_ and results_ and emits answered to end
 * that wait, so these members only hold one request's answer. The response code then decides
 * between a taken file, a cancel and a failure.
 */
#include "picture/screen/portalscreenshot.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

const QString kInstallHint =
    QStringLiteral("Bitte das Paket „xdg-desktop-portal“ und ein Portal-Backend für diesen "
                   "Desktop installieren (etwa xdg-desktop-portal-gnome, -kde oder -wlr)");

// Waits for the answer of an asynchronous call without blocking the event loop.
QDBusMessage Await(const QDBusConnection &bus, const QDBusMessage &call)
{
    // The 25000 is the call's timeout in milliseconds. If the reply is already there, finished has
    // been emitted and will not come again, so the loop is only entered while the call is still
    // pending.
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, 25000));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return watcher.reply();
}

PortalScreenshot::Outcome Failure(const QString &message)
{
    return {PortalScreenshot::Outcome::Kind::Failed, {}, message};
}

} // namespace

PortalScreenshot::PortalScreenshot(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus_(bus)
{}

QString PortalScreenshot::RequestPath(const QString &uniqueName, const QString &token)
{
    // Example: unique name ":1.42" with token "imgpicker7" gives
    // ".../desktop/request/1_42/imgpicker7": the leading colon is dropped and every dot becomes an
    // underscore.
    QString sender = uniqueName.mid(uniqueName.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Empty when the portal is there and offers screenshots, else what is missing.
QString PortalScreenshot::MissingPortal()
{
    if (!bus_.isConnected())
        return QStringLiteral("Für ein Bildschirmfoto wird die D-Bus-Sitzung des Desktops "
                              "gebraucht, es läuft aber keine. ") +
               kInstallHint;
    // Introspection also starts a portal that is only installed, not yet running.
    const QDBusMessage reply =
        Await(bus_, QDBusMessage::createMethodCall(
                        kService, kPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                        QStringLiteral("Introspect")));
    // Any D-Bus error counts as a missing portal; the error's text is shown, or its name when the
    // text is empty.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return QStringLiteral("Kein Bildschirmfoto möglich: Der Desktop-Portal-Dienst "
                              "(xdg-desktop-portal) fehlt oder startet nicht (%1). ")
                   .arg(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()) +
               kInstallHint;
    const QString description = reply.arguments().value(0).toString();
    // The interface name is searched with its quotes, so only an exact name in the introspection
    // data matches and not a longer one that starts with it.
    if (!description.contains(QStringLiteral("\"") + kScreenshot + QStringLiteral("\"")))
        return QStringLiteral("Kein Bildschirmfoto möglich: Das Desktop-Portal bietet keine "
                              "Bildschirmfotos an (die Schnittstelle %1 fehlt). Bitte ein "
                              "Portal-Backend für diesen Desktop installieren (etwa "
                              "xdg-desktop-portal-gnome, -kde oder -wlr).")
            .arg(kScreenshot);
    return {};
}

PortalScreenshot::Outcome PortalScreenshot::Take()
{
    if (const QString missing = MissingPortal(); !missing.isEmpty())
        return Failure(missing);
    // A quiet request goes first; only a failure without a message, meaning the portal answered
    // with a code other than 0 or 1, leads to the one interactive request. Call errors, timeouts
    // and non-file results keep their message and are not retried, and a cancel is returned as it
    // is.
    Outcome outcome = Request(false);
    if (outcome.kind == Outcome::Kind::Failed && outcome.message.isEmpty())
        outcome = Request(true);
    // An interactive request refused the same way still needs a text for the error box.
    if (outcome.kind == Outcome::Kind::Failed && outcome.message.isEmpty())
        outcome.message = QStringLiteral("Das Desktop-Portal hat das Bildschirmfoto verweigert "
                                         "oder konnte es nicht aufnehmen.");
    return outcome;
}

// A refusal comes back as Failed without a message, so that Take may ask once more.
PortalScreenshot::Outcome PortalScreenshot::Request(bool interactive)
{
    // The random number keeps each request's path apart, so an answer to an earlier request is not
    // taken for this one.
    const QString token = QStringLiteral("imgpicker%1").arg(QRandomGenerator::global()->generate());
    QString handle = RequestPath(bus_.baseService(), token);
    const auto listen = [this](const QString &path, bool on) {
        return on ? bus_.connect(kService, path, kRequest, QStringLiteral("Response"), this,
                                 SLOT(Respond(uint, QVariantMap)))
                  : bus_.disconnect(kService, path, kRequest, QStringLiteral("Response"), this,
                                    SLOT(Respond(uint, QVariantMap)));
    };
    // Listening before asking: a quick portal may answer before the call returns.
    answered_ = false;
    listen(handle, true);

    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kScreenshot, QStringLiteral("Screenshot"));
    call << QString() // no parent window the portal could place a dialog over
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), interactive},
                        {QStringLiteral("modal"), true}};
    const QDBusMessage reply = Await(bus_, call);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // The subscription made before the call is dropped again so it does not outlive the failed
        // request.
        listen(handle, false);
        return Failure(
            QStringLiteral("Das Desktop-Portal hat das Bildschirmfoto abgelehnt: %1")
                .arg(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()));
    }
    // Portals older than the handle token choose their own path.
    const QString given = reply.arguments().value(0).value<QDBusObjectPath>().path();
    // The path is only switched while nothing has been answered yet; an answer that already came
    // on the predicted path is kept.
    if (!given.isEmpty() && given != handle && !answered_) {
        listen(handle, false);
        handle = given;
        listen(handle, true);
    }
    if (!answered_) {
        // The wait ends with the answered signal or after kAnswerLimitMs (two minutes), whichever
        // comes first.
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QMetaObject::Connection done =
            connect(this, &PortalScreenshot::answered, &loop, &QEventLoop::quit);
        limit.start(kAnswerLimitMs);
        loop.exec();
        // The connection to answered is removed, so a later answer does not reach this loop.
        disconnect(done);
    }
    listen(handle, false);
    // On timeout the request object is asked to close without waiting for the reply, and the
    // failure carries a message, so Take does not retry.
    if (!answered_) {
        bus_.asyncCall(
            QDBusMessage::createMethodCall(kService, handle, kRequest, QStringLiteral("Close")));
        return Failure(QStringLiteral("Das Desktop-Portal hat auf die Bitte um ein "
                                      "Bildschirmfoto nicht geantwortet."));
    }
    // Response 0 is success, 1 is cancelled by the user; any other code becomes a failure without
    // a message, which Take may retry interactively.
    switch (response_) {
    case 0: {
        const QUrl uri(results_.value(QStringLiteral("uri")).toString());
        // Only a local file URI is usable; any other URI is reported back as text in the message.
        if (!uri.isLocalFile())
            return Failure(QStringLiteral("Das Desktop-Portal hat kein Bildschirmfoto als "
                                          "Datei geliefert („%1“).")
                               .arg(uri.toString()));
        return {Outcome::Kind::Taken, uri.toLocalFile(), {}};
    }
    case 1:
        return {Outcome::Kind::Cancelled, {}, {}};
    default:
        return Failure({});
    }
}

// Runs from the bus signal during Request's nested event loop; emitting answered is what quits
// that loop.
void PortalScreenshot::Respond(uint response, const QVariantMap &results)
{
    answered_ = true;
    response_ = response;
    results_ = results;
    emit answered();
}
