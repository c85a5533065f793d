// The reward sound's backend on a real X server: not loaded while the learner practises, loaded
// by the first new best at the end of a real 60-second attempt. With a sound card or without any,
// the reward never gets in the learner's way: no message, the drill goes on, the save lands.
#include "x11_session.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {

bool anyContains(const QStringList& libraries, const QString& part) {
    return std::any_of(libraries.begin(), libraries.end(),
                       [&part](const QString& path) { return path.contains(part); });
}

} // namespace

class TestE2eSound : public QObject {
    Q_OBJECT

  private slots:
    void backendComesWithTheFirstNewBest_data();
    void backendComesWithTheFirstNewBest();
};

void TestE2eSound::backendComesWithTheFirstNewBest_data() {
    QTest::addColumn<bool>("soundCard");
    // The test runs beside a private sound server with a null sink (with_sound_server.sh).
    QTest::newRow("null sound card") << true;
    QTest::newRow("no sound device at all") << false;
}

void TestE2eSound::backendComesWithTheFirstNewBest() {
    QFETCH(bool, soundCard);
    SKIP_WITHOUT_X_SERVER();
    if (soundCard && qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        QSKIP("no private sound server: run through tests/with_sound_server.sh");
    }
    X11Session session;
    if (!soundCard) {
        // No sound server, no ALSA card, no PipeWire.
        session.setEnvironment("PULSE_SERVER", "unix:/nonexistent/native");
        session.setEnvironment("ALSA_CONFIG_PATH", "/dev/null");
        session.setEnvironment("PIPEWIRE_REMOTE", "/nonexistent/pipewire-0");
    }
    const X11Session::Window window = session.launch("Rechenfest");
    QVERIFY2(window, qPrintable(session.error()));
    const QString folder = session.appFolder();

    QVERIFY2(session.answerOnceInAnAttempt(window), qPrintable(session.error()));
    const QString module = QFileInfo(RECHENFEST_SOUND_MODULE).fileName();
    QStringList libraries = session.mappedLibraries();
    QVERIFY2(!libraries.isEmpty(), "the program's maps cannot be read");
    QVERIFY2(!anyContains(libraries, module), qPrintable(libraries.join('\n')));
    QVERIFY2(!anyContains(libraries, "Qt6Multimedia"), qPrintable(libraries.join('\n')));

    // The attempt ends after 60 ticks of wall time: its score of 1 is a new best.
    QTRY_VERIFY_WITH_TIMEOUT(anyContains(session.mappedLibraries(), module), 90000);
    libraries = session.mappedLibraries();
    QVERIFY2(anyContains(libraries, "Qt6Multimedia"), qPrintable(libraries.join('\n')));

    // The drill goes on: a second attempt starts from the button and is cancelled by it.
    QVERIFY2(session.waitUntilHandled(window), qPrintable(session.error()));
    QVERIFY(session.dialogsOf(window).isEmpty());
    QVERIFY2(session.typeKeys(window, {"space", "1", "Tab", "space"}), qPrintable(session.error()));
    QVERIFY2(session.waitUntilHandled(window), qPrintable(session.error()));
    QVERIFY(session.dialogsOf(window).isEmpty());

    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));
    QFile saved(folder + "/Rechenfest.ini");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    QVERIFY2(QRegularExpression("MaxZahl1=1\\s.*MaxZahl2=1\\s",
                                QRegularExpression::DotMatchesEverythingOption)
                 .match(QString::fromUtf8(content))
                 .hasMatch(),
             content.constData());
}

QTEST_GUILESS_MAIN(TestE2eSound)
#include "test_e2e_sound.moc"
