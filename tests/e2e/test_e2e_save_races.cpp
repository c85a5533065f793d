// Another user racing the real program's save, as root and as a plain learner close it hundreds of
// times with the end signal a logout sends: one swaps the settings file between a link to the
// learner's private file and a file of their own in a program folder that everyone may write, one
// opens every new file in the learner's folder the moment it appears. Nothing of the private file
// may reach them, and every close must still end the program cleanly. The second user is created
// for the run, so this needs root.
#include "read_plain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <utility>

namespace {

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<Account> account(const QString& name) {
    const passwd* entry = ::getpwnam(name.toLocal8Bit().constData());
    if (!entry) {
        return std::nullopt;
    }
    return Account{entry->pw_uid, entry->pw_gid};
}

// Runs a program as that user, or as root itself for the root account.
void startAs(QProcess& process, const QString& user, const QString& program,
             const QStringList& arguments = {}) {
    if (user == "root") {
        process.start(program, arguments);
        return;
    }
    process.start("setpriv",
                  QStringList{"--reuid=" + user, "--regid=" + QString::number(account(user)->gid),
                              "--clear-groups", program} +
                      arguments);
}

bool copyRunnable(const QString& from, const QString& to) {
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadOther | QFile::ExeOther);
}

bool chownPath(const QString& path, const Account& owner) {
    return ::chown(QFile::encodeName(path).constData(), owner.uid, owner.gid) == 0;
}

bool chmodPath(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Both races run against root and against a plain learner.
void learnerRows() {
    QTest::addColumn<QString>("learner");
    QTest::newRow("root") << "root";
    QTest::newRow("plain user") << "nobody";
}

// A folder of `owner`'s in `base` with the mode given; empty when it cannot be made so.
QString makeFolder(const QDir& base, const QString& name, const Account& owner, mode_t mode) {
    const QString path = base.filePath(name);
    return base.mkdir(name) && chownPath(path, owner) && chmodPath(path, mode) ? path : QString();
}

// A file that only `owner` may read, carrying `marker`.
bool writePrivate(const QString& path, const QByteArray& marker, const Account& owner) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write("; " + marker + "\r\n[Einstellungen]\r\nMaxZahl1=3\r\n") > 0 &&
           file.flush() && chmodPath(path, 0600) && chownPath(path, owner);
}

int figure(const QString& report, const QString& name) {
    const QRegularExpressionMatch match = QRegularExpression(name + " (\\d+)").match(report);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Whether the program has taken the end signals, and so would close rather than die of one.
bool takesEndSignal(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QRegularExpressionMatch caught =
        QRegularExpression("^SigCgt:\\s*([0-9a-f]+)$", QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(status.readAll()));
    return caught.hasMatch() && (caught.captured(1).toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
}

// Another user's program, started and ready for the race.
class Attacker {
  public:
    ~Attacker() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }
    bool start(const QString& user, const QString& program, const QStringList& arguments) {
        startAs(process_, user, program, arguments);
        return process_.waitForStarted(30000) &&
               QTest::qWaitFor([this] { return process_.canReadLine() || !running(); }, 60000) &&
               process_.readLine() == "ready\n";
    }
    // Ends it and returns its figures.
    QString finish() {
        process_.terminate();
        process_.waitForFinished(30000);
        return QString::fromLocal8Bit(process_.readAllStandardOutput() +
                                      process_.readAllStandardError());
    }

  private:
    bool running() const { return process_.state() != QProcess::NotRunning; }
    QProcess process_;
};

// The learner's program started again and again and ended each time by the end signal; a save
// error box, which a failed save shows, is ended by a second one.
struct Closes {
    int clean = 0; // ended with exit code 0
    int told = 0;  // showed the save error first
    QStringList faults;
};

} // namespace

class TestE2eSaveRaces : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void swappedForALink_data();
    void swappedForALink();
    void newFilesOpenedAtOnce_data();
    void newFilesOpenedAtOnce();

  private:
    // The real program copied into `folder`, so that its settings file is the one there.
    bool placeProgram(const QString& folder);
    // Runs it `count` times as `learner`, each time after `between`.
    Closes closeRepeatedly(const QString& learner, int count,
                           const std::function<void()>& between = {});

    QString attacker_;
    std::optional<QTemporaryDir> base_;
    QString program_;
};

void TestE2eSaveRaces::initTestCase() {
    if (::geteuid() != 0) {
        QSKIP("creating the second user needs root");
    }
    // A user of its own, so that the plain learner (nobody) is someone else.
    const QString name = QString("rf-race-%1").arg(::getpid());
    QCOMPARE(QProcess::execute("useradd", {"-r", "-M", "-s", "/usr/sbin/nologin", name}), 0);
    attacker_ = name;
}

void TestE2eSaveRaces::cleanupTestCase() {
    if (!attacker_.isEmpty()) {
        QProcess::execute("userdel", {attacker_});
    }
}

void TestE2eSaveRaces::init() {
    base_.emplace();
    QVERIFY(base_->isValid());
    QVERIFY(chmodPath(base_->path(), 0755));
}

bool TestE2eSaveRaces::placeProgram(const QString& folder) {
    program_ = folder + "/rechenfest";
    return copyRunnable(RECHENFEST_EXECUTABLE, program_);
}

Closes TestE2eSaveRaces::closeRepeatedly(const QString& learner, int count,
                                         const std::function<void()>& between) {
    const std::optional<Account> owner = account(learner);
    const QString runtime = base_->filePath("runtime-" + learner);
    QDir(base_->path()).mkdir("runtime-" + learner);
    chownPath(runtime, *owner);
    chmodPath(runtime, 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", base_->path());
    env.insert("XDG_RUNTIME_DIR", runtime);

    Closes closes;
    for (int i = 0; i < count; ++i) {
        QProcess learning;
        learning.setProcessEnvironment(env);
        learning.setWorkingDirectory(base_->path());
        startAs(learning, learner, program_);
        if (!learning.waitForStarted(30000) ||
            !QTest::qWaitFor([&] { return takesEndSignal(learning.processId()); }, 60000)) {
            closes.faults << "did not start: " + learning.readAllStandardError();
            continue;
        }
        ::kill(pid_t(learning.processId()), SIGTERM);
        QByteArray errors;
        bool told = false;
        const QDeadlineTimer deadline(std::chrono::seconds(60));
        while (!learning.waitForFinished(100) && !deadline.hasExpired()) {
            errors += learning.readAllStandardError();
            // The save failed and its box waits: the logout goes on and closes it.
            if (!told && errors.contains("Rechenfest: ")) {
                told = true;
                ::kill(pid_t(learning.processId()), SIGTERM);
            }
        }
        errors += learning.readAllStandardError();
        told = told || errors.contains("Rechenfest: ");
        closes.told += told;
        if (learning.state() == QProcess::NotRunning &&
            learning.exitStatus() == QProcess::NormalExit && learning.exitCode() == 0) {
            ++closes.clean;
        } else {
            learning.kill();
            learning.waitForFinished(30000);
            closes.faults << QString("exit %1: %2").arg(learning.exitCode()).arg(errors);
        }
        if (between) {
            between();
        }
    }
    return closes;
}

void TestE2eSaveRaces::swappedForALink_data() {
    learnerRows();
}

void TestE2eSaveRaces::swappedForALink() {
    QFETCH(QString, learner);
    const std::optional<Account> owner = account(learner);
    QVERIFY2(owner, qPrintable("no user " + learner));
    const QDir base(base_->path());

    const QString swapper = base.filePath("link_swapper");
    QVERIFY(copyRunnable(LINK_SWAPPER, swapper));
    // Open to everyone and not sticky, as a program unpacked by hand into a shared folder may be.
    const QString folder = makeFolder(base, "programm", {}, 0777);
    QVERIFY(!folder.isEmpty());
    QVERIFY(placeProgram(folder));
    const QString vault = makeFolder(base, "privat", *owner, 0700);
    QVERIFY(!vault.isEmpty());
    const QString secret = vault + "/geheim";
    const QString marker = QString("GEHEIM-%1-%2").arg(::getpid()).arg(learner);
    QVERIFY(writePrivate(secret, marker.toLatin1(), *owner));

    Attacker attack;
    QVERIFY(attack.start(attacker_, swapper, {folder, secret, marker}));
    // A save that landed is a file with the program's values under either name.
    std::set<std::pair<dev_t, ino_t>> saves;
    const auto lookForSaves = [&] {
        for (const char* name : {"/Rechenfest.ini", "/tausch"}) {
            const std::string path = QFile::encodeName(folder).toStdString() + name;
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                readPlain(path).find("MaxZahl1=") != std::string::npos) {
                saves.insert({info.st_dev, info.st_ino});
            }
        }
    };
    constexpr int count = RACE_CLOSES;
    const Closes closes = closeRepeatedly(learner, count, lookForSaves);
    const QString attacked = attack.finish();
    qInfo("%s: %d closes, %d with the save error; saves landed: %zu; %s", qPrintable(learner),
          count, closes.told, saves.size(), qPrintable(attacked.trimmed()));

    QVERIFY2(closes.faults.isEmpty(), qPrintable(closes.faults.join('\n')));
    QCOMPARE(closes.clean, count);
    QVERIFY2(figure(attacked, "exchanges") > 0, "the attack never ran");
    QCOMPARE(figure(attacked, "leaks"), 0);
    // A program that never saves would pass the rest.
    QVERIFY2(!saves.empty(), "no save landed");
}

void TestE2eSaveRaces::newFilesOpenedAtOnce_data() {
    learnerRows();
}

void TestE2eSaveRaces::newFilesOpenedAtOnce() {
    QFETCH(QString, learner);
    const std::optional<Account> owner = account(learner);
    QVERIFY2(owner, qPrintable("no user " + learner));
    const QDir base(base_->path());

    const QString watcher = base.filePath("new_file_watcher");
    QVERIFY(copyRunnable(NEW_FILE_WATCHER, watcher));
    // The learner's own folder, which others may look into, with a settings file for them alone.
    const QString folder = makeFolder(base, "programm", *owner, 0755);
    QVERIFY(!folder.isEmpty());
    QVERIFY(placeProgram(folder));
    const QString marker = QString("GEHEIM-%1-%2").arg(::getpid()).arg(learner);
    const QString settings = folder + "/Rechenfest.ini";
    QVERIFY(writePrivate(settings, marker.toLatin1(), *owner));

    Attacker watch;
    QVERIFY(watch.start(attacker_, watcher, {folder, marker}));
    constexpr int count = WATCHED_CLOSES;
    const Closes closes = closeRepeatedly(learner, count);
    const QString watched = watch.finish();
    qInfo("%s: %d closes; %s", qPrintable(learner), count, qPrintable(watched.trimmed()));

    QVERIFY2(closes.faults.isEmpty(), qPrintable(closes.faults.join('\n')));
    QCOMPARE(closes.clean, count);
    QCOMPARE(closes.told, 0);
    // Every save made a new file that the watcher saw; none did it get to open.
    QVERIFY2(figure(watched, "created") >= count, qPrintable(watched));
    QCOMPARE(figure(watched, "opened"), 0);
    QCOMPARE(figure(watched, "leaks"), 0);
    QVERIFY(readPlain(QFile::encodeName(settings).toStdString()).find(marker.toStdString()) !=
            std::string::npos);
}

QTEST_GUILESS_MAIN(TestE2eSaveRaces)
#include "test_e2e_save_races.moc"
