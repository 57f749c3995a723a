#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// How a launcher entry (".desktop" file) starts its program for one file.
struct DesktopEntryCommand {
    QString program; // as written in the entry: a path or a name to look up in PATH
    QStringList arguments;
    QString workingDirectory; // empty: the caller's
};

// The value of a key as written, with the string escapes \s \n \t \r \\ undone.
QString UnescapeDesktopValue(const QString &value);

// Splits an Exec value into its words by the entry format's quoting: words are parted
// by blanks; a word in double quotes keeps its blanks, and there a backslash escapes
// only ", `, $ and \. Outside quotes a backslash escapes any character and single
// quotes are taken literally, as a shell would. Nothing for unbalanced quotes.
std::optional<QStringList> SplitExecLine(const QString &exec);

// Fills in the field codes of the split Exec words for one file: %f and %F give the
// path, %u and %U its file URL, %i the icon, %c the name, %k the entry's own path, %%
// a percent sign; the codes the format has retired and unknown ones vanish, and a
// word left empty by them is dropped. An entry that asks for no
// file gets it after its last word.
QStringList ExpandFieldCodes(const QStringList &words, const QString &file, const QString &icon,
                             const QString &name, const QString &entryPath);

// Reads the entry and works out its command for the file. Throws EImgError with a
// German message naming the entry when it cannot start a program.
DesktopEntryCommand DesktopEntryCommandFor(const QString &entryPath, const QString &file);
