#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// The independent Python calculation of colour_reference.py for the given "#RRGGBB"
// colours, keyed by the colour; empty with *why set when it cannot run.
inline QJsonObject ColourReference(const QStringList &colours, QString *why)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        *why = QStringLiteral("python3 is not installed");
        return {};
    }
    QProcess reference;
    reference.start(python, QStringList{qEnvironmentVariable("IMGPICKER_TEST_SOURCE_DIR") +
                                        QStringLiteral("/tests/scheme/info/colour_reference.py")} +
                                colours);
    if (!reference.waitForFinished(60000) || reference.exitCode() != 0) {
        *why = QStringLiteral("the reference failed: ") +
               QString::fromLocal8Bit(reference.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(reference.readAllStandardOutput()).object();
}
