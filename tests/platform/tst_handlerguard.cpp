/*
 * Checks how handler code is guarded. ErrorBoxText adds a closing full stop to a message.
 * RunHandler runs a handler, turns an exception it throws into an error box recorded by the
 * scripted dialogs, and returns normally so later handlers still run.
 */
#include "platform/error.h"
#include "platform/handlerguard.h"
#include "support/scripteddialogs.h"

#include <QTest>
#include <new>

class HandlerGuardTest : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data();
    void fullStopRule();
    void errorsBecomeBoxesAndTheProgramCarriesOn();
};

void HandlerGuardTest::fullStopRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Bitmap ist ungültig"
                            << "Bitmap ist ungültig.";
    QTest::newRow("digit") << "JPEG-Fehler #55"
                           << "JPEG-Fehler #55.";
    QTest::newRow("umlaut") << "Zu viel Ärger ö"
                            << "Zu viel Ärger ö.";
    QTest::newRow("full stop already") << "Fertig."
                                       << "Fertig.";
    // The rows fit one rule: a full stop is added only when the last character sorts after '.', so
    // ')' and a blank get none while '/', digits and letters do.
    QTest::newRow("closing bracket sorts before") << "Pfad (leer)"
                                                  << "Pfad (leer)";
    QTest::newRow("blank sorts before") << "Text "
                                        << "Text ";
    QTest::newRow("slash sorts after") << "In /tmp/"
                                       << "In /tmp/.";
    // An empty message stays empty, without a lone full stop.
    QTest::newRow("empty") << ""
                           << "";
}

void HandlerGuardTest::fullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

void HandlerGuardTest::errorsBecomeBoxesAndTheProgramCarriesOn()
{
    ScriptedDialogs dialogs;
    int reached = 0;
    RunHandler(dialogs, [&] {
        ++reached;
        throw EImgError(QStringLiteral("Bitmap ist ungültig"));
    });
    // std::bad_alloc is shown with a fixed out-of-memory text.
    RunHandler(dialogs, [] { throw std::bad_alloc(); });
    RunHandler(dialogs, [&] { ++reached; });
    // Only the first and third handlers count. Each throwing handler adds one box, in order, and
    // only the EImgError text gains the full stop.
    QCOMPARE(reached, 2);
    QCOMPARE(dialogs.errors, (QStringList{QStringLiteral("Bitmap ist ungültig."),
                                          QStringLiteral("Zu wenig Arbeitsspeicher.")}));
}

QTEST_MAIN(HandlerGuardTest)
#include "tst_handlerguard.moc"
