/*
 * Turns a desktop entry file and a file path into a command to run. DesktopEntryCommandFor reads
 * at most 1 MiB and keeps the keys of the [Desktop Entry] group, and it requires Type=Application
 * and a non-empty Exec. It then unescapes Exec, splits it into words with shell-like quoting, and
 * expands the field codes with the file, icon, name and entry path. It returns the program, its
 * arguments and the Path value. An unreadable file, a wrong type, bad quoting or an empty Exec
 * throws EImgError.
 */
#include "platform/desktopentry.h"

#include "platform/error.h"

#include <QFile>
#include <QHash>
#include <QUrl>

QString UnescapeDesktopValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone backslash at the very end is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        // Anything else is left for the Exec quoting to read.
        default:
            out += QLatin1Char('\\');
            out += value[i];
            break;
        }
    }
    return out;
}

std::optional<QStringList> SplitExecLine(const QString &exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // An unquoted blank ends a word. Runs of blanks add no empty words, because inWord is
        // already false.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        // Any other character starts or continues a word, including a quote, so "" on its own
        // still adds an empty word.
        inWord = true;
        if (c == QLatin1Char('"')) {
            for (++i;; ++i) {
                if (i == exec.size())
                    return std::nullopt;
                const QChar q = exec[i];
                if (q == QLatin1Char('"'))
                    break;
                // Inside double quotes, a backslash escapes only a double quote, a backtick, a
                // dollar sign and itself; before any other character, both the backslash and that
                // character are kept.
                if (q == QLatin1Char('\\') && i + 1 < exec.size() &&
                    QStringLiteral("\"`$\\").contains(exec[i + 1]))
                    word += exec[++i];
                else
                    word += q;
            }
        } else if (c == QLatin1Char('\'')) {
            // Single quotes take everything up to the next single quote literally, with no
            // escapes; an unclosed quote makes the whole line invalid.
            const qsizetype end = exec.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                return std::nullopt;
            word += exec.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('\\')) {
            // An unquoted backslash takes the next character literally; a backslash at the end
            // makes the line invalid.
            if (++i == exec.size())
                return std::nullopt;
            word += exec[i];
        } else {
            word += c;
        }
    }
    if (inWord)
        words << word;
    return words;
}

QStringList ExpandFieldCodes(const QStringList &words, const QString &file, const QString &icon,
                             const QString &name, const QString &entryPath)
{
    const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    QStringList out;
    bool fileGiven = false;
    for (const QString &word : words) {
        // %i alone becomes two words, --icon and the icon, or no word at all when there is no
        // icon.
        if (word == QLatin1String("%i")) {
            if (!icon.isEmpty())
                out << QStringLiteral("--icon") << icon;
            continue;
        }
        // A word that is nothing but a retired code goes altogether.
        if (word.size() == 2 && word[0] == QLatin1Char('%') &&
            QStringLiteral("dDnNvm").contains(word[1]))
            continue;
        QString expanded;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word[i] != QLatin1Char('%') || i + 1 == word.size()) {
                expanded += word[i];
                continue;
            }
            // %f and %F both give the one file, and %u and %U both give its URL.
            switch (word[++i].unicode()) {
            case 'f':
            case 'F':
                expanded += file;
                fileGiven = true;
                break;
            case 'u':
            case 'U':
                expanded += url;
                fileGiven = true;
                break;
            case 'c':
                expanded += name;
                break;
            case 'k':
                expanded += entryPath;
                break;
            case '%':
                expanded += QLatin1Char('%');
                break;
            default:
                break; // retired and unknown codes stand for nothing
            }
        }
        // A word made only of codes that stand for nothing is no argument at all; an
        // empty word the entry wrote itself ("") is one.
        if (expanded.isEmpty() && !word.isEmpty())
            continue;
        out << expanded;
    }
    // When no file or URL code appeared, the file is appended, so it reaches the program either
    // way.
    if (!fileGiven)
        out << file;
    return out;
}

namespace {

// The keys of the "Desktop Entry" group, values still escaped. Later groups (actions)
// and comments are skipped; the first occurrence of a key counts.
QHash<QString, QString> ReadMainGroup(const QByteArray &text)
{
    QHash<QString, QString> keys;
    bool inMain = false;
    // Lines are trimmed, blank lines and comments are skipped, and each group header switches
    // whether the following keys are kept.
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 drops lines with no '=' and lines whose key would be empty.
        if (!inMain || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

} // namespace

DesktopEntryCommand DesktopEntryCommandFor(const QString &entryPath, const QString &file)
{
    QFile entryFile(entryPath);
    if (!entryFile.open(QIODevice::ReadOnly))
        throw EImgError(QStringLiteral("Der Starter %1 kann nicht gelesen werden.").arg(entryPath));
    // At most 1 << 20 bytes (1 MiB) are read; anything after that is ignored.
    const QHash<QString, QString> keys = ReadMainGroup(entryFile.read(1 << 20));

    const QString type = keys.value(QStringLiteral("Type"));
    const QString exec = UnescapeDesktopValue(keys.value(QStringLiteral("Exec")));
    if (type != QLatin1String("Application") || exec.isEmpty())
        throw EImgError(
            QStringLiteral("Der Starter %1 startet kein Programm (ihm fehlt „Type=Application“ "
                           "oder eine „Exec“-Zeile).")
                .arg(entryPath));
    const std::optional<QStringList> words = SplitExecLine(exec);
    // An Exec of only blanks splits into no words and is refused, just like bad quoting.
    if (!words || words->isEmpty())
        throw EImgError(QStringLiteral("Die „Exec“-Zeile des Starters %1 ist fehlerhaft: %2")
                            .arg(entryPath, exec));

    // Icon and Name are unescaped before they go into words. The plain Name key is used; keys such
    // as Name[de] are stored separately and not looked at.
    const QStringList command =
        ExpandFieldCodes(*words, file, UnescapeDesktopValue(keys.value(QStringLiteral("Icon"))),
                         UnescapeDesktopValue(keys.value(QStringLiteral("Name"))), entryPath);
    // command holds at least the file, so first() has an element. The rest become the arguments,
    // and Path, which may be empty, is passed along as it stands.
    return {command.first(), command.mid(1),
            UnescapeDesktopValue(keys.value(QStringLiteral("Path")))};
}
