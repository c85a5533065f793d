// The built program on a real X server: it opens its window, closes on the window manager's
// request with exit code 0 and keeps its settings beside itself.
#include "x11_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {} // namespace

class TestE2eWindow : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void opensAndClosesInAFolderWithABlankAndAnUmlaut();
    void fitsALaptopScreen();
    void keepsWhatWasTyped();
    void startedThroughALinkKeepsItsFilesInItsOwnFolder();
};

void TestE2eWindow::init() {
    SKIP_WITHOUT_X_SERVER();
}

void TestE2eWindow::opensAndClosesInAFolderWithABlankAndAnUmlaut() {
    X11Session session;
    const X11Session::Window window = session.launch("Rechen fest Übung");
    QVERIFY2(window, qPrintable(session.error()));
    const QString folder = session.appFolder();
    QCOMPARE(session.clientSize(window), QSize(601, 883));

    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));

    QFile ini(folder + "/Rechenfest.ini");
    QVERIFY2(ini.open(QIODevice::ReadOnly), qPrintable(ini.fileName()));
    QCOMPARE(ini.readAll(), QByteArray("[Einstellungen]\r\nMaxZahl1=10\r\nMaxZahl2=10\r\n"
                                       "Mutilplikation=1\r\nAddition=0\r\n"));
    QVERIFY(!QFile::exists(session.workingDirectory() + "/Rechenfest.ini"));
}

void TestE2eWindow::fitsALaptopScreen() {
    const QSize screen(1366, 768);
    X11Session session;
    QVERIFY2(session.startServer(screen), qPrintable(session.error()));
    const QString folder = session.installApp("Rechenfest");
    QVERIFY2(!folder.isEmpty(), qPrintable(session.error()));
    QVERIFY2(session.startApp(folder), qPrintable(session.error()));

    const X11Session::Window window = session.waitForWindow();
    QVERIFY2(window, qPrintable(session.error()));
    const QRect onScreen = session.geometryOnScreen(window);
    QCOMPARE(onScreen.width(), 601);
    QVERIFY2(onScreen.height() < 883, qPrintable(QString::number(onScreen.height())));
    QVERIFY2(QRect(QPoint(0, 0), screen).contains(onScreen),
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(onScreen.x())
                            .arg(onScreen.y())
                            .arg(onScreen.width())
                            .arg(onScreen.height())));
    // The last slider row is drawn at the window's bottom: its panel's lower border is there.
    QTRY_COMPARE_WITH_TIMEOUT(session.pixel(window, {300, onScreen.height() - 1}), QRgb(0xFF979797),
                              30000);

    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));
}

void TestE2eWindow::keepsWhatWasTyped() {
    X11Session session;
    const X11Session::Window window = session.launch("Rechenfest");
    QVERIFY2(window, qPrintable(session.error()));
    const QString folder = session.appFolder();

    // No control has the focus at first: Tab reaches the start button, then the two sliders and
    // the "Addition" button; End and Home move the sliders, Space picks addition.
    QVERIFY2(session.typeKeys(window, {"Tab", "Tab", "End", "Tab", "Home", "Tab", "space"}),
             qPrintable(session.error()));
    // The answer field is next: 1 + 1 typed as a right answer must not disturb anything.
    QVERIFY2(session.typeKeys(window, {"Tab", "2"}), qPrintable(session.error()));

    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));
    QFile ini(folder + "/Rechenfest.ini");
    QVERIFY2(ini.open(QIODevice::ReadOnly), qPrintable(ini.fileName()));
    QCOMPARE(ini.readAll(), QByteArray("[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl2=1\r\n"
                                       "Mutilplikation=0\r\nAddition=1\r\n"));
}

void TestE2eWindow::startedThroughALinkKeepsItsFilesInItsOwnFolder() {
    X11Session session;
    QVERIFY2(session.startServer({1280, 1024}), qPrintable(session.error()));
    const QString folder = session.installApp("lib rechenfest");
    QVERIFY2(!folder.isEmpty(), qPrintable(session.error()));
    const QString bin = QFileInfo(folder).absolutePath() + "/bin";
    QVERIFY(QDir().mkpath(bin));
    QVERIFY2(session.startApp(folder, bin + "/rechenfest"), qPrintable(session.error()));
    const X11Session::Window window = session.waitForWindow();
    QVERIFY2(window, qPrintable(session.error()));
    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));
    QVERIFY(QFile::exists(folder + "/Rechenfest.ini"));
    QVERIFY(!QFile::exists(bin + "/Rechenfest.ini"));
}

QTEST_GUILESS_MAIN(TestE2eWindow)
#include "test_e2e_window.moc"
