// The built program ended by a signal, as a desktop ends it at logout or a closed terminal does: it
// closes its window as on the close button, keeps the learner's choices and exits with code 0.
// Without a display it says so plainly and exits with code 1.
#include "x11_session.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

const QString noDisplay =
    "Rechenfest: Keine Anzeige gefunden – das Fenster kann nicht geöffnet werden.";

// Tab reaches the start button, the first and the second slider, the "Addition" button.
const QStringList secondSliderUpAndAddition{"Tab", "Tab", "Tab", "End", "Tab", "space"};
const QByteArray secondSliderUpAndAdditionSaved =
    "[Einstellungen]\r\nMaxZahl1=10\r\nMaxZahl2=20\r\nMutilplikation=0\r\nAddition=1\r\n";

// The program starts with the disposition of each signal that it finds: a shell may have started
// this test with SIGINT ignored, and nohup starts the program with SIGHUP ignored.
class StartedWith {
  public:
    StartedWith(int signal, void (*disposition)(int)) : signal_(signal) {
        struct sigaction action {};
        action.sa_handler = disposition;
        sigemptyset(&action.sa_mask);
        sigaction(signal_, &action, &previous_);
    }
    ~StartedWith() { sigaction(signal_, &previous_, nullptr); }
    StartedWith(const StartedWith&) = delete;
    StartedWith& operator=(const StartedWith&) = delete;

  private:
    int signal_;
    struct sigaction previous_ {};
};

// The program on a fresh server, started from a folder of its own with every end signal at its
// default (SIGHUP ignored if asked), until its window shows.
struct Program {
    X11Session session;
    QString folder;
    X11Session::Window window = 0;

    // readOnlySettings, if any, is put beside it first as a settings file that it may not replace.
    // False with the reason in session.error().
    bool start(const QByteArray& readOnlySettings = {}, bool ignoredHangup = false) {
        if (!session.startServer({1280, 1024})) {
            return false;
        }
        folder = session.installApp("Rechenfest");
        if (folder.isEmpty() || (!readOnlySettings.isEmpty() && !putReadOnly(readOnlySettings))) {
            return false;
        }
        const StartedWith interrupt(SIGINT, SIG_DFL);
        const StartedWith hangup(SIGHUP, ignoredHangup ? SIG_IGN : SIG_DFL);
        const StartedWith terminate(SIGTERM, SIG_DFL);
        if (!session.startApp(folder)) {
            return false;
        }
        window = session.waitForWindow();
        return window != 0;
    }
    QString settingsPath() const { return folder + "/Rechenfest.ini"; }

  private:
    bool putReadOnly(const QByteArray& bytes) {
        QFile file(settingsPath());
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
               file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
};

// A display number that no X server serves on this machine.
QString unservedDisplay() {
    for (int n = 90;; ++n) {
        if (!QFile::exists(QString("/tmp/.X%1-lock").arg(n)) &&
            !QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n))) {
            return QString(":%1").arg(n);
        }
    }
}

} // namespace

class TestE2eSignals : public QObject {
    Q_OBJECT

  private slots:
    void endSignalSavesTheChanges_data();
    void endSignalSavesTheChanges();
    void endSignalWhileTheSaveErrorShowsClosesOnce_data();
    void endSignalWhileTheSaveErrorShowsClosesOnce();
    void hangupIgnoredAtStartStaysIgnored();
    void withoutDisplayEndsPlainly_data();
    void withoutDisplayEndsPlainly();
};

void TestE2eSignals::endSignalSavesTheChanges_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, as at logout") << SIGTERM;
    QTest::newRow("SIGINT, as Ctrl+C in the terminal") << SIGINT;
    QTest::newRow("SIGHUP, as a closed terminal") << SIGHUP;
}

void TestE2eSignals::endSignalSavesTheChanges() {
    QFETCH(int, signal);
    SKIP_WITHOUT_X_SERVER();
    Program program;
    X11Session& session = program.session;
    QVERIFY2(program.start(), qPrintable(session.error()));

    QVERIFY2(session.typeKeys(program.window, secondSliderUpAndAddition),
             qPrintable(session.error()));
    // The signal takes another road than the keys: they must have been handled before it comes.
    QVERIFY2(session.waitUntilHandled(program.window), qPrintable(session.error()));
    QVERIFY2(session.sendSignal(signal), qPrintable(session.error()));

    const std::optional<int> code = session.waitForExit();
    QVERIFY2(code, qPrintable(session.error()));
    QCOMPARE(*code, 0);
    QFile ini(program.settingsPath());
    QVERIFY2(ini.open(QIODevice::ReadOnly), qPrintable(ini.fileName()));
    QCOMPARE(ini.readAll(), secondSliderUpAndAdditionSaved);
}

void TestE2eSignals::endSignalWhileTheSaveErrorShowsClosesOnce_data() {
    QTest::addColumn<bool>("firstBySignal");
    QTest::addColumn<int>("signal"); // sent while the message box waits for OK
    QTest::newRow("first close by SIGTERM, then SIGTERM") << true << SIGTERM;
    QTest::newRow("first close by SIGTERM, then SIGINT") << true << SIGINT;
    QTest::newRow("first close by SIGTERM, then SIGHUP") << true << SIGHUP;
    QTest::newRow("first close by the window manager, then SIGTERM") << false << SIGTERM;
}

// The session ends while the save error waits for OK: the box closes, the one close under way
// ends the program with exit code 0, and the failure is on stderr too.
void TestE2eSignals::endSignalWhileTheSaveErrorShowsClosesOnce() {
    QFETCH(bool, firstBySignal);
    QFETCH(int, signal);
    SKIP_WITHOUT_X_SERVER();
    Program program;
    X11Session& session = program.session;
    // A settings file marked read-only is not replaced: closing shows the save error.
    QVERIFY2(program.start(secondSliderUpAndAdditionSaved), qPrintable(session.error()));

    if (firstBySignal) {
        QVERIFY2(session.sendSignal(SIGTERM), qPrintable(session.error()));
    } else {
        session.requestClose(program.window);
    }
    QTRY_COMPARE_WITH_TIMEOUT(session.dialogsOf(program.window).size(), 1, 30000);

    QVERIFY2(session.sendSignal(signal), qPrintable(session.error()));
    const std::optional<int> code = session.waitForExit(X11Session::Timeout(30000));
    QVERIFY2(code, qPrintable(session.error()));
    QCOMPARE(*code, 0);
    const QStringList said = session.output().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(said, QStringList{"Rechenfest: In " + program.settingsPath() +
                               " kann nicht geschrieben werden."});
    QFile ini(program.settingsPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), secondSliderUpAndAdditionSaved);
}

void TestE2eSignals::hangupIgnoredAtStartStaysIgnored() {
    SKIP_WITHOUT_X_SERVER();
    Program program;
    X11Session& session = program.session;
    QVERIFY2(program.start({}, true), qPrintable(session.error()));

    // Started through nohup: the terminal closing is none of its business.
    QVERIFY2(session.sendSignal(SIGHUP), qPrintable(session.error()));
    QVERIFY2(!session.waitForExit(X11Session::Timeout(2000)), "the program ended on SIGHUP");
    QVERIFY2(session.waitUntilHandled(program.window), qPrintable(session.error()));
    QVERIFY(!QFile::exists(program.settingsPath()));

    QVERIFY2(session.sendSignal(SIGTERM), qPrintable(session.error()));
    const std::optional<int> code = session.waitForExit();
    QVERIFY2(code, qPrintable(session.error()));
    QCOMPARE(*code, 0);
    QVERIFY(QFile::exists(program.settingsPath()));
}

void TestE2eSignals::withoutDisplayEndsPlainly_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("shown");
    QTest::newRow("DISPLAY not set") << QString() << QString() << "DISPLAY ist nicht gesetzt.";
    const QString unserved = unservedDisplay();
    QTest::newRow("DISPLAY that no server serves")
        << QString() << unserved << "DISPLAY=" + unserved;
    // As Wayland is without qt6-wayland: the display is not what is missing.
    QTest::newRow("a platform whose plug-in is not installed")
        << "rechenfest-fehlt" << QString()
        << "Das Qt-Plugin für die Anzeige „rechenfest-fehlt“ ist nicht installiert.";
}

void TestE2eSignals::withoutDisplayEndsPlainly() {
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, shown);
    X11Session session;
    const QString folder = session.installApp("Rechenfest");
    QVERIFY2(!folder.isEmpty(), qPrintable(session.error()));

    // Nothing names a platform or a display but the row: Qt picks its platform as it would.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(name);
    }
    if (!display.isEmpty()) {
        env.insert("DISPLAY", display);
    }
    if (!platform.isEmpty()) {
        env.insert("QT_QPA_PLATFORM", platform);
    }
    QProcess app;
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(folder);
    app.start(folder + "/" + QFileInfo(RECHENFEST_EXECUTABLE).fileName(), {});
    QVERIFY2(app.waitForFinished(60000), qPrintable(app.errorString()));

    const QString output = QString::fromUtf8(app.readAllStandardError());
    QVERIFY2(app.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QCOMPARE(app.exitCode(), 1);
    const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(noDisplay), qPrintable(output));
    QVERIFY2(lines.contains(shown), qPrintable(output));
    QVERIFY2(!output.contains("Reinstalling"), qPrintable(output));
    QVERIFY2(platform.isEmpty() || !output.contains("DISPLAY"), qPrintable(output));
    QVERIFY(!QFile::exists(folder + "/Rechenfest.ini"));
}

QTEST_GUILESS_MAIN(TestE2eSignals)
#include "test_e2e_signals.moc"
