// The reward sound's module beside the real program, at the first new best of a real attempt: a
// broken one stays silent with one line on stderr while the drill goes on and the close saves; a
// sound one is found also in a folder whose name is no text.
#include "x11_session.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

#include <unistd.h>

namespace {

bool anyContains(const QStringList& libraries, const QString& part) {
    return std::any_of(libraries.begin(), libraries.end(),
                       [&part](const QString& path) { return path.contains(part); });
}

QStringList lines(const QString& output) {
    return output.split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestE2eSoundModule : public QObject {
    Q_OBJECT

  private slots:
    void brokenModuleIsSilence_data();
    void brokenModuleIsSilence();
    void folderNameThatIsNoText();
};

void TestE2eSoundModule::brokenModuleIsSilence_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("named");
    QTest::newRow("needs a function the installed Qt lacks")
        << RECHENFEST_MODULE_NEEDING_A_MISSING_FUNCTION
        << "rechenfest_function_the_installed_qt_lacks";
    QTest::newRow("built for another version") << RECHENFEST_MODULE_OF_ANOTHER_VERSION << "Version";
}

void TestE2eSoundModule::brokenModuleIsSilence() {
    QFETCH(QString, module);
    QFETCH(QString, named);
    SKIP_WITHOUT_X_SERVER();
    X11Session session;
    const X11Session::Window window = session.launch("Rechenfest", [&](const QString& folder) {
        const QString installed = folder + "/" + QFileInfo(RECHENFEST_SOUND_MODULE).fileName();
        return QFile::remove(installed) && QFile::copy(module, installed);
    });
    QVERIFY2(window, qPrintable(session.error()));
    const QString folder = session.appFolder();

    QVERIFY2(session.answerOnceInAnAttempt(window), qPrintable(session.error()));
    // The attempt ends after 60 ticks of wall time with a new best, which reaches for the module.
    QTRY_VERIFY2_WITH_TIMEOUT(!session.output().isEmpty() ||
                                  session.waitForExit(X11Session::Timeout(0)),
                              qPrintable(session.error()), 90000);
    // Still there and still answering: the learner may go on.
    QVERIFY2(session.waitUntilHandled(window), qPrintable(session.error()));
    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));

    const QStringList said = lines(session.output());
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.constFirst().startsWith("Rechenfest: "), qPrintable(said.constFirst()));
    QVERIFY2(said.constFirst().contains(named), qPrintable(said.constFirst()));
    QVERIFY2(!said.constFirst().contains(RECHENFEST_BROKEN_MODULE_RAN),
             qPrintable(said.join('\n')));
    QFile ini(folder + "/Rechenfest.ini");
    QVERIFY2(ini.open(QIODevice::ReadOnly), qPrintable(ini.fileName()));
    QVERIFY2(ini.readAll().contains("MaxZahl1=1\r\nMaxZahl2=1\r\n"), "the sliders were not saved");
}

// A program folder whose name in bytes is no UTF-8 text: the module is found all the same.
void TestE2eSoundModule::folderNameThatIsNoText() {
    SKIP_WITHOUT_X_SERVER();
    X11Session session;
    QVERIFY2(session.startServer({1280, 1024}), qPrintable(session.error()));
    const QString installed = session.installApp("Ordner");
    QVERIFY2(!installed.isEmpty(), qPrintable(session.error()));
    const QByteArray parent = QFile::encodeName(QFileInfo(installed).path());
    QCOMPARE(::rename(QFile::encodeName(installed).constData(),
                      (parent + "/Ordner\xff\xfe mit \xe4").constData()),
             0);
    // Reached through a link of plain letters; the program itself sees the real name.
    QCOMPARE(::symlink("Ordner\xff\xfe mit \xe4", (parent + "/zugang").constData()), 0);
    QVERIFY2(session.startApp(QFile::decodeName(parent) + "/zugang"), qPrintable(session.error()));
    const X11Session::Window window = session.waitForWindow();
    QVERIFY2(window, qPrintable(session.error()));

    QVERIFY2(session.answerOnceInAnAttempt(window), qPrintable(session.error()));
    const QString module = QFileInfo(RECHENFEST_SOUND_MODULE).fileName();
    QTRY_VERIFY2_WITH_TIMEOUT(anyContains(session.mappedLibraries(), module),
                              qPrintable(session.error()), 90000);
    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));
}

QTEST_GUILESS_MAIN(TestE2eSoundModule)
#include "test_e2e_sound_module.moc"
