/*
 * Parses the program's arguments with QCommandLineParser into one Action, plus the file, the
 * screen flag, the colour count and the output path. It also builds the help, version and refusal
 * texts. Qt's own start-up options are registered, so they are accepted rather than reported as
 * unknown. The checks run in a fixed order: parse errors, help, version, the number of files,
 * conflicts with --screen, extract-only options, and then the values of --extract. The first
 * failure sets Refuse with its text and stops. Report prints that text to stdout or stderr and
 * turns the action into an exit status.
 */
#include "main/commandline.h"

#include "platform/nativepath.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace {

// Options Qt itself takes from the command line when the application object is made.
// They pass through untouched, so "-platform wayland" or "-style fusion" keep working.
const char *const QtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "style",         "stylesheet", "session",
    "display",     "geometry",           "name",          "title",
};
// Qt options that take no value, registered so that the parser accepts them.
const char *const QtFlags[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

// Used by every refusal and as the first line of the help text.
const QString Usage = QStringLiteral("Aufruf: imgpicker [Optionen] [--] [Bilddatei]");

// The palette formats --output can write, told by the file's suffix.
const char *const ExtractSuffixes[] = {"tno", "gpl", "ase", "soc", "css", "txt"};

// Builds the refusal from three parts: the problem, the usage line and a pointer to --help.
QString Refusal(const QString &problem)
{
    return QStringLiteral("imgpicker: %1\n%2\nAlle Optionen zeigt „imgpicker --help“.\n")
        .arg(problem, Usage);
}

// The option as the caller typed it, with its dashes and without any "=value".
QString AsWritten(const QStringList &arguments, const QString &name)
{
    // For name "colours" and the argument "--colours=8", the part before "=" is "--colours". With
    // its two dashes stripped it matches, and "--colours" is returned. When no argument matches,
    // one dash is put before the name.
    for (const QString &argument : arguments) {
        const QString bare = argument.section(QLatin1Char('='), 0, 0);
        if (bare.startsWith(QLatin1Char('-')) &&
            bare.mid(bare.startsWith(QLatin1String("--")) ? 2 : 1) == name)
            return bare;
    }
    return QStringLiteral("-") + name;
}

} // namespace

CommandLine::CommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-platform"), never bundled letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption screen(QStringLiteral("screen"));
    const QCommandLineOption extract(QStringLiteral("extract"));
    // Options given a value name take the next argument or "=value"; screen and extract are plain
    // flags.
    const QCommandLineOption colours(QStringLiteral("colours"), {}, QStringLiteral("N"));
    const QCommandLineOption output(QStringLiteral("output"), {}, QStringLiteral("FILE"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(extract);
    parser.addOption(colours);
    parser.addOption(output);
    parser.addOption(screen);
    // Each Qt option gets a placeholder value name only so that the parser consumes its value. The
    // value is never read here.
    for (const char *name : QtOptionsWithValue)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("x")));
    for (const char *name : QtFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    // Parsing fails on an unknown option or a missing value. An empty unknownOptionNames tells the
    // second case from the first.
    if (!parser.parse(arguments)) {
        action_ = Action::Refuse;
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty()) {
            text_ = Refusal(
                QStringLiteral("Befehlszeile nicht verstanden (%1)").arg(parser.errorText()));
            return;
        }
        // Only the first unknown option is named, in the form the user typed it.
        const QString option = AsWritten(arguments, unknown.first());
        QString problem = QStringLiteral("Unbekannte Option „%1“.").arg(option);
        // A dot suggests a file name such as "-bild.png", so the refusal shows how to give it
        // after "--".
        if (unknown.first().contains(QLatin1Char('.')))
            problem += QStringLiteral("\nEine Datei, deren Name mit „-“ beginnt, folgt nach "
                                      "„--“: imgpicker -- %1")
                           .arg(option);
        text_ = Refusal(problem);
        return;
    }
    // Help is checked before version and before every later check, so "imgpicker --help --screen
    // x.png" still prints help.
    if (parser.isSet(help)) {
        action_ = Action::ShowHelp;
        text_ = HelpText();
        return;
    }
    if (parser.isSet(version)) {
        action_ = Action::ShowVersion;
        text_ = VersionText();
        return;
    }
    // QCommandLineParser takes the first argument as the program's name, so only the arguments
    // after it count as files, including everything after "--".
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        action_ = Action::Refuse;
        text_ =
            Refusal(QStringLiteral("Es kann nur eine Bilddatei geöffnet werden, genannt waren %1.")
                        .arg(files.size()));
        return;
    }
    // value(0) gives an empty string when no file was named.
    file_ = files.value(0);
    screen_ = parser.isSet(screen);
    // --screen also excludes --extract, because extraction needs a file.
    if (screen_ && (!file_.isEmpty() || parser.isSet(extract))) {
        Refuse(QStringLiteral("„--screen“ und eine Bilddatei schließen einander aus."));
        return;
    }

    // Without --extract, --colours and --output are refused; otherwise the action stays Run.
    if (!parser.isSet(extract)) {
        for (const QCommandLineOption *option : {&colours, &output}) {
            if (parser.isSet(*option)) {
                Refuse(QStringLiteral("„%1“ gilt nur zusammen mit „--extract“.")
                           .arg(AsWritten(arguments, option->names().first())));
                return;
            }
        }
        return;
    }
    if (file_.isEmpty()) {
        Refuse(QStringLiteral("„--extract“ braucht eine Bilddatei."));
        return;
    }
    if (parser.isSet(colours)) {
        bool number = false;
        // toInt fails on text such as "8x" or an empty value, and the range check rejects 0 or
        // 300.
        colours_ = parser.value(colours).toInt(&number);
        if (!number || colours_ < 1 || colours_ > 256) {
            Refuse(QStringLiteral("„--colours“ nimmt eine Zahl von 1 bis 256, nicht „%1“.")
                       .arg(parser.value(colours)));
            return;
        }
    }
    if (parser.isSet(output)) {
        output_ = parser.value(output);
        // The suffix is compared in lower case, so "palette.GPL" is accepted. A name without a
        // suffix gives an empty suffix and is refused.
        const QString suffix = QFileInfo(output_).suffix().toLower();
        if (std::none_of(std::begin(ExtractSuffixes), std::end(ExtractSuffixes),
                         [&](const char *known) { return suffix == QLatin1String(known); })) {
            Refuse(QStringLiteral("„--output“ schreibt .tno, .gpl, .ase, .soc, .css oder .txt, "
                                  "nicht „%1“.")
                       .arg(output_));
            return;
        }
    }
    // Reached only after every check for --extract has passed.
    action_ = Action::Extract;
}

void CommandLine::Refuse(const QString &problem)
{
    action_ = Action::Refuse;
    text_ = Refusal(problem);
}

int CommandLine::Report() const
{
    // Run and Extract print nothing and report 0.
    switch (action_) {
    case Action::Run:
    case Action::Extract:
        return 0;
    case Action::ShowHelp:
    case Action::ShowVersion:
        // Converted to the locale's encoding, so umlauts print in the terminal's encoding. The
        // flush puts the text out at once.
        std::fputs(text_.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        return 0;
    case Action::Refuse:
        std::fputs(text_.toLocal8Bit().constData(), stderr);
        // 2 marks a call the program did not understand. stderr is not fully buffered, so there is
        // no flush.
        return 2;
    }
    // Reached only with a value outside the enum; it keeps every path returning a status.
    return 2;
}

QString CommandLine::VersionText()
{
    // IMGPICKER_VERSION is a string literal, joined to the text at compile time.
    return QStringLiteral("imgpicker " IMGPICKER_VERSION "\n");
}

QString CommandLine::HelpText()
{
    // A raw string, so the quotes and line breaks stay as written. It begins with a line break,
    // which puts the second usage line under Usage.
    return Usage + QStringLiteral(R"(
       imgpicker --extract [--colours N] Bilddatei [--output Datei]

Tintora Picker: Farben aus Bildern (JPEG, BMP, PNG, GIF, WebP, TIFF, SVG, WMF)
herauspicken und als Farbschema speichern oder an Korvalin Tintora übergeben. Eine
angegebene Bilddatei wird beim Start geöffnet; ein Farbschema (.tno, .gpl) füllt
stattdessen die Farbfelder.

Optionen:
  -h, --help       diese Hilfe zeigen
  -v, --version    die Versionsnummer zeigen
  --screen         mit einem Bildschirmfoto des ganzen Desktops als Bild beginnen
  --               alles Folgende ist die Bilddatei, auch wenn ihr Name mit „-“ beginnt
  --extract        die Farben der Bilddatei als #RRGGBB-Zeilen ausgeben (ohne Fenster)
  --colours N      so viele Farben herausziehen (1 bis 256, sonst 16)
  --output DATEI   die Farben als Farbschema schreiben (.tno .gpl .ase .soc .css .txt)

Tastenkürzel:
  Entf                         markiertes Farbfeld leeren (mit Rückfrage)
  Strg+C                       Farbe des markierten Feldes als #RRGGBB kopieren
  Strg+Umschalt+C              alle gefüllten Farbfelder kopieren
  Strg+E                       leere Farbfelder mit Farben aus dem Bild füllen
  Strg+Umschalt+E              leere Farbfelder aus dem sichtbaren Bildteil füllen
  Strg+V                       Bild oder Farbtext (#RRGGBB) aus der Zwischenablage einfügen
  Strg+B                       Bildschirmfoto des ganzen Desktops als Bild öffnen
  Strg+Z                       letzten Schritt rückgängig machen
  Strg+Y, Strg+Umschalt+Z      rückgängig Gemachtes wiederherstellen
  Strg+I                       Fenster „Farbinfo“: Farbwerte, Kontraste, Farbsehschwächen
  Strg+Mausrad                 Bild um den Mauszeiger vergrößern oder verkleinern
  Strg+Plus, Strg+Minus        Bild um die Mitte vergrößern oder verkleinern
  Strg+0                       Bild ins Fenster einpassen
  Strg+1                       Bild in Originalgröße (100 %) zeigen
  Alt+Plus, Alt+Minus          Probe vergrößern oder verkleinern (1×1 bis 31×31 Bildpunkte)
  Alt+M                        Probe als Mittelwert oder Median nehmen
  Mausrad                      Bild senkrecht rollen
  Umschalt+Mausrad             Bild waagerecht rollen
  Esc                          Laden eines Bildes abbrechen
  Alt+F4                       Programm beenden

Maus:
  Klick auf das Bild           Farbe unter dem Mauszeiger ins markierte Feld übernehmen
  Klick auf ein Farbfeld       Feld markieren, die nächste Farbe ersetzt seine
  Bilddatei aufs Fenster ziehen   Bild öffnen (ein Farbschema füllt die Farbfelder)

Die Einstellungen liegen in tintorapicker.ini neben dem Programm, bei einer
Installation im System in ~/.config/imgpicker/.
)");
}

QStringList ArgumentsOf(int argc, char **argv)
{
    // argv[0] stays first, because CommandLine's parser takes the first argument as the program's
    // name.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << PathFromNative(argv[i]); // a picture's name opens by its bytes
    return arguments;
}
