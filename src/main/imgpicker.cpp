#include "main/app.h"
#include "main/commandline.h"
#include "main/extractcommand.h"
#include "platform/dialogs.h"
#include "platform/handlerguard.h"
#include "platform/launcher.h"
#include "scheme/settingslocation.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[])
{
    const CommandLine commandLine(ArgumentsOf(argc, argv));
    if (commandLine.action() == CommandLine::Action::Extract) {
        // Picture plugins are found through the application object; no window is made.
        QCoreApplication application(argc, argv);
        return RunExtractCommand(commandLine);
    }
    if (commandLine.action() != CommandLine::Action::Run)
        return commandLine.Report();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("imgpicker"));
    SetApplicationTitle(QStringLiteral("Tintora Picker"));

    // The interface is German whatever the system language, Qt's own dialogs and
    // context menus included.
    QTranslator qtGerman;
    if (qtGerman.load(QStringLiteral("qtbase_de"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    QtDialogs dialogs;
    FormServices services;
    services.dialogs = &dialogs;
    services.settingsPath = SettingsFilePath();
    services.startProgram = StartProgram;

    TForm1 window(services);
    window.show();

    // "Open with" from the desktop names one picture; it opens as if dropped.
    if (!commandLine.file().isEmpty()) {
        // Absolute, so that the picture folder is remembered however the name was given.
        const QString picture = QFileInfo(commandLine.file()).absoluteFilePath();
        QTimer::singleShot(0, &window, [&window, picture] {
            RunHandler(window.dialogs(), [&] { window.OpenPictureFile(picture); });
        });
    }
    return application.exec();
}
