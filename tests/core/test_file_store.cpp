// The settings file's safe replacement, against real kills of a save under way.
#include "core/file_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

using namespace rechenfest::files;

namespace {

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QStringList temporaries(const QString& folder) {
    QStringList found;
    for (const QString& name : entries(folder)) {
        if (isOwnTemporaryName(name.toStdString(), "Rechenfest.ini")) {
            found << name;
        }
    }
    return found;
}

// A child process that saves content large enough to be caught with its temporary file on disk.
class SavingChild {
  public:
    SavingChild(const QString& path, std::size_t size) {
        const std::string target = native(path);
        const std::string content(size, 'n');
        pid_ = ::fork();
        if (pid_ == 0) {
            ::_exit(replaceFile(target, content) ? 0 : 1);
        }
    }
    ~SavingChild() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    bool started() const { return pid_ > 0; }
    void signal(int number) const { ::kill(pid_, number); }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// Whether a process holds a lock on the file, seen from outside so that looking takes no lock.
bool locked(const QString& path) {
    struct stat info {};
    QFile locks("/proc/locks");
    if (::stat(native(path).c_str(), &info) != 0 || !locks.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray inode = ':' + QByteArray::number(quint64(info.st_ino)) + ' ';
    return locks.readAll().contains(inode);
}

// Waits until a save's temporary file shows up beside the file, locked by its save.
bool temporaryAppears(const QString& folder) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        const QStringList found = temporaries(folder);
        if (!found.isEmpty() && locked(folder + '/' + found.constFirst())) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

constexpr std::size_t large = 64u << 20; // a save that takes long enough to be caught midway

} // namespace

class TestFileStore : public QObject {
    Q_OBJECT

  private slots:
    void temporaryNames_data();
    void temporaryNames();
    void killedSaveIsCleanedUpNextTime();
    void saveUnderWayIsNoLeftover();
    void executableFolderIsTheSystems();
};

void TestFileStore::temporaryNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("own");

    QTest::newRow("own") << "Rechenfest.ini.speichern-aZ09xy" << true;
    QTest::newRow("the file itself") << "Rechenfest.ini" << false;
    // A learner's copies must never be taken for leftovers.
    QTest::newRow("a backup") << "Rechenfest.ini.backup" << false;
    QTest::newRow("Qt's pattern") << "Rechenfest.ini.aZ09xy" << false;
    QTest::newRow("too short") << "Rechenfest.ini.speichern-aZ09x" << false;
    QTest::newRow("too long") << "Rechenfest.ini.speichern-aZ09xyz" << false;
    QTest::newRow("not a letter") << "Rechenfest.ini.speichern-aZ09x~" << false;
    QTest::newRow("other file") << "Andere.ini.speichern-aZ09xy" << false;
}

void TestFileStore::temporaryNames() {
    QFETCH(QString, name);
    QFETCH(bool, own);
    QCOMPARE(isOwnTemporaryName(name.toStdString(), "Rechenfest.ini"), own);
}

void TestFileStore::killedSaveIsCleanedUpNextTime() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    QVERIFY(replaceFile(native(path), "[Einstellungen]\r\nMaxZahl1=3\r\n"));
    QFile backup(dir.filePath("Rechenfest.ini.backup"));
    QVERIFY(backup.open(QIODevice::WriteOnly) && backup.write("von Hand") == 8);
    backup.close();

    {
        SavingChild child(path, large);
        QVERIFY(child.started());
        QVERIFY2(temporaryAppears(dir.path()), "the save never started");
        child.signal(SIGKILL);
        const int status = child.wait();
        QVERIFY(WIFSIGNALED(status));
    }
    QCOMPARE(temporaries(dir.path()).size(), 1);
    QCOMPARE(readAll(path), QByteArray("[Einstellungen]\r\nMaxZahl1=3\r\n"));

    QVERIFY(replaceFile(native(path), "[Einstellungen]\r\nMaxZahl1=4\r\n"));
    QCOMPARE(entries(dir.path()), (QStringList{"Rechenfest.ini", "Rechenfest.ini.backup"}));
    QCOMPARE(readAll(path), QByteArray("[Einstellungen]\r\nMaxZahl1=4\r\n"));
}

// Two copies of the program closing at once: one's save must not take the other's for litter.
void TestFileStore::saveUnderWayIsNoLeftover() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    SavingChild child(path, large);
    QVERIFY(child.started());
    QVERIFY2(temporaryAppears(dir.path()), "the save never started");
    child.signal(SIGSTOP);

    QVERIFY(replaceFile(native(path), "erste"));
    QCOMPARE(temporaries(dir.path()).size(), 1);
    child.signal(SIGCONT);
    const int status = child.wait();
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // The copy that closed last decides, as it always has.
    QCOMPARE(QFileInfo(path).size(), qint64(large));
    QCOMPARE(entries(dir.path()), QStringList{"Rechenfest.ini"});
}

void TestFileStore::executableFolderIsTheSystems() {
    const auto folder = executableFolder();
    QVERIFY(folder);
    QCOMPARE(QString::fromStdString(*folder), QCoreApplication::applicationDirPath() + '/');
}

QTEST_GUILESS_MAIN(TestFileStore)
#include "test_file_store.moc"
