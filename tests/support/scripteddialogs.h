#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

// Answers the program's boxes and file dialogs from a script and records what was shown.
// A question with no scripted answer is recorded in `unanswered` and answered No/Cancel,
// so a test can never wait for a person.
class ScriptedDialogs : public Dialogs {
public:
    void ShowMessage(const QString &text) override { messages << text; }

    bool Confirm(const QString &text) override
    {
        questions << text;
        if (duringQuestion)
            duringQuestion();
        if (confirmAnswers.isEmpty()) {
            unanswered << text;
            return false;
        }
        return confirmAnswers.takeFirst();
    }

    void ShowError(const QString &text) override { errors << text; }
    int ChosenFilterIndex() const override { return chosenFilter; }

    std::optional<QString> RunFileDialog(const FileDialogRequest &request) override
    {
        fileRequests << request;
        chosenFilter = filterAnswers.isEmpty() ? 1 : filterAnswers.takeFirst();
        if (fileAnswers.isEmpty()) {
            unanswered << QStringLiteral("file dialog");
            return std::nullopt;
        }
        return fileAnswers.takeFirst();
    }

    QList<bool> confirmAnswers;
    std::function<void()> duringQuestion; // what a real modal box does to the window meanwhile
    QList<std::optional<QString>> fileAnswers;
    QList<int> filterAnswers; // the entry each file dialog answers under; 1 when none

    QStringList messages;
    QStringList questions;
    QStringList errors;
    QStringList unanswered;
    QList<FileDialogRequest> fileRequests;
    int chosenFilter = 1;
};
