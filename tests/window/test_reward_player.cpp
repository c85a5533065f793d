// The reward sound through the real media backend, with or without an audio device.
#include "window/reward_player.h"

#include <QFile>
#include <QMediaPlayer>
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

} // namespace

class TestRewardPlayer : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void backendWaitsForAPlayableFile_data();
    void backendWaitsForAPlayableFile();
    void playsToTheEndWithoutBlocking();
    void everyPlayStartsFromTheBeginning();
    void brokenFileIsDroppedAndTheNextPlayWorks();
    void missingModuleIsSilence();
};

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
    // Still playing when the call has returned: the window goes on meanwhile.
    QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
    QTRY_VERIFY_WITH_TIMEOUT(finished(player), backendTimeout);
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
    QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
    QTRY_VERIFY_WITH_TIMEOUT(finished(player), backendTimeout);

    // Once it has ended, the next one plays it whole again.
    reward.play(sound);
    QVERIFY2(player->position() < halfway, qPrintable(QString::number(player->position())));
    QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
    QTRY_VERIFY_WITH_TIMEOUT(finished(player), backendTimeout);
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
    QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
    QTRY_VERIFY_WITH_TIMEOUT(finished(player), backendTimeout);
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

QTEST_MAIN(TestRewardPlayer)
#include "test_reward_player.moc"
