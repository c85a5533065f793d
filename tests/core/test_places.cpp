// Where the learner's own settings file goes: the XDG rule, the system's folders, and the folders
// a failed first save must not leave behind.
#include "core/places.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using rechenfest::places::configHome;

namespace {

// A null array stands for a variable that is not set.
const char* valueOf(const QByteArray& variable) {
    // A default-constructed array is null and reaches the code under test as nullptr, meaning
    // unset, while QByteArray("") is empty but not null and passes an empty C string, which the
    // rows below must tell apart from unset.
    return variable.isNull() ? nullptr : variable.constData();
}

// Paths go through the local file-name encoding, so expected values compare byte for byte with the
// std::string paths the places functions take and return.
std::string bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

// Each slot ending in _data fills rows for the slot of the same name without it, and Qt Test runs
// that slot once per row.
class TestPlaces : public QObject {
    Q_OBJECT

  private slots:
    void configFolder_data();
    void configFolder();
    void adminFolders_data();
    void adminFolders();
    void systemFolder_data();
    void systemFolder();
    void foldersAFileNeeds();
    void onlyEmptyFoldersGo();
};

void TestPlaces::configFolder_data() {
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<QByteArray>("expected"); // null for no folder at all

    const QByteArray unset;
    QTest::newRow("home only") << QByteArray("/home/lea") << unset
                               << QByteArray("/home/lea/.config");
    // The trailing slash is dropped before ".config" is added, so "/home/lea/" gives
    // "/home/lea/.config" with no double slash.
    QTest::newRow("home with a trailing slash")
        << QByteArray("/home/lea/") << unset << QByteArray("/home/lea/.config");
    QTest::newRow("empty XDG_CONFIG_HOME counts as unset")
        << QByteArray("/home/lea") << QByteArray("") << QByteArray("/home/lea/.config");
    // An absolute XDG_CONFIG_HOME is used as it is, less its trailing slash: "/srv/cfg/" gives
    // "/srv/cfg".
    QTest::newRow("absolute XDG_CONFIG_HOME")
        << QByteArray("/home/lea") << QByteArray("/srv/cfg/") << QByteArray("/srv/cfg");
    QTest::newRow("relative XDG_CONFIG_HOME is ignored")
        << QByteArray("/home/lea") << QByteArray("rel/cfg") << QByteArray("/home/lea/.config");
    QTest::newRow("XDG_CONFIG_HOME from the working folder is ignored")
        << QByteArray("/home/lea") << QByteArray("./cfg") << QByteArray("/home/lea/.config");
    QTest::newRow("XDG_CONFIG_HOME as the root folder is ignored")
        << QByteArray("/home/lea") << QByteArray("/") << QByteArray("/home/lea/.config");
    QTest::newRow("absolute XDG_CONFIG_HOME without home")
        << unset << QByteArray("/srv/cfg") << QByteArray("/srv/cfg");
    // From here on, expected is null: no usable home and no usable XDG_CONFIG_HOME leave no folder
    // at all, and "/" or "//" count as no home.
    QTest::newRow("nothing set") << unset << unset << QByteArray();
    QTest::newRow("empty home") << QByteArray("") << unset << QByteArray();
    QTest::newRow("relative home") << QByteArray("home/lea") << unset << QByteArray();
    QTest::newRow("home in the root folder") << QByteArray("/") << unset << QByteArray();
    QTest::newRow("home as slashes") << QByteArray("//") << unset << QByteArray();
    QTest::newRow("relative XDG_CONFIG_HOME and no home")
        << unset << QByteArray("rel/cfg") << QByteArray();
}

void TestPlaces::configFolder() {
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QByteArray, expected);
    const std::optional<std::string> found = configHome(valueOf(home), valueOf(xdgConfigHome));
    // Presence is compared first, so finding a folder where none is wanted fails here, and the
    // text is compared only when both sides have one.
    QCOMPARE(found.has_value(), !expected.isNull());
    if (found) {
        QCOMPARE(QByteArray::fromStdString(*found), expected);
    }
}

void TestPlaces::adminFolders_data() {
    QTest::addColumn<QByteArray>("xdgConfigDirs"); // null for not set
    QTest::addColumn<QStringList>("expected");

    // "/etc/xdg" is the fallback whenever no usable entry is left.
    const QStringList standard{"/etc/xdg"};
    QTest::newRow("not set") << QByteArray() << standard;
    QTest::newRow("empty") << QByteArray("") << standard;
    QTest::newRow("one folder") << QByteArray("/etc/schule/") << QStringList{"/etc/schule"};
    QTest::newRow("in order") << QByteArray("/etc/schule:/etc/xdg")
                              << QStringList{"/etc/schule", "/etc/xdg"};
    // Splitting on colons gives "rel/cfg", "", "/etc/schule" and "", and only the absolute entry
    // survives.
    QTest::newRow("relative and empty entries left out")
        << QByteArray("rel/cfg::/etc/schule:") << QStringList{"/etc/schule"};
    QTest::newRow("only relative entries") << QByteArray("rel:cfg") << standard;
    QTest::newRow("the root folder is no folder for them") << QByteArray("/") << standard;
}

void TestPlaces::adminFolders() {
    QFETCH(QByteArray, xdgConfigDirs);
    QFETCH(QStringList, expected);
    QStringList found;
    for (const std::string& folder : rechenfest::places::configDirs(valueOf(xdgConfigDirs))) {
        found << QString::fromStdString(folder);
    }
    QCOMPARE(found, expected);
}

void TestPlaces::systemFolder_data() {
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<bool>("system");
    // A folder counts as a system folder at or under /usr, except /usr/local and what lies under
    // it, compared by whole path parts: "/usr/localer" is still system, and "/usrx" or "/tmp/usr"
    // are not.
    QTest::newRow("the package's folder") << QByteArray("/usr/lib/rechenfest/") << true;
    QTest::newRow("/usr/bin") << QByteArray("/usr/bin/") << true;
    QTest::newRow("/usr itself") << QByteArray("/usr") << true;
    QTest::newRow("a sibling of /usr/local") << QByteArray("/usr/localer/") << true;
    QTest::newRow("/usr/local") << QByteArray("/usr/local/") << false;
    QTest::newRow("under /usr/local") << QByteArray("/usr/local/lib/rechenfest/") << false;
    QTest::newRow("a name starting like /usr") << QByteArray("/usrx/lib/") << false;
    QTest::newRow("/opt") << QByteArray("/opt/rechenfest/") << false;
    QTest::newRow("a home") << QByteArray("/home/lea/rechenfest/") << false;
    QTest::newRow("a usr folder elsewhere") << QByteArray("/tmp/usr/lib/") << false;
}

void TestPlaces::systemFolder() {
    QFETCH(QByteArray, folder);
    QFETCH(bool, system);
    QCOMPARE(rechenfest::places::isSystemFolder(folder.toStdString()), system);
}

void TestPlaces::foldersAFileNeeds() {
    QTemporaryDir dir;
    const QString file = dir.filePath("a/b/Rechenfest.ini");
    const std::vector<std::string> expected{bytes(dir.filePath("a/b")), bytes(dir.filePath("a"))};
    // Missing folders come deepest first, "a/b" before "a", and none are listed once mkpath has
    // made them.
    QCOMPARE(rechenfest::places::missingFoldersOf(bytes(file)), expected);
    QVERIFY(QDir(dir.path()).mkpath("a/b"));
    QCOMPARE(rechenfest::places::missingFoldersOf(bytes(file)), std::vector<std::string>());
    // A dangling link is there: what it names is none of this rule's business.
    QVERIFY(QFile::link(dir.filePath("nirgends"), dir.filePath("link")));
    // The link itself exists, so only "link/x" below it is listed, and nothing beyond the link is
    // followed.
    QCOMPARE(rechenfest::places::missingFoldersOf(bytes(dir.filePath("link/x/Rechenfest.ini"))),
             std::vector<std::string>{bytes(dir.filePath("link/x"))});
}

void TestPlaces::onlyEmptyFoldersGo() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("a/b/c"));
    QFile kept(dir.filePath("a/behalten"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    QFile plain(dir.filePath("datei"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Folders are given deepest first, so "c" is gone before "b" is tried, "a" stays because it
    // still holds "behalten", and the plain file "datei" is not removed.
    rechenfest::places::removeEmptyFolders({bytes(dir.filePath("a/b/c")),
                                            bytes(dir.filePath("a/b")), bytes(dir.filePath("a")),
                                            bytes(dir.filePath("datei"))});
    // With "a/b" gone, "a/b/c" under it went too.
    QVERIFY(!QFileInfo::exists(dir.filePath("a/b")));
    QVERIFY(QFileInfo::exists(dir.filePath("a/behalten")));
    QVERIFY(QFileInfo::exists(dir.filePath("datei")));
}

// The tests run under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPlaces)
#include "test_places.moc"
