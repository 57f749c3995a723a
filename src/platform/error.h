#pragma once

#include <QString>
#include <stdexcept>

// The one error type the program raises. A handler that fails throws it; the
// handler guard of the main window catches it and shows its text in the error box,
// and the program carries on with whatever state was reached.
class EImgError : public std::runtime_error {
public:
    explicit EImgError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message)
    {}

    const QString &message() const { return message_; }

private:
    QString message_;
};

// The words for memory that does not suffice, wherever it runs out.
inline QString OutOfMemoryText()
{
    return QStringLiteral("Zu wenig Arbeitsspeicher");
}

inline EImgError OutOfMemoryError()
{
    return EImgError(OutOfMemoryText());
}

// The error for a file that cannot be opened, with the reason as a second sentence.
inline EImgError CannotOpenError(const QString &path, const QString &reason)
{
    return EImgError(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(path, reason));
}

// The error for a file that cannot be written, with the reason as a second sentence.
inline EImgError CannotWriteError(const QString &path, const QString &reason)
{
    return EImgError(QStringLiteral("In %1 kann nicht geschrieben werden. %2").arg(path, reason));
}
