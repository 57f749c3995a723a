#pragma once

#include "picture/screen/portalscreenshot.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

// A session bus of the test's own: no service on it can be started on demand, so the
// real desktop portal never answers in place of the stand-in.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("<busconfig><type>session</type>"
                                  "<listen>unix:dir=%1</listen>"
                                  "<policy context=\"default\"><allow send_destination=\"*\"/>"
                                  "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy>"
                                  "</busconfig>")
                       .arg(dir_.path())
                       .toUtf8());
        file.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString &name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    bool isUp() const { return !address_.isEmpty(); }

    // Every name is a connection of its own, with a unique name of its own on the bus.
    QDBusConnection Connect(const QString &name)
    {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// Answers each screenshot request with the next of the scripted responses, as the desktop
// portal does: the Request object's Response signal after the call has returned.
class StandInPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    explicit StandInPortal(const QDBusConnection &bus) : bus_(bus) {}

    QList<uint> responses;
    QString file;            // what a response of 0 names
    QList<bool> interactive; // what each request asked for
    QStringList handles;     // the request path each answer went to

public slots:
    QDBusObjectPath Screenshot(const QString &parentWindow, const QVariantMap &options,
                               const QDBusMessage &call)
    {
        Q_UNUSED(parentWindow);
        interactive << options.value(QStringLiteral("interactive")).toBool();
        const QString handle = PortalScreenshot::RequestPath(
            call.service(), options.value(QStringLiteral("handle_token")).toString());
        handles << handle;
        const uint response = responses.isEmpty() ? 2 : responses.takeFirst();
        QTimer::singleShot(0, this, [this, handle, response] {
            QDBusMessage answer =
                QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                           QStringLiteral("Response"));
            QVariantMap results;
            if (response == 0)
                results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(file).toString());
            answer << response << results;
            bus_.send(answer);
        });
        return QDBusObjectPath(handle);
    }

private:
    QDBusConnection bus_;
};

// A portal without the Screenshot interface, as on a desktop whose backend lacks it.
class SettingsOnlyPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public slots:
    QVariantMap ReadAll(const QStringList &namespaces)
    {
        Q_UNUSED(namespaces);
        return {};
    }
};
