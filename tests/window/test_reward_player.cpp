// The reward sound through the real media backend, with or without an audio device.
#include "window/reward_player.h"

#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString sound = QStringLiteral(RECHENFEST_SOUND_FILE);

// The player as the program has it, with the backend module from this build.
class Reward : public RewardPlayer {
  public:
    Reward() { setModule(QStringLiteral(RECHENFEST_SOUND_MODULE)); }
};
constexpr int backendTimeout = 10000;

QMediaPlayer* backendOf(const RewardPlayer& reward) {
    return reward.findChild<QMediaPlayer*>();
}

bool finished(const QMediaPlayer* player) {
    return player->mediaStatus() == QMediaPlayer::EndOfMedia &&
           player->playbackState() == QMediaPlayer::StoppedState;
}

// Whether the player goes on to play the sound to its end: some backends play when play() returns,
// others once the file has loaded.
bool playsToTheEnd(QMediaPlayer* player) {
    bool playing = player->playbackState() == QMediaPlayer::PlayingState;
    const auto watch = QObject::connect(player, &QMediaPlayer::playbackStateChanged, player,
                                        [&playing](QMediaPlayer::PlaybackState state) {
                                            playing =
                                                playing || state == QMediaPlayer::PlayingState;
                                        });
    const bool ended = QTest::qWaitFor([&] { return playing && finished(player); }, backendTimeout);
    QObject::disconnect(watch);
    return ended;
}

} // namespace

class TestRewardPlayer : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void backendWaitsForAPlayableFile_data();
    void backendWaitsForAPlayableFile();
    void playsToTheEndWithoutBlocking();
    void everyPlayStartsFromTheBeginning();
    void brokenFileIsDroppedAndTheNextPlayWorks();
    void missingModuleIsSilence();
    void mixerNamesTheProgram();
};

void TestRewardPlayer::initTestCase() {
    // Named as the program names itself, before the backend first connects.
    QCoreApplication::setApplicationName("Rechenfest");
    QGuiApplication::setDesktopFileName("de.rechenfest.Rechenfest");
}

void TestRewardPlayer::init() {
    // The sound is never worth a line on the terminal; the environment's own notes aside.
    QTest::failOnWarning(QRegularExpression("^(?!QStandardPaths:)"));
}

void TestRewardPlayer::backendWaitsForAPlayableFile_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << false;
    QTest::newRow("empty") << true;
}

void TestRewardPlayer::backendWaitsForAPlayableFile() {
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath("yippee.mp3");
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Reward reward;
    QVERIFY(!backendOf(reward));
    reward.play(path);
    QVERIFY(!backendOf(reward));
}

void TestRewardPlayer::playsToTheEndWithoutBlocking() {
    QVERIFY2(QFile::exists(sound), qPrintable(sound));
    Reward reward;
    reward.play(sound);
    QMediaPlayer* player = backendOf(reward);
    QVERIFY(player);
    QCOMPARE(player->source(), QUrl::fromLocalFile(sound));
    // The call has returned long before the end: the window goes on meanwhile.
    QVERIFY(!finished(player));
    QVERIFY(playsToTheEnd(player));
    QCOMPARE(player->error(), QMediaPlayer::NoError);
}

void TestRewardPlayer::everyPlayStartsFromTheBeginning() {
    Reward reward;
    reward.play(sound);
    QMediaPlayer* player = backendOf(reward);
    QVERIFY(player);
    // Halfway through, so that a restart shows however long a busy machine takes to look.
    QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0, backendTimeout);
    const qint64 halfway = player->duration() / 2;
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= halfway, backendTimeout);

    // A new best while the sound still plays starts it over.
    reward.play(sound);
    QCOMPARE(backendOf(reward), player);
    QVERIFY2(player->position() < halfway, qPrintable(QString::number(player->position())));
    QVERIFY(playsToTheEnd(player));

    // Once it has ended, the next one plays it whole again.
    reward.play(sound);
    QVERIFY2(player->position() < halfway, qPrintable(QString::number(player->position())));
    QVERIFY(playsToTheEnd(player));
}

void TestRewardPlayer::brokenFileIsDroppedAndTheNextPlayWorks() {
    QTemporaryDir dir;
    const QString broken = dir.filePath("yippee.mp3");
    {
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, '\x5a'));
    }
    Reward reward;
    reward.play(broken);
    QMediaPlayer* player = backendOf(reward);
    QVERIFY(player);
    QTRY_COMPARE_WITH_TIMEOUT(player->mediaStatus(), QMediaPlayer::InvalidMedia, backendTimeout);

    reward.play(sound);
    QVERIFY(playsToTheEnd(player));
    QCOMPARE(player->error(), QMediaPlayer::NoError);
}

void TestRewardPlayer::missingModuleIsSilence() {
    QTemporaryDir dir;
    RewardPlayer reward;
    reward.setModule(dir.filePath("rechenfest_sound"));
    reward.play(sound);
    QVERIFY(!backendOf(reward));
    // Asked again on the next best, it stays silent without looking for the module once more.
    reward.play(sound);
    QVERIFY(!backendOf(reward));
}

// The sound server lists the sound under the program's name and menu icon, not the executable's.
void TestRewardPlayer::mixerNamesTheProgram() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        QSKIP("no private sound server: run through tests/with_sound_server.sh");
    }
    Reward reward;
    QString streams;
    // Played again until the server has shown the stream, however late a busy machine gets to it.
    const bool listed = QTest::qWaitFor(
        [&] {
            const QMediaPlayer* player = backendOf(reward);
            if (!player || player->playbackState() != QMediaPlayer::PlayingState) {
                reward.play(sound);
            }
            QProcess pactl;
            pactl.start("pactl", {"list", "sink-inputs"});
            pactl.waitForFinished(30000);
            streams = QString::fromUtf8(pactl.readAllStandardOutput());
            return streams.contains("application.name = \"Rechenfest\"");
        },
        60000);
    QVERIFY2(listed, qPrintable(streams));
    QVERIFY2(streams.contains("application.icon_name = \"de.rechenfest.Rechenfest\""),
             qPrintable(streams));
}

QTEST_MAIN(TestRewardPlayer)
#include "test_reward_player.moc"
