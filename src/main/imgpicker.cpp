#include "main/afterfirstpaint.h"
#include "main/commandline.h"
#include "main/extractcommand.h"
#include "main/fontwarmup.h"
#include "main/form/tform1.h"
#include "picture/load/pictureloadtask.h"
#include "picture/sandbox/isolateddecode.h"
#include "platform/dialogs.h"
#include "platform/handlerguard.h"
#include "platform/launcher.h"
#include "scheme/schemereader.h"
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
    FontWarmUp fonts;

    // "Open with" from the desktop names one picture. It starts decoding at once, before the
    // application connects to the display (the decoder process is found beside the program),
    // beside the building of the window, and the window takes it over when it opens the
    // file. Absolute, so that the picture folder is remembered however the name was given.
    const QString picture =
        commandLine.file().isEmpty() ? QString() : QFileInfo(commandLine.file()).absoluteFilePath();
    if (!picture.isEmpty() && SchemeFileKindOf(picture) == SchemeFileKind::None)
        PictureLoadTask::StartEarly(picture);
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
    services.helpPanelLater = true;

    fonts.Wait();
    TForm1 window(services);
    window.show();
    // Pictures are decoded in a separate process; one waits ready for the first picture,
    // started once the window is on the screen so that its start does not delay the window.
    AfterFirstPaint::Run(&window, PrepareDecoder);

    // The named picture opens as if dropped.
    if (!picture.isEmpty()) {
        QTimer::singleShot(0, &window, [&window, picture] {
            RunHandler(window.dialogs(), [&] { window.OpenPictureFile(picture); });
        });
    }
    if (commandLine.screen())
        QTimer::singleShot(0, &window, [&window] {
            RunHandler(window.dialogs(), [&] { window.ScreenPicture(); });
        });
    return application.exec();
}
