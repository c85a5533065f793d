#include "drill/reward_player.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

void RewardPlayer::play(const QString& fileName) {
    // A missing or empty file is not worth waking the backend for.
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() == 0) {
        return;
    }
    if (!player_) {
        player_ = new QMediaPlayer(this);
        output_ = new QAudioOutput(this);
        player_->setAudioOutput(output_);
    }
    player_->stop();
    player_->setSource(QUrl());
    player_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    player_->play();
}
