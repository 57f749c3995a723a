#include "platform/handlerguard.h"

#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/nativepath.h"

#include <new>

QString ErrorBoxText(const QString &raw)
{
    // File names that are no UTF-8 are shown as well as their bytes allow.
    const QString message = DisplayedText(raw);
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

std::optional<QString> CaughtError(const std::function<void()> &work)
{
    try {
        work();
        return std::nullopt;
    } catch (const EImgError &error) {
        return error.message();
    } catch (const std::bad_alloc &) {
        return OutOfMemoryText();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    }
}

void RunHandler(Dialogs &dialogs, const std::function<void()> &handler)
{
    // Shown once the handler has been left, so a handler that runs from the box's own
    // event loop can raise its own error.
    if (const std::optional<QString> message = CaughtError(handler))
        dialogs.ShowError(ErrorBoxText(*message));
}
