#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs work in a forked child and returns the text it returned, so a test can change
// what only a whole process can change (its user, its mounts) and keep its own.
inline QString RunInChild(const std::function<QString()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const QByteArray answer = work().toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(channel[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, got);
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(answer);
}

// Becomes the unprivileged user 65534 for the rest of the process.
inline bool BecomeOtherUser()
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
           ::setresuid(65534, 65534, 65534) == 0;
}

// Permission bits do not stop root, so "someone else's file" and "a folder we may not
// write" are tried as the unprivileged user 65534 in a child process. Callers skip
// when the tests do not run as root.
inline QString RunAsOtherUser(const std::function<QString()> &work)
{
    return RunInChild([&] {
        return BecomeOtherUser() ? work() : QStringLiteral("<could not become user 65534>");
    });
}

// The answer RunAsOtherUser's work gives for a write that went through.
inline QString Written()
{
    return QStringLiteral("<written>");
}
