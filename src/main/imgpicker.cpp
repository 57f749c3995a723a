#include "main/form/tform1.h"
#include "main/commandline.h"
#include "picture/decode/picturekind.h"
#include "picture/load/pictureloader.h"
#include "picture/load/pictureloadtask.h"
#include "platform/dialogs.h"
#include "platform/handlerguard.h"
#include "platform/launcher.h"
#include "scheme/schemereader.h"
#include "scheme/settingslocation.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

namespace {

// JPEG and bitmap files, and what nothing recognises (it ends in the JPEG decoder's error),
// decode with code of our own that needs nothing of Qt's GUI; the rest goes through Qt's
// image plugins or paints a metafile with Qt's fonts, which needs the application object.
bool DecodesBeforeApplication(const QString &path)
{
    if (IsBitmapPath(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // the decoder words the error
    const PictureKind kind = SniffPictureKind(file.read(4096));
    return kind == PictureKind::Jpeg || kind == PictureKind::Bitmap || kind == PictureKind::Unknown;
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLine commandLine(ArgumentsOf(argc, argv));
    if (commandLine.action() != CommandLine::Action::Run)
        return commandLine.Report();

    // "Open with" from the desktop names one picture. It starts decoding now, beside the
    // building of the window, and the window takes it over when it opens the file.
    // Absolute, so that the picture folder is remembered however the name was given.
    const QString picture =
        commandLine.file().isEmpty() ? QString() : QFileInfo(commandLine.file()).absoluteFilePath();
    const bool decodesPicture =
        !picture.isEmpty() && SchemeFileKindOf(picture) == SchemeFileKind::None;
    const bool early = decodesPicture && DecodesBeforeApplication(picture);
    if (early)
        PictureLoadTask::StartEarly(picture);

    QApplication application(argc, argv);
    if (decodesPicture && !early)
        PictureLoadTask::StartEarly(picture);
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

    // The named picture opens as if dropped.
    if (!picture.isEmpty()) {
        QTimer::singleShot(0, &window, [&window, picture] {
            RunHandler(window.dialogs(), [&] { window.OpenPictureFile(picture); });
        });
    }
    return application.exec();
}
