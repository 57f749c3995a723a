#include "main/app.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "scheme/settingslocation.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("imgpicker"));
    SetApplicationTitle(QStringLiteral("Tintora Picker"));

    QtDialogs dialogs;
    FormServices services;
    services.dialogs = &dialogs;
    services.settingsPath = SettingsFilePath();
    services.startProgram = StartProgram;

    TForm1 window(services);
    window.show();
    return application.exec();
}
