// The settings file's safe replacement, against real kills of a save under way.
#include "core/file_store.h"
#include "core/save_faults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <optional>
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

constexpr uid_t nobody = 65534; // a user other than the one running the tests

bool runningAsRoot() {
    return ::geteuid() == 0;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A name that a save's own temporary file could have.
QString temporaryName(const QString& folder, const QString& suffix) {
    return folder + "/.Rechenfest.ini.rechenfest-tmp." + suffix;
}

// The names in a folder that something opened since the watch began, as inotify reports them.
class OpenWatch {
  public:
    explicit OpenWatch(const QString& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watching_(fd_ >= 0 && ::inotify_add_watch(fd_, native(folder).c_str(), IN_OPEN) >= 0) {}
    ~OpenWatch() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool watching() const { return watching_; }
    QStringList opened() const {
        QStringList names;
        alignas(inotify_event) char buffer[65536];
        ssize_t got = 0;
        while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) {
                    names << QFile::decodeName(event->name);
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

  private:
    int fd_;
    bool watching_;
};

// Saves in a child process under a file-size limit, as `prlimit --fsize` sets it, with the
// signal the limit raises left as the system sets it: its exit status.
int saveUnderSizeLimit(const QString& path, rlim_t limit, std::size_t size) {
    const std::string target = native(path);
    const std::string content(size, 'n');
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit small{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
            ::_exit(3);
        }
        const bool saved = replaceFile(target, content);
        // The program's own signal handling is as it was before the save.
        struct sigaction after {};
        ::sigaction(SIGXFSZ, nullptr, &after);
        ::_exit(after.sa_handler != SIG_DFL ? 4 : saved ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

using testing::Call;

// A settings file as a learner leaves it: their bytes, a mode of their choosing, an attribute and,
// where root runs the tests, another owner.
struct OldFile {
    QString path;
    struct stat info {};
};

std::optional<OldFile> prepareOldFile(const QString& folder) {
    OldFile old{folder + "/Rechenfest.ini"};
    if (!writeFile(old.path, "; von Hand\n[Einstellungen]\nMaxZahl1=3\n") ||
        ::chmod(native(old.path).c_str(), 0640) != 0 ||
        (runningAsRoot() && ::chown(native(old.path).c_str(), nobody, nobody) != 0)) {
        return std::nullopt;
    }
    // Where the filesystem keeps no attributes the rest still counts.
    (void)::setxattr(native(old.path).c_str(), "user.rechenfest.klasse", "3b", 2, 0);
    if (::stat(native(old.path).c_str(), &old.info) != 0) {
        return std::nullopt;
    }
    return old;
}

// The calls of one successful save over such a file, in their order.
QList<Call> callsOfASave() {
    QTemporaryDir dir;
    if (!prepareOldFile(dir.path())) {
        return {};
    }
    QList<Call> calls;
    testing::setFault([&calls](Call call, int) {
        calls << call;
        return 0;
    });
    const bool saved = replaceFile(native(dir.filePath("Rechenfest.ini")), "neu");
    testing::setFault({});
    return saved ? calls : QList<Call>();
}

} // namespace

class TestFileStore : public QObject {
    Q_OBJECT

  private slots:
    void folderOfAPath_data();
    void folderOfAPath();
    void temporaryNames_data();
    void temporaryNames();
    void killedSaveIsCleanedUpNextTime();
    void saveUnderWayIsNoLeftover();
    void executableFolderIsTheSystems();
    void fileSizeLimitIsAWriteFailure_data();
    void fileSizeLimitIsAWriteFailure();
    void cleanUpOpensOnlyOwnPlainFiles_data();
    void cleanUpOpensOnlyOwnPlainFiles();
    void lockHeldUntilTheRename();
    void temporaryPrivateUntilItsFinalMode_data();
    void temporaryPrivateUntilItsFinalMode();
    void learnersCopiesStay();
    void extendedAttributesKept_data();
    void extendedAttributesKept();
    void everyCallFailsInTurn_data();
    void everyCallFailsInTurn();
    void refused_data();
    void refused();
    void ownerAndModeKept_data();
    void ownerAndModeKept();
    void decidedOnTheOpenedFile_data();
    void decidedOnTheOpenedFile();
};

void TestFileStore::folderOfAPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");

    QTest::newRow("nested") << "/home/lea/.config/rechenfest/Rechenfest.ini"
                            << "/home/lea/.config/rechenfest";
    QTest::newRow("in the root folder") << "/Rechenfest.ini"
                                        << "/";
    QTest::newRow("bare name") << "Rechenfest.ini"
                               << ".";
    QTest::newRow("relative") << "cfg/Rechenfest.ini"
                              << "cfg";
}

void TestFileStore::folderOfAPath() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(QString::fromStdString(rechenfest::files::folderOf(path.toStdString())), folder);
}

void TestFileStore::temporaryNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("own");

    QTest::newRow("own") << ".Rechenfest.ini.rechenfest-tmp.aZ09xy12" << true;
    QTest::newRow("the file itself") << "Rechenfest.ini" << false;
    // A learner's copies must never be taken for leftovers.
    QTest::newRow("a backup") << "Rechenfest.ini.backup" << false;
    QTest::newRow("Qt's pattern") << "Rechenfest.ini.aZ09xy" << false;
    QTest::newRow("too short") << ".Rechenfest.ini.rechenfest-tmp.aZ09xy1" << false;
    QTest::newRow("too long") << ".Rechenfest.ini.rechenfest-tmp.aZ09xy123" << false;
    QTest::newRow("not a letter") << ".Rechenfest.ini.rechenfest-tmp.aZ09xy1~" << false;
    QTest::newRow("other file") << ".Andere.ini.rechenfest-tmp.aZ09xy12" << false;
    QTest::newRow("not hidden") << "Rechenfest.ini.rechenfest-tmp.aZ09xy12" << false;
    QTest::newRow("a learner's copy") << "Rechenfest.ini.speichern-Backup" << false;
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

void TestFileStore::fileSizeLimitIsAWriteFailure_data() {
    QTest::addColumn<QByteArray>("old"); // null for no file yet
    QTest::newRow("hand-written file") << QByteArray("; von Hand\n[Einstellungen]\nMaxZahl1=3\n");
    QTest::newRow("no file yet") << QByteArray();
}

void TestFileStore::fileSizeLimitIsAWriteFailure() {
    QFETCH(QByteArray, old);
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    if (!old.isNull()) {
        QVERIFY(writeFile(path, old));
    }
    const int status = saveUnderSizeLimit(path, 4096, 10000);
    QVERIFY2(WIFEXITED(status), WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "stopped");
    QCOMPARE(WEXITSTATUS(status), 1);
    QCOMPARE(entries(dir.path()), old.isNull() ? QStringList() : QStringList{"Rechenfest.ini"});
    QCOMPARE(readAll(path), old);
}

void TestFileStore::cleanUpOpensOnlyOwnPlainFiles_data() {
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<bool>("foreign"); // belongs to another user
    QTest::newRow("pipe of another user") << true << true;
    QTest::newRow("own pipe") << true << false;
    QTest::newRow("plain file of another user") << false << true;
}

// Named like a killed save's leftover, but no leftover of ours: neither opened nor removed.
void TestFileStore::cleanUpOpensOnlyOwnPlainFiles() {
    QFETCH(bool, pipe);
    QFETCH(bool, foreign);
    if (foreign && !runningAsRoot()) {
        QSKIP("only root can make a file that belongs to another user");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    QVERIFY(writeFile(path, "[Einstellungen]\r\n"));
    const QString lookalike = temporaryName(dir.path(), "aZ09xy12");
    if (pipe) {
        QCOMPARE(::mkfifo(native(lookalike).c_str(), 0666), 0);
    } else {
        QVERIFY(writeFile(lookalike, "fremd"));
    }
    if (foreign) {
        QCOMPARE(::chown(native(lookalike).c_str(), nobody, nobody), 0);
    }
    const OpenWatch watch(dir.path());
    QVERIFY(watch.watching());

    QVERIFY(replaceFile(native(path), "[Einstellungen]\r\nMaxZahl1=4\r\n"));

    QVERIFY2(!watch.opened().contains(QFileInfo(lookalike).fileName()), "it was opened");
    QStringList expected{"Rechenfest.ini", QFileInfo(lookalike).fileName()};
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
}

// A second copy closing in the instant between the first one's last write and its rename must
// take the first one's finished file for a save under way, not for litter.
void TestFileStore::lockHeldUntilTheRename() {
    using testing::Call;
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    std::optional<bool> secondSaved;
    testing::setFault([&](Call call, int) {
        if (call == Call::rename && !secondSaved) {
            secondSaved = false;
            secondSaved = replaceFile(native(path), "zweite");
        }
        return 0;
    });
    const bool firstSaved = replaceFile(native(path), "erste");
    testing::setFault({});

    QCOMPARE(secondSaved, std::optional<bool>(true));
    QVERIFY2(firstSaved, "the second copy removed the first one's file");
    QCOMPARE(readAll(path), QByteArray("erste"));
    QCOMPARE(entries(dir.path()), QStringList{"Rechenfest.ini"});
}

void TestFileStore::temporaryPrivateUntilItsFinalMode_data() {
    QTest::addColumn<int>("mode"); // of the old file; -1 for none
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("final");

    QTest::newRow("private file") << 0600 << false << 022 << 0600;
    QTest::newRow("file for the group") << 0640 << false << 077 << 0640;
    QTest::newRow("file of another user, for everyone") << 0666 << true << 022 << 0666;
    QTest::newRow("new file, umask 022") << -1 << false << 022 << 0644;
    QTest::newRow("new file, umask 077") << -1 << false << 077 << 0600;
}

// Another user watching the folder must never find the new content readable where the old was
// not: no rights for others until the file has the old one's owner and mode.
void TestFileStore::temporaryPrivateUntilItsFinalMode() {
    using testing::Call;
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    QFETCH(int, mask);
    QFETCH(int, final);
    if (foreign && !runningAsRoot()) {
        QSKIP("only root can make a file that belongs to another user");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    if (mode >= 0) {
        QVERIFY(writeFile(path, "alt"));
        QCOMPARE(::chmod(native(path).c_str(), mode_t(mode)), 0);
        if (foreign) {
            QCOMPARE(::chown(native(path).c_str(), nobody, nobody), 0);
        }
    }
    std::optional<struct stat> created;
    std::optional<struct stat> firstWrite;
    testing::setFault([&](Call call, int fd) {
        struct stat info {};
        if (call == Call::lock && !created && ::fstat(fd, &info) == 0) {
            created = info;
        } else if (call == Call::write && !firstWrite && ::fstat(fd, &info) == 0) {
            firstWrite = info;
        }
        return 0;
    });
    const mode_t oldMask = ::umask(mode_t(mask));
    const bool saved = replaceFile(native(path), "neu");
    ::umask(oldMask);
    testing::setFault({});

    QVERIFY(saved);
    QVERIFY(created && firstWrite);
    QCOMPARE(created->st_mode & 0077, mode_t(0));
    QCOMPARE(firstWrite->st_mode & 07777, mode_t(final));
    QCOMPARE(firstWrite->st_uid, foreign ? nobody : ::geteuid());
    struct stat after {};
    QCOMPARE(::stat(native(path).c_str(), &after), 0);
    QCOMPARE(after.st_mode & 07777, mode_t(final));
    QCOMPARE(after.st_uid, firstWrite->st_uid);
}

// Copies a learner made by hand, whatever their names, survive every save.
void TestFileStore::learnersCopiesStay() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    QStringList names{"Rechenfest.ini", "Rechenfest.ini.speichern-Backup",
                      "Rechenfest.ini.speichern-aZ09xy", "Rechenfest.ini.bak", ".Rechenfest.ini"};
    for (const QString& name : names) {
        QVERIFY(writeFile(dir.filePath(name), "von Hand"));
    }
    QVERIFY(replaceFile(native(path), "neu"));
    names.sort();
    QCOMPARE(entries(dir.path()), names);
}

void TestFileStore::extendedAttributesKept_data() {
    QTest::addColumn<QStringList>("acl"); // setfacl's entries; empty for none
    QTest::addColumn<int>("mode");        // the mode the ACL gives, its group bits being its mask

    QTest::newRow("ACL with a named user, narrower group")
        << QStringList{"u::rw-", "u:nobody:rw-", "g::r--", "m::rw-", "o::---"} << 0660;
    QTest::newRow("ACL with a named group, mask narrower")
        << QStringList{"u::rw-", "g:nogroup:rw-", "g::r--", "m::r--", "o::r--"} << 0644;
    QTest::newRow("no ACL") << QStringList() << 0640;
}

// A file's ACL and extended attributes come back as they were: never a permission wider.
void TestFileStore::extendedAttributesKept() {
    QFETCH(QStringList, acl);
    QFETCH(int, mode);
    if (QStandardPaths::findExecutable("setfacl").isEmpty() ||
        QStandardPaths::findExecutable("getfacl").isEmpty() ||
        QStandardPaths::findExecutable("setfattr").isEmpty()) {
        QSKIP("setfacl, getfacl or setfattr missing (packages acl and attr)");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    QVERIFY(writeFile(path, "alt"));
    QCOMPARE(::chmod(native(path).c_str(), 0640), 0);
    if (!acl.isEmpty()) {
        QCOMPARE(QProcess::execute("setfacl", {"--set", acl.join(','), path}), 0);
    }
    if (QProcess::execute("setfattr", {"-n", "user.rechenfest.klasse", "-v", "3b", path}) != 0) {
        QSKIP("this filesystem keeps no user attributes");
    }
    const auto described = [&path] {
        QProcess getfacl;
        getfacl.start("getfacl", {"--omit-header", "--numeric", path});
        getfacl.waitForFinished(30000);
        return getfacl.readAllStandardOutput();
    };
    const QByteArray before = described();
    struct stat old {};
    QCOMPARE(::stat(native(path).c_str(), &old), 0);
    QCOMPARE(old.st_mode & 07777, mode_t(mode));

    QVERIFY(replaceFile(native(path), "neu"));

    QCOMPARE(readAll(path), QByteArray("neu"));
    struct stat after {};
    QCOMPARE(::stat(native(path).c_str(), &after), 0);
    QVERIFY2(after.st_ino != old.st_ino, "the new content comes in a file of its own");
    QCOMPARE(after.st_mode & 07777, mode_t(mode));
    QCOMPARE(described(), before);
    char value[16] = {};
    QCOMPARE(::getxattr(native(path).c_str(), "user.rechenfest.klasse", value, sizeof value),
             ssize_t(2));
    QCOMPARE(QByteArray(value), QByteArray("3b"));
}

void TestFileStore::everyCallFailsInTurn_data() {
    QTest::addColumn<int>("failing"); // the index of the call that fails
    QTest::addColumn<bool>("saved");  // whether the save survives that failure by design

    const QList<Call> calls = callsOfASave();
    QVERIFY(!calls.isEmpty());
    QVERIFY(calls.contains(Call::write) && calls.contains(Call::rename));
    const qsizetype rename = calls.indexOf(Call::rename);
    QHash<Call, int> seen;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Call call = calls[i];
        // Past the rename the new file is in place; a lost lock means another name, and a user
        // who may not give the file away keeps it.
        const bool survives = i > rename || call == Call::lock || call == Call::changeOwner ||
                              (call == Call::inspect && i > 0 && calls[i - 1] == Call::lock);
        const QByteArray name =
            QByteArray(testing::callName(call)) + " #" + QByteArray::number(++seen[call]);
        QTest::newRow(name.constData()) << int(i) << survives;
    }
}

// Each system call of a save fails in turn: the old file or all of the new one, its owner and mode
// either way, and never a temporary file left behind.
void TestFileStore::everyCallFailsInTurn() {
    QFETCH(int, failing);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const std::optional<OldFile> old = prepareOldFile(dir.path());
    QVERIFY(old);
    const QByteArray before = readAll(old->path);

    int index = 0;
    testing::setFault([&](Call, int) { return index++ == failing ? EIO : 0; });
    const bool result = replaceFile(native(old->path), "neu");
    testing::setFault({});

    QCOMPARE(result, saved);
    QCOMPARE(readAll(old->path), saved ? QByteArray("neu") : before);
    QCOMPARE(entries(dir.path()), QStringList{"Rechenfest.ini"});
    struct stat after {};
    QCOMPARE(::stat(native(old->path).c_str(), &after), 0);
    if (!saved) {
        QCOMPARE(after.st_ino, old->info.st_ino);
    }
    QCOMPARE(after.st_mode, old->info.st_mode);
    const bool ownerFailed = QByteArray(QTest::currentDataTag()).startsWith("changeOwner #1");
    if (!ownerFailed) {
        QCOMPARE(after.st_uid, old->info.st_uid);
    }
    QCOMPARE(after.st_gid, old->info.st_gid);
}

void TestFileStore::refused_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("asRootOnly");

    QTest::newRow("read-only file") << "read-only file" << false;
    QTest::newRow("read-only folder") << "read-only folder" << false;
    QTest::newRow("planted link") << "planted link" << true;
    QTest::newRow("planted link to a missing file") << "planted dangling link" << true;
    QTest::newRow("own link to a planted link") << "link chain" << true;
    QTest::newRow("pipe") << "pipe" << false;
    QTest::newRow("folder") << "folder" << false;
}

// Refused, even for root: nothing written, nothing left, nothing changed.
void TestFileStore::refused() {
    QFETCH(QString, setup);
    QFETCH(bool, asRootOnly);
    if (asRootOnly && !runningAsRoot()) {
        QSKIP("only root can make a link that belongs to another user");
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath("ordner");
    QVERIFY(QDir(dir.path()).mkdir("ordner"));
    const QString path = folder + "/Rechenfest.ini";
    const QString elsewhere = dir.filePath("fremd.ini");
    const QByteArray stored = "; von Hand\n";
    QVERIFY(writeFile(elsewhere, stored));
    const auto plant = [](const QString& target, const QString& link) {
        return ::symlink(native(target).c_str(), native(link).c_str()) == 0 &&
               ::lchown(native(link).c_str(), nobody, nobody) == 0;
    };
    if (setup == "read-only file") {
        QVERIFY(writeFile(path, stored));
        QCOMPARE(::chmod(native(path).c_str(), 0444), 0);
    } else if (setup == "read-only folder") {
        QVERIFY(writeFile(path, stored));
        QCOMPARE(::chmod(native(folder).c_str(), 0555), 0);
    } else if (setup == "planted link") {
        QVERIFY(plant(elsewhere, path));
    } else if (setup == "planted dangling link") {
        QVERIFY(plant(dir.filePath("neu.ini"), path));
    } else if (setup == "link chain") {
        QVERIFY(plant(elsewhere, folder + "/zwischen"));
        QVERIFY(QFile::link("zwischen", path));
    } else if (setup == "pipe") {
        QCOMPARE(::mkfifo(native(path).c_str(), 0666), 0);
    } else if (setup == "folder") {
        QVERIFY(QDir(folder).mkdir("Rechenfest.ini"));
    }
    const QStringList before = entries(folder);
    const QStringList beforeOutside = entries(dir.path());

    const bool saved = replaceFile(native(path), "neu");
    ::chmod(native(folder).c_str(), 0755);

    QVERIFY(!saved);
    QCOMPARE(entries(folder), before);
    QCOMPARE(entries(dir.path()), beforeOutside);
    QCOMPARE(readAll(elsewhere), stored);
    if (QFileInfo(path).isFile()) {
        QCOMPARE(readAll(path), stored);
    }
}

void TestFileStore::ownerAndModeKept_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign"); // owned by another user and group

    QTest::newRow("own, for the owner") << 0600 << false;
    QTest::newRow("own, for the group") << 0640 << false;
    QTest::newRow("own, for everyone") << 0666 << false;
    QTest::newRow("another user's, for the group") << 0660 << true;
    QTest::newRow("another user's, read by all") << 0644 << true;
}

// Root saving a learner's file hands it back to the learner, with the permissions they chose.
void TestFileStore::ownerAndModeKept() {
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    if (foreign && !runningAsRoot()) {
        QSKIP("only root can make a file that belongs to another user");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    QVERIFY(writeFile(path, "alt"));
    QCOMPARE(::chmod(native(path).c_str(), mode_t(mode)), 0);
    if (foreign) {
        QCOMPARE(::chown(native(path).c_str(), nobody, nobody), 0);
    }
    struct stat before {};
    QCOMPARE(::stat(native(path).c_str(), &before), 0);

    QVERIFY(replaceFile(native(path), "neu"));

    struct stat after {};
    QCOMPARE(::stat(native(path).c_str(), &after), 0);
    QVERIFY2(after.st_ino != before.st_ino, "the new content comes in a file of its own");
    QCOMPARE(readAll(path), QByteArray("neu"));
    QCOMPARE(after.st_mode & 07777, mode_t(mode));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
}

void TestFileStore::decidedOnTheOpenedFile_data() {
    QTest::addColumn<bool>("link"); // the name turns into a link to a private file, else a file
    QTest::newRow("swapped for another file") << false;
    QTest::newRow("swapped for a link to a private file") << true;
}

// Another user renames something else over the name between the read and the replace: the new
// file is still made from the file that was read, with its owner and mode.
void TestFileStore::decidedOnTheOpenedFile() {
    QFETCH(bool, link);
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    const QString other = dir.filePath("anders");
    const QString secret = dir.filePath("geheim");
    QVERIFY(writeFile(path, "gelesen\n"));
    QCOMPARE(::chmod(native(path).c_str(), 0600), 0);
    QVERIFY(writeFile(secret, "GEHEIM\n"));
    QCOMPARE(::chmod(native(secret).c_str(), 0600), 0);
    if (link) {
        QVERIFY(QFile::link(secret, other));
    } else {
        QVERIFY(writeFile(other, "untergeschoben\n"));
        QCOMPARE(::chmod(native(other).c_str(), 0666), 0);
    }
    if (runningAsRoot()) {
        QCOMPARE(::lchown(native(other).c_str(), nobody, nobody), 0);
    }
    struct stat read {};
    QCOMPARE(::stat(native(path).c_str(), &read), 0);

    std::optional<OpenedFile> file = openFile(native(path));
    QVERIFY(file && file->exists());
    QCOMPARE(::rename(native(other).c_str(), native(path).c_str()), 0);
    QVERIFY(replaceFile(*file, file->bytes() + "neu\n"));

    struct stat after {};
    QCOMPARE(::lstat(native(path).c_str(), &after), 0);
    QVERIFY(S_ISREG(after.st_mode));
    QCOMPARE(readAll(path), QByteArray("gelesen\nneu\n"));
    QCOMPARE(after.st_mode & 07777, mode_t(0600));
    QCOMPARE(after.st_uid, read.st_uid);
    QCOMPARE(readAll(secret), QByteArray("GEHEIM\n"));
}

QTEST_GUILESS_MAIN(TestFileStore)
#include "test_file_store.moc"
