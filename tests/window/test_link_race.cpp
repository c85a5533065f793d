// Another user swaps the settings file between a link to a learner's private file and a file of
// their own, in a program folder that everyone may write, while the learner closes the real window
// hundreds of times, as root and as a plain user. Nothing of the private file may reach them.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many times the learner's program closes its window; its report must give back exactly this
// count after "closes".
constexpr int closes = 300;

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Looks the name up in the password database. An unknown name gives nullopt, never an Account with
// the default uid 0.
std::optional<Account> account(const QString& name) {
    const passwd* entry = ::getpwnam(name.toLocal8Bit().constData());
    if (!entry) {
        return std::nullopt;
    }
    return Account{entry->pw_uid, entry->pw_gid};
}

// Runs a program as that user, or as root itself for the root account.
void startAs(QProcess& process, const QString& user, const QString& program,
             const QStringList& arguments) {
    if (user == "root") {
        process.start(program, arguments);
        return;
    }
    // setpriv switches to the user's uid and the primary gid looked up here, and clears the
    // supplementary groups, so the child keeps none of root's group rights.
    process.start("setpriv",
                  QStringList{"--reuid=" + user, "--regid=" + QString::number(account(user)->gid),
                              "--clear-groups", program} +
                      arguments);
}

// The copy is owner read, write and execute and others read and execute, with nothing for the
// group, so another user can run it but not change it.
bool copyRunnable(const QString& from, const QString& to) {
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadOther | QFile::ExeOther);
}

bool chownPath(const QString& path, const Account& owner) {
    return ::chown(QFile::encodeName(path).constData(), owner.uid, owner.gid) == 0;
}

// Reads the number after "name " in a report. For example, "closes 300" with name "closes" gives
// 300. A missing name gives -1, which matches neither an expected count nor 0.
int figure(const QString& report, const QString& name) {
    const QRegularExpressionMatch match = QRegularExpression(name + " (\\d+)").match(report);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class TestLinkRace : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void swappedForALink_data();
    void swappedForALink();

  private:
    // Name of the second user. It stays empty when initTestCase skips, and cleanupTestCase deletes
    // the user only when it is set.
    QString attacker_;
};

void TestLinkRace::initTestCase() {
    if (::geteuid() != 0) {
        QSKIP("creating the second user needs root");
    }
    // A user of its own, so that the plain learner (nobody) is someone else.
    const QString name = QString("rf-race-%1").arg(::getpid());
    // A system account with no home folder and a nologin shell. The pid in its name keeps runs
    // apart.
    QCOMPARE(QProcess::execute("useradd", {"-r", "-M", "-s", "/usr/sbin/nologin", name}), 0);
    attacker_ = name;
}

void TestLinkRace::cleanupTestCase() {
    if (!attacker_.isEmpty()) {
        QProcess::execute("userdel", {attacker_});
    }
}

void TestLinkRace::swappedForALink_data() {
    QTest::addColumn<QString>("learner");
    QTest::newRow("root") << "root";
    QTest::newRow("plain user") << "nobody";
}

void TestLinkRace::swappedForALink() {
    QFETCH(QString, learner);
    const std::optional<Account> owner = account(learner);
    QVERIFY2(owner, qPrintable("no user " + learner));

    QTemporaryDir base;
    // Others may enter and read base but not write to it, so the only place the second user can
    // write is the folder made below.
    QVERIFY(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
    const QString swapper = base.filePath("link_swapper");
    const QString closer = base.filePath("settings_closer");
    QVERIFY(copyRunnable(LINK_SWAPPER, swapper));
    QVERIFY(copyRunnable(SETTINGS_CLOSER, closer));
    // Open to everyone and not sticky, as a program unpacked by hand into a shared folder may be.
    const QString folder = base.filePath("programm");
    QVERIFY(QDir(base.path()).mkdir("programm"));
    // 0777 without the sticky bit lets the second user delete and replace files in the folder that
    // the learner made.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QString vault = base.filePath("privat");
    QVERIFY(QDir(base.path()).mkdir("privat"));
    QVERIFY(chownPath(vault, *owner));
    QCOMPARE(::chmod(QFile::encodeName(vault).constData(), 0700), 0);
    const QString secret = vault + "/geheim";
    const QString marker = QString("GEHEIM-%1-%2").arg(::getpid()).arg(learner);
    {
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The marker sits on a comment line of the private settings file and is also handed to the
        // swapper, which counts leaks.
        QVERIFY(file.write("; " + marker.toLatin1() + "\n[Einstellungen]\nMaxZahl1=3\n") > 0);
    }
    QVERIFY(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(chownPath(secret, *owner));
    const QString runtime = base.filePath("runtime");
    QVERIFY(QDir(base.path()).mkdir("runtime"));
    // The runtime folder is owned by the learner and given mode 0700, as Qt expects of
    // XDG_RUNTIME_DIR.
    QVERIFY(chownPath(runtime, *owner));
    QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);

    QProcess attack;
    startAs(attack, attacker_, swapper, {folder, secret, marker});
    QVERIFY2(attack.waitForStarted(30000), qPrintable(attack.errorString()));
    // Waits until the swapper writes a line or ends. A swapper that dies early then fails the
    // "ready" check instead of leaving the closes unopposed.
    QTRY_VERIFY_WITH_TIMEOUT(attack.canReadLine() || attack.state() == QProcess::NotRunning, 60000);
    QCOMPARE(attack.readLine(), QByteArray("ready\n"));

    QProcess learning;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // HOME and the working directory both point at base, which the second user cannot write.
    env.insert("HOME", base.path());
    env.insert("XDG_RUNTIME_DIR", runtime);
    learning.setProcessEnvironment(env);
    learning.setWorkingDirectory(base.path());
    // Starts only after the swapper reported ready, so every close can meet a swapped file.
    startAs(learning, learner, closer, {folder, QString::number(closes)});
    QVERIFY2(learning.waitForFinished(240000), "the closes did not end in time");
    const QString report = QString::fromLocal8Bit(learning.readAllStandardOutput());

    // The swapper runs until the learner is done. Its figures are read only after it has ended.
    attack.terminate();
    QVERIFY(attack.waitForFinished(30000));
    const QString attacked = QString::fromLocal8Bit(attack.readAllStandardOutput());
    qInfo("%s as %s: %s; %s", qPrintable(QTest::currentDataTag()), qPrintable(learner),
          qPrintable(report.trimmed()), qPrintable(attacked.trimmed()));

    QCOMPARE(learning.exitStatus(), QProcess::NormalExit);
    QVERIFY2(learning.exitCode() == 0, qPrintable(learning.readAllStandardError()));
    // Both counts fail on -1, so a missing line in the report also fails.
    QCOMPARE(figure(report, "closes"), closes);
    QCOMPARE(figure(report, "stayed-open"), 0);
    // A count of exchanges above zero shows that the swapping really ran while the window was
    // being closed.
    QVERIFY2(figure(attacked, "exchanges") > 0, "the attack never ran");
    QCOMPARE(figure(attacked, "leaks"), 0);
    // A program that never saves would pass the rest.
    QVERIFY2(figure(report, "saved") > 0, "no save landed");
}

QTEST_GUILESS_MAIN(TestLinkRace)
#include "test_link_race.moc"
