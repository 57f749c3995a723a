#include "platform/handlerguard.h"

#include "platform/dialogs.h"
#include "platform/error.h"

#include <new>

QString ErrorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void RunHandler(Dialogs &dialogs, const std::function<void()> &handler)
{
    QString message;
    try {
        handler();
        return;
    } catch (const EImgError &error) {
        message = error.message();
    } catch (const std::bad_alloc &) {
        message = QStringLiteral("Zu wenig Arbeitsspeicher");
    } catch (const std::exception &error) {
        message = QString::fromLocal8Bit(error.what());
    }
    // Shown outside the catch blocks, so a handler that runs from the box's own event
    // loop can raise its own error.
    dialogs.ShowError(ErrorBoxText(message));
}
