// The built program on a real X server, started beside a settings file written by hand: it takes
// the learner's choices from it and, on the window manager's close request, rewrites only them.
#include "x11_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace {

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
    void folderNameThatIsNoText();
    void installedForEveryone_data();
    void installedForEveryone();
    void fileSizeLimitIsAWriteFailure();
    void personalFolderRules_data();
    void personalFolderRules();
    void packagedProgramNeverWritesItsFolder();
};

void TestE2eSettings::init() {
    SKIP_WITHOUT_X_SERVER();
}

void TestE2eSettings::handWrittenFileKeepsEveryForeignByte() {
    X11Session session;
    const X11Session::Window window =
        session.launch("Rechen fest Übung", [](const QString& folder) {
            return X11Session::writeFile(folder + "/Rechenfest.ini", handWritten);
        });
    QVERIFY2(window, qPrintable(session.error()));
    const QString folder = session.appFolder();
    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));

    QFile ini(folder + "/Rechenfest.ini");
    QVERIFY2(ini.open(QIODevice::ReadOnly), qPrintable(ini.fileName()));
    QCOMPARE(ini.readAll(), rewritten);
    // The new content went through a file of its own; nothing of it may be left behind.
    QStringList expected{QFileInfo(RECHENFEST_EXECUTABLE).fileName(), "Rechenfest.ini",
                         "yippee.mp3", QFileInfo(RECHENFEST_SOUND_MODULE).fileName()};
    expected.sort();
    QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    found.sort();
    QCOMPARE(found, expected);
}

// A folder name in bytes that are no UTF-8 text: Qt cannot name it, the system can.
void TestE2eSettings::folderNameThatIsNoText() {
    X11Session session;
    QVERIFY2(session.startServer({1280, 1024}), qPrintable(session.error()));
    const QString installed = session.installApp("Ordner");
    QVERIFY2(!installed.isEmpty(), qPrintable(session.error()));
    const QByteArray parent = QFile::encodeName(QFileInfo(installed).path());
    const QByteArray folder = parent + "/Ordner\xff\xfe mit \xe4";
    QCOMPARE(::rename(QFile::encodeName(installed).constData(), folder.constData()), 0);
    // Reached through a link of plain letters; the program itself sees the real name.
    QCOMPARE(::symlink("Ordner\xff\xfe mit \xe4", (parent + "/zugang").constData()), 0);
    const QByteArray ini = folder + "/Rechenfest.ini";
    std::FILE* prepared = std::fopen(ini.constData(), "wb");
    QVERIFY(prepared);
    const QByteArray stored = "; von Hand\n[Einstellungen]\nMaxZahl1=7\n";
    QCOMPARE(std::fwrite(stored.constData(), 1, std::size_t(stored.size()), prepared),
             std::size_t(stored.size()));
    std::fclose(prepared);
    const bool rootFileBefore = QFileInfo::exists("/Rechenfest.ini");

    QVERIFY2(session.startApp(QFile::decodeName(parent) + "/zugang"), qPrintable(session.error()));
    const X11Session::Window window = session.waitForWindow();
    QVERIFY2(window, qPrintable(session.error()));
    // To the first slider, one step up from the stored 7.
    QVERIFY2(session.typeKeys(window, {"Tab", "Tab", "Down"}), qPrintable(session.error()));
    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));

    QFile saved;
    std::FILE* reread = std::fopen(ini.constData(), "rb");
    QVERIFY(reread);
    QVERIFY(saved.open(reread, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(saved.readAll(), QByteArray("; von Hand\n[Einstellungen]\nMaxZahl1=8\n"
                                         "MaxZahl2=10\nMutilplikation=1\nAddition=0\n"));
    QCOMPARE(QFileInfo::exists("/Rechenfest.ini"), rootFileBefore);
}

void TestE2eSettings::installedForEveryone_data() {
    QTest::addColumn<QByteArray>("shipped");
    QTest::newRow("nothing beside the program") << QByteArray();
    QTest::newRow("defaults beside the program") << QByteArray("[Einstellungen]\nMaxZahl1=7\n");
}

// A program folder that the learner cannot write: the settings go to the learner's own folder.
void TestE2eSettings::installedForEveryone() {
    QFETCH(QByteArray, shipped);
    X11Session session;
    QVERIFY2(session.startServer({1280, 1024}), qPrintable(session.error()));
    const QString folder = session.installApp("lib/rechenfest");
    QVERIFY2(!folder.isEmpty(), qPrintable(session.error()));
    if (!shipped.isNull()) {
        QFile file(folder + "/Rechenfest.ini");
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(shipped) == shipped.size());
    }
    const QStringList before = QDir(folder).entryList(QDir::Files);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther));
    const QString config = QFileInfo(folder).path() + "/config";
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const bool started = session.startApp(folder);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QVERIFY2(started, qPrintable(session.error()));

    const X11Session::Window window = session.waitForWindow();
    QVERIFY2(window, qPrintable(session.error()));
    // To the first slider, one step up.
    QVERIFY2(session.typeKeys(window, {"Tab", "Tab", "Down"}), qPrintable(session.error()));
    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QFile own(config + "/rechenfest/Rechenfest.ini");
    QVERIFY2(own.open(QIODevice::ReadOnly), qPrintable(own.fileName()));
    QCOMPARE(own.readAll(),
             shipped.isNull()
                 ? QByteArray("[Einstellungen]\r\nMaxZahl1=11\r\nMaxZahl2=10\r\n"
                              "Mutilplikation=1\r\nAddition=0\r\n")
                 : QByteArray("[Einstellungen]\nMaxZahl1=8\nMaxZahl2=10\nMutilplikation=1\n"
                              "Addition=0\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
}

// Under a file-size limit below the new file's size, as a quota or `ulimit -f` sets one, the save
// fails like any other write: the message, the old file as it was, nothing left, a normal end.
void TestE2eSettings::fileSizeLimitIsAWriteFailure() {
    X11Session session;
    // Far beyond whatever else the program writes, so that only the save meets the limit.
    const QByteArray stored = handWritten + "\r\n; " + QByteArray(256 * 1024, 'x') + "\r\n";
    QStringList before;
    session.setLauncher({"prlimit", QString("--fsize=%1").arg(stored.size() - 1024), "--"});
    const X11Session::Window window = session.launch("begrenzt", [&](const QString& folder) {
        if (!X11Session::writeFile(folder + "/Rechenfest.ini", stored)) {
            return false;
        }
        before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot);
        return true;
    });
    QVERIFY2(window, qPrintable(session.error()));
    const QString folder = session.appFolder();

    session.requestClose(window);
    QTRY_COMPARE_WITH_TIMEOUT(session.dialogsOf(window).size(), 1, 30000);
    QVERIFY2(session.typeKeys(session.dialogsOf(window).constFirst(), {"Return"}),
             qPrintable(session.error()));
    const std::optional<int> code = session.waitForExit();
    QVERIFY2(code, qPrintable(session.error()));
    QCOMPARE(*code, 0);

    QFile ini(folder + "/Rechenfest.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY2(ini.readAll() == stored, "the old file changed");
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             before);
}

void TestE2eSettings::personalFolderRules_data() {
    QTest::addColumn<QString>("home"); // "@" stands for the session's folder; null for unset
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("saved"); // in the session's folder; empty for nowhere
    QTest::newRow("relative XDG_CONFIG_HOME") << "@/home"
                                              << "rel/cfg"
                                              << "home/.config/rechenfest/Rechenfest.ini";
    QTest::newRow("no HOME") << QString() << QString() << QString();
    QTest::newRow("relative HOME") << "home" << QString() << QString();
}

// The learner's own file follows the XDG rule; without a home there is none, and the close says
// why instead of writing into the working or the root folder.
void TestE2eSettings::personalFolderRules() {
    QFETCH(QString, home);
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, saved);
    X11Session session;
    QVERIFY2(session.startServer({1280, 1024}), qPrintable(session.error()));
    const QString folder = session.installApp("lib/rechenfest");
    QVERIFY2(!folder.isEmpty(), qPrintable(session.error()));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther));
    const QString top = QFileInfo(QFileInfo(folder).path()).path();
    for (const auto& [name, value] :
         {std::pair{"HOME", home}, {"XDG_CONFIG_HOME", xdgConfigHome}}) {
        if (value.isNull()) {
            session.removeFromEnvironment(name);
        } else {
            session.setEnvironment(name, QString(value).replace("@", top));
        }
    }
    const bool rootConfigBefore = QFileInfo::exists("/.config/rechenfest");
    QVERIFY2(session.startApp(folder), qPrintable(session.error()));
    const X11Session::Window window = session.waitForWindow();
    QVERIFY2(window, qPrintable(session.error()));

    session.requestClose(window);
    if (saved.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(session.dialogsOf(window).size(), 1, 30000);
        QVERIFY2(session.typeKeys(session.dialogsOf(window).constFirst(), {"Return"}),
                 qPrintable(session.error()));
    }
    const std::optional<int> code = session.waitForExit();
    QVERIFY2(code, qPrintable(session.error()));
    QCOMPARE(*code, 0);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    if (saved.isEmpty()) {
        QVERIFY2(session.output().contains("Rechenfest: Die Einstellungen können nicht gespeichert "
                                           "werden: Es gibt keinen persönlichen Ordner, denn HOME "
                                           "nennt keinen absoluten Pfad.\n"),
                 qPrintable(session.output()));
    } else {
        QVERIFY2(QFileInfo(top + "/" + saved).isFile(), qPrintable(top + "/" + saved));
    }
    QCOMPARE(QDir(session.workingDirectory())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(QFileInfo::exists("/.config/rechenfest"), rootConfigBefore);
}

// Installed by the package under /usr, the program writes nothing into its folder, whoever runs
// it: root too keeps a file of their own.
void TestE2eSettings::packagedProgramNeverWritesItsFolder() {
    if (::geteuid() != 0) {
        QSKIP("only root can put the program under /usr");
    }
    QTemporaryDir home;
    QVERIFY(home.isValid());
    X11Session session;
    QVERIFY2(session.startServer({1280, 1024}), qPrintable(session.error()));
    QTemporaryDir packaged("/usr/lib/rechenfest-e2e-XXXXXX");
    QVERIFY2(packaged.isValid(), qPrintable(packaged.errorString()));
    const QString folder = session.installAppIn(packaged.path());
    QVERIFY2(!folder.isEmpty(), qPrintable(session.error()));
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    session.setEnvironment("HOME", home.path());
    session.removeFromEnvironment("XDG_CONFIG_HOME");
    QVERIFY2(session.startApp(folder), qPrintable(session.error()));
    const X11Session::Window window = session.waitForWindow();
    QVERIFY2(window, qPrintable(session.error()));
    // To the first slider, one step up.
    QVERIFY2(session.typeKeys(window, {"Tab", "Tab", "Down"}), qPrintable(session.error()));
    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));

    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QFile own(home.filePath(".config/rechenfest/Rechenfest.ini"));
    QVERIFY2(own.open(QIODevice::ReadOnly), qPrintable(own.fileName()));
    QCOMPARE(own.readAll(), QByteArray("[Einstellungen]\r\nMaxZahl1=11\r\nMaxZahl2=10\r\n"
                                       "Mutilplikation=1\r\nAddition=0\r\n"));
}

QTEST_GUILESS_MAIN(TestE2eSettings)
#include "test_e2e_settings.moc"
