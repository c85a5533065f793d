// The built program on a real X server, started beside a settings file written by hand: it takes
// the learner's choices from it and, on the window manager's close request, rewrites only them.
#include "x11_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

const QString title = "Trainiere das Rechenfest";

// Mixed line ends, a UTF-8 comment, a Latin-1 byte, quotes, a leading zero, blanks
// around a value, a key in other letter case and no line end after the last line.
const QByteArray handWritten = "; Rechenfest \xe2\x80\x93 von Hand angelegt\r\n"
                               "[Fenster]\n"
                               "Breite=601\n"
                               "\r\n"
                               "[einstellungen]\r\n"
                               "Mutilplikation = 1 \n"
                               "MaxZahl1=0150\r\n"
                               "Farbe=gr\xfc"
                               "n\r\n"
                               "maxzahl2='7'\n"
                               "ADDITION=1\r\n"
                               "[Zum Schluss]\r\n"
                               "Gru\xc3\x9f=Tsch\xc3\xbc\xc3\x9f";

// Both modes marked restores addition, which lets 150 stand at 100 rather than fall to 20.
const QByteArray rewritten = "; Rechenfest \xe2\x80\x93 von Hand angelegt\r\n"
                             "[Fenster]\n"
                             "Breite=601\n"
                             "\r\n"
                             "[einstellungen]\r\n"
                             "Mutilplikation = 0 \n"
                             "MaxZahl1=100\r\n"
                             "Farbe=gr\xfc"
                             "n\r\n"
                             "maxzahl2=7\n"
                             "ADDITION=1\r\n"
                             "[Zum Schluss]\r\n"
                             "Gru\xc3\x9f=Tsch\xc3\xbc\xc3\x9f";

} // namespace

class TestE2eSettings : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void handWrittenFileKeepsEveryForeignByte();
};

void TestE2eSettings::init() {
    if (!X11Session::serverInstalled()) {
        QSKIP("Xvfb is not installed");
    }
}

void TestE2eSettings::handWrittenFileKeepsEveryForeignByte() {
    X11Session session;
    QVERIFY2(session.startServer({1280, 1024}), qPrintable(session.error()));
    const QString folder = session.installApp("Rechen fest Übung");
    QVERIFY2(!folder.isEmpty(), qPrintable(session.error()));
    QFile prepared(folder + "/Rechenfest.ini");
    QVERIFY(prepared.open(QIODevice::WriteOnly));
    QCOMPARE(prepared.write(handWritten), handWritten.size());
    prepared.close();
    QVERIFY2(session.startApp(folder), qPrintable(session.error()));

    const X11Session::Window window = session.waitForWindow(title);
    QVERIFY2(window, qPrintable(session.error()));
    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));

    QFile ini(folder + "/Rechenfest.ini");
    QVERIFY2(ini.open(QIODevice::ReadOnly), qPrintable(ini.fileName()));
    QCOMPARE(ini.readAll(), rewritten);
    // The new content went through a file of its own; nothing of it may be left behind.
    QStringList expected{QFileInfo(RECHENFEST_EXECUTABLE).fileName(), "Rechenfest.ini",
                         "yippee.mp3"};
    expected.sort();
    QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    found.sort();
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(TestE2eSettings)
#include "test_e2e_settings.moc"
