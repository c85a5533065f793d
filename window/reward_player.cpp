// The reward sound for a new best: loaded afresh, played beside the window, never a fault.

#include "window/reward_player.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace {

using CreateSound = QObject* (*)(QObject* parent);

} // namespace

RewardPlayer::RewardPlayer(QObject* parent)
    : QObject(parent),
      module_(QCoreApplication::applicationDirPath() + QStringLiteral("/rechenfest_sound")) {}

QObject* RewardPlayer::backend() {
    if (!sound_ && !loadFailed_) {
        // Never unloaded: the player it made lives as long as this object.
        QLibrary library(module_);
        const auto create =
            reinterpret_cast<CreateSound>(library.resolve("rechenfest_create_reward_sound"));
        sound_ = create ? create(this) : nullptr;
        loadFailed_ = !sound_;
    }
    return sound_;
}

void RewardPlayer::play(const QString& fileName) {
    // A missing or empty file is not worth loading the backend for.
    const QFileInfo info(fileName);
    if (!sound_ && (!info.isFile() || info.size() == 0)) {
        return;
    }
    if (QObject* sound = backend()) {
        QMetaObject::invokeMethod(sound, "play", Q_ARG(QString, fileName));
    }
}
