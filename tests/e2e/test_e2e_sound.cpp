// The reward sound's backend on a real X server: not loaded while the learner practises, loaded
// by the first new best at the end of a real 60-second attempt.
#include "x11_session.h"

#include <QFileInfo>
#include <QTest>

namespace {

const QString title = "Trainiere das Rechenfest";

bool anyContains(const QStringList& libraries, const QString& part) {
    return std::any_of(libraries.begin(), libraries.end(),
                       [&part](const QString& path) { return path.contains(part); });
}

} // namespace

class TestE2eSound : public QObject {
    Q_OBJECT

  private slots:
    void backendComesWithTheFirstNewBest();
};

void TestE2eSound::backendComesWithTheFirstNewBest() {
    if (!X11Session::serverInstalled()) {
        QSKIP("Xvfb is not installed");
    }
    X11Session session;
    const X11Session::Window window = session.launch("Rechenfest", title);
    QVERIFY2(window, qPrintable(session.error()));

    // Both sliders to 1, so that every problem is 1 x 1; round the Tab order back to the start
    // button, start, and answer once.
    QVERIFY2(session.typeKeys(window, {"Tab", "Tab", "Home", "Tab", "Home", "Tab", "Tab", "Tab",
                                       "Tab", "space", "1"}),
             qPrintable(session.error()));
    QVERIFY2(session.waitUntilHandled(window), qPrintable(session.error()));
    const QString module = QFileInfo(RECHENFEST_SOUND_MODULE).fileName();
    QStringList libraries = session.mappedLibraries();
    QVERIFY2(!libraries.isEmpty(), "the program's maps cannot be read");
    QVERIFY2(!anyContains(libraries, module), qPrintable(libraries.join('\n')));
    QVERIFY2(!anyContains(libraries, "Qt6Multimedia"), qPrintable(libraries.join('\n')));

    // The attempt ends after 60 ticks of wall time: its score of 1 is a new best.
    QTRY_VERIFY_WITH_TIMEOUT(anyContains(session.mappedLibraries(), module), 90000);
    libraries = session.mappedLibraries();
    QVERIFY2(anyContains(libraries, "Qt6Multimedia"), qPrintable(libraries.join('\n')));
    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));
}

QTEST_GUILESS_MAIN(TestE2eSound)
#include "test_e2e_sound.moc"
