#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do at start. Parsed before any window system is
// touched, so that "--help" and "--version" also work where there is no display.
class CommandLine {
public:
    enum class Action { Run, ShowHelp, ShowVersion, Refuse, Extract };

    explicit CommandLine(const QStringList &arguments);

    Action action() const { return action_; }
    // The picture to open at start; empty when none was named.
    const QString &file() const { return file_; }
    // "--screen": a screenshot of the desktop is the first picture.
    bool screen() const { return screen_; }
    // For --extract: how many colours, and the palette file to write (empty: the
    // colours go to standard output).
    int colours() const { return colours_; }
    const QString &output() const { return output_; }
    // Help, version or error text, ready to print.
    const QString &text() const { return text_; }

    // Prints the text where it belongs and gives the exit status: 0 for help and
    // version, 2 for a call the program does not understand.
    int Report() const;

    static QString HelpText();
    static QString VersionText();

private:
    void Refuse(const QString &problem);

    Action action_ = Action::Run;
    QString file_;
    bool screen_ = false;
    QString text_;
    int colours_ = 16;
    QString output_;
};

// argv as text, decoded the way Qt decodes it for its own use.
QStringList ArgumentsOf(int argc, char **argv);
