// The reward sound for a new best: loaded afresh, played beside the window, never a fault.

#include "drill/reward_player.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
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

} // namespace

void RewardPlayer::startBackend() {
    static const bool quieted = [] {
        previousHandler = qInstallMessageHandler(quietMediaMessages);
        return true;
    }();
    Q_UNUSED(quieted);
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    player_->setAudioOutput(output_);
}

void RewardPlayer::play(const QString& fileName) {
    if (player_) {
        // Clearing the source first makes the same path load again rather than be ignored.
        player_->stop();
        player_->setSource(QUrl());
    }
    // A missing or empty file is not worth waking the backend for.
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() == 0) {
        return;
    }
    if (!player_) {
        startBackend();
    }
    player_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    player_->play();
}
