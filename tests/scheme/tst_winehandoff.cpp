#include "platform/launcher.h"
#include "platform/tshape.h"
#include "support/formfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

// The hand-off to a real Windows program under wine: a small program built with the
// MinGW compiler reads the palette through the Windows profile API and records what it
// read, which must be the board.
class WineHandoffTest : public QObject {
    Q_OBJECT
private slots:
    void windowsEditorReadsTheBoard();
};

void WineHandoffTest::windowsEditorReadsTheBoard()
{
    const QString editor = QString::fromLocal8Bit(qgetenv("IMGPICKER_READPALETTE_EXE"));
    if (editor.isEmpty())
        QSKIP("wine or the MinGW compiler is not installed");

    FormFixture f;
    // Blanks in the folder: the Windows path must arrive as one argument.
    const QString folder = f.dir.filePath(QStringLiteral("Temp Ordner"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray oldTemp = qgetenv("temp");
    qputenv("temp", QFile::encodeName(folder));
    QString palette;
    f.services.startProgram = [&palette](const QString &program, const QString &argument) {
        palette = argument;
        return StartProgram(program, argument);
    };
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    TintoraPfad = editor;

    // Slots 1, 2 and 16 filled, the rest empty: both kinds of key and both ends.
    const QList<QPair<int, TColor>> picks{{1, 0x0000FF}, {2, 0x123456}, {16, 0xFFFFFF}};
    for (const auto &[slot, colour] : picks) {
        f.Element(2, slot)->SetBrushColor(colour);
        f.Element(3, slot)->hide();
    }
    form.ToolButton5->click();
    qputenv("temp", oldTemp);
    QVERIFY(f.dialogs.errors.isEmpty());
    QVERIFY(!palette.isEmpty());

    // The first run of wine sets up its folder, which can take a while on a busy machine.
    const QString record = palette + QStringLiteral(".read");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 180000);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 18);
    QCOMPARE(lines[0], QStringLiteral("1"));
    // A Windows path: drive letter and backslashes, the folder's blank kept.
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^[A-Z]:\\.*\\Temp Ordner\\[^\\]+$)"))
                 .match(lines[1])
                 .hasMatch(),
             qPrintable(lines[1]));
    for (int n = 1; n <= 16; ++n) {
        const bool filled = f.Filled(n);
        const TColor colour = filled ? f.Element(2, n)->BrushColor() : clBtnFace;
        QCOMPARE(lines[n + 1], QStringLiteral("%1 %2").arg(colour).arg(filled ? 1 : 0));
    }
}

QTEST_MAIN(WineHandoffTest)
#include "tst_winehandoff.moc"
