// The yardstick for the startup benchmark: the least a Qt Widgets program does before
// its first window appears.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal Window"));
    window.resize(640, 480);
    window.show();
    return application.exec();
}
