/*
 * Checks the settings file the form reads when it is created and writes when it closes. The file
 * holds TintoraPfad and the initial folders of the picture open dialog and the save dialog, stored
 * as TNO, OPfad and SPfad in a [Data] section. Each test gives FormFixture's services.settingsPath
 * a file in the fixture folder before Create reads it, and closes the form to write it. The rows
 * cover a missing file, the exact bytes written, a round trip that keeps foreign lines, and paths
 * that cannot be written or are not plain files.
 */
#include "support/files.h"
#include "support/formfixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartWithoutFile();
    void readAtStart();
    void closeWritesAllThreeKeys_data();
    void closeWritesAllThreeKeys();
    void roundTrip();
    void failedWriteStillCloses();
    void settingsPathThatIsNoFile_data();
    void settingsPathThatIsNoFile();
};

void SettingsTest::firstStartWithoutFile()
{
    FormFixture f;
    TForm1 &form = f.Create();
    // With no file, all three values start empty, and starting up writes no file.
    QVERIFY(TintoraPfad.isEmpty());
    QVERIFY(form.OpenPictureDialog1.InitialDir.isEmpty());
    QVERIFY(form.dlSave.InitialDir.isEmpty());
    QVERIFY(!QFile::exists(f.services.settingsPath));
}

void SettingsTest::readAtStart()
{
    FormFixture f;
    // A lower-case section name, blanks around "=" and quotes around the value are all accepted,
    // and the quotes are stripped.
    WriteBytes(f.services.settingsPath,
               "[data]\r\ntno = \"/opt/tintora/tintora\"\r\nOPfad=/home/anna/Bilder\r\n"
               "SPfad=/home/anna/Schemata\r\n");
    TForm1 &form = f.Create();
    QCOMPARE(TintoraPfad, QStringLiteral("/opt/tintora/tintora"));
    QCOMPARE(form.OpenPictureDialog1.InitialDir, QStringLiteral("/home/anna/Bilder"));
    QCOMPARE(form.dlSave.InitialDir, QStringLiteral("/home/anna/Schemata"));
}

void SettingsTest::closeWritesAllThreeKeys_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QByteArray>("expected");

    // Empty values are still written, so each row has all three keys in this order.
    QTest::newRow("nothing chosen: empty values written")
        << ""
        << ""
        << "" << QByteArray("[Data]\r\nTNO=\r\nOPfad=\r\nSPfad=\r\n");
    // Only the folder of each chosen file is stored, with no trailing "/".
    QTest::newRow("folders without trailing separator")
        << "/opt/t/tintora"
        << "/home/anna/Bilder/urlaub.jpg"
        << "/home/anna/s.tno"
        << QByteArray(
               "[Data]\r\nTNO=/opt/t/tintora\r\nOPfad=/home/anna/Bilder\r\nSPfad=/home/anna\r\n");
    // A file directly in "/" stores "/" itself, not an empty value.
    QTest::newRow("root keeps its separator")
        << ""
        << "/bild.bmp"
        << "/schema.tno" << QByteArray("[Data]\r\nTNO=\r\nOPfad=/\r\nSPfad=/\r\n");
    // Non-ASCII characters are written as UTF-8: ö becomes the bytes C3 B6.
    QTest::newRow("umlauts survive") << "/opt/Tintöra/t"
                                     << "/home/jürgen/ä.jpg"
                                     << ""
                                     << QByteArray("[Data]\r\nTNO=/opt/Tint\xc3\xb6ra/t\r\n"
                                                   "OPfad=/home/j\xc3\xbcrgen\r\nSPfad=\r\n");
}

void SettingsTest::closeWritesAllThreeKeys()
{
    QFETCH(QString, editor);
    QFETCH(QString, picture);
    QFETCH(QString, palette);
    QFETCH(QByteArray, expected);
    FormFixture f;
    TForm1 &form = f.Create();
    TintoraPfad = editor;
    form.OpenPictureDialog1.FileName = picture;
    form.dlSave.FileName = palette;
    form.show();
    // Closing is what writes the file.
    form.close();
    QCOMPARE(ReadBytes(f.services.settingsPath), expected);
}

void SettingsTest::roundTrip()
{
    FormFixture f;
    // The file starts with a comment line and a foreign section. Writing must update [Data] in
    // place and keep both of them.
    WriteBytes(f.services.settingsPath,
               "; eigene Notiz\r\n[Data]\r\nTNO=/alt\r\n[Sonst]\r\na=b\r\n");
    {
        TForm1 &form = f.Create();
        TintoraPfad = QStringLiteral("/opt/t/tintora");
        form.OpenPictureDialog1.FileName = QStringLiteral("/home/anna/Bilder/a.jpg");
        form.dlSave.FileName = QStringLiteral("/home/anna/Schemata/b.tno");
        form.close();
    }
    // TNO gets its new value, and the two missing keys are added at the end of [Data], before
    // [Sonst].
    QCOMPARE(
        ReadBytes(f.services.settingsPath),
        QByteArray("; eigene Notiz\r\n[Data]\r\nTNO=/opt/t/tintora\r\nOPfad=/home/anna/Bilder\r\n"
                   "SPfad=/home/anna/Schemata\r\n[Sonst]\r\na=b\r\n"));

    // The global is cleared, so the value seen after the second Create can only come from the
    // file.
    TintoraPfad.clear();
    TForm1 &again = f.Create();
    QCOMPARE(TintoraPfad, QStringLiteral("/opt/t/tintora"));
    QCOMPARE(again.OpenPictureDialog1.InitialDir, QStringLiteral("/home/anna/Bilder"));
    QCOMPARE(again.dlSave.InitialDir, QStringLiteral("/home/anna/Schemata"));
}

void SettingsTest::failedWriteStillCloses()
{
    FormFixture f;
    const QString blocker = f.dir.filePath(QStringLiteral("datei"));
    WriteBytes(blocker, "x");
    // A plain file where a folder is needed makes the write fail.
    f.services.settingsPath = blocker + QStringLiteral("/tintorapicker.ini");
    TForm1 &form = f.Create();
    form.show();
    // close() still succeeds and the form hides; the failure is only reported as an error.
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    QCOMPARE(
        f.dialogs.errors,
        QStringList{QStringLiteral(
                        "In %1 kann nicht geschrieben werden. Ein Teil des Pfades ist kein Ordner.")
                        .arg(f.services.settingsPath)});
}

void SettingsTest::settingsPathThatIsNoFile_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << false << "Der Pfad ist ein Ordner";
    QTest::newRow("FIFO") << true << "Der Pfad ist eine Pipe, keine Datei";
}

// The start must not wait for a writer on a FIFO, and the close says why it wrote nothing.
void SettingsTest::settingsPathThatIsNoFile()
{
    QFETCH(bool, fifo);
    QFETCH(QString, reason);
    FormFixture f;
    const QByteArray native = QFile::encodeName(f.services.settingsPath);
    // mkfifo with 0600 makes a named pipe at the settings path; the other row makes a folder
    // there.
    QVERIFY(fifo ? ::mkfifo(native.constData(), 0600) == 0
                 : QDir().mkpath(f.services.settingsPath));
    TForm1 &form = f.Create();
    // Nothing could be read, so the values stay empty.
    QVERIFY(TintoraPfad.isEmpty());
    QVERIFY(form.dlSave.InitialDir.isEmpty());
    form.show();
    QVERIFY(form.close());
    // The error gives the reason for each kind of path.
    QCOMPARE(f.dialogs.errors,
             QStringList{QStringLiteral("In %1 kann nicht geschrieben werden. %2.")
                             .arg(f.services.settingsPath, reason)});
}

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
