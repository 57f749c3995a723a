#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

// What the independent Python reader prints for a palette file: "NAME<TAB>R G B" a line,
// or a sentence saying why it could not read it.
inline QString ReadWithPython(const QString &format, const QString &path)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QStringLiteral("python3 is not installed");
    QProcess reader;
    reader.start(python, {qEnvironmentVariable("IMGPICKER_TEST_SOURCE_DIR") +
                              QStringLiteral("/tests/scheme/read_palette.py"),
                          format, path});
    if (!reader.waitForFinished(30000))
        return QStringLiteral("the reader did not finish");
    const QString errors = QString::fromUtf8(reader.readAllStandardError());
    if (reader.exitCode() != 0 || !errors.isEmpty())
        return QStringLiteral("reader failed: ") + errors;
    return QString::fromUtf8(reader.readAllStandardOutput());
}
