// The reward sound's media backend, built as a module of its own: the program loads it, and with
// it Qt Multimedia, only when the first new best is to be rewarded.

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QObject>
#include <QUrl>

namespace {

QtMessageHandler previousHandler = nullptr;

// The sound is a treat, never a fault to report: a machine without an audio server or a broken
// file would otherwise fill the terminal with the media backend's complaints.
void quietMediaMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool fromMedia = context.category && qstrncmp(context.category, "qt.multimedia", 13) == 0;
    const bool noAudioServer = text.startsWith(QLatin1String("PulseAudioService:"));
    // Debug output shows only when someone asked for it, so only warnings are dropped.
    if (type == QtWarningMsg && (fromMedia || noAudioServer)) {
        return;
    }
    if (previousHandler) {
        previousHandler(type, context, text);
    }
}

class RewardSound : public QObject {
    Q_OBJECT
  public:
    explicit RewardSound(QObject* parent) : QObject(parent) { player_->setAudioOutput(output_); }

    // Loads the file afresh, stopping a sound still playing, and plays it from its beginning.
    Q_INVOKABLE void play(const QString& fileName) {
        // Clearing the source first makes the same path load again rather than be ignored.
        player_->stop();
        player_->setSource(QUrl());
        const QFileInfo info(fileName);
        if (!info.isFile() || info.size() == 0) {
            return;
        }
        player_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
        player_->play();
    }

  private:
    QMediaPlayer* player_ = new QMediaPlayer(this);
    QAudioOutput* output_ = new QAudioOutput(this);
};

} // namespace

extern "C" Q_DECL_EXPORT QObject* rechenfest_create_reward_sound(QObject* parent) {
    // Before the backend starts: it complains as soon as it finds no audio server.
    static const bool quieted = [] {
        previousHandler = qInstallMessageHandler(quietMediaMessages);
        return true;
    }();
    Q_UNUSED(quieted);
    return new RewardSound(parent);
}

#include "reward_sound.moc"
