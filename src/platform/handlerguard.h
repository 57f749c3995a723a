#pragma once

#include <QString>
#include <functional>
#include <optional>

class Dialogs;

// The error box text: a full stop is added when the last character sorts after ".".
QString ErrorBoxText(const QString &message);

// Runs one event handler. An error it raises ends the handler and is shown in the error
// box; the program then carries on. No exception ever reaches Qt's event loop.
void RunHandler(Dialogs &dialogs, const std::function<void()> &handler);

// Runs work and returns the message of the error it raised, or nothing when it finished.
// For places no exception may leave: handlers, and work on other threads.
std::optional<QString> CaughtError(const std::function<void()> &work);
