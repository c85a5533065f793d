#pragma once

// What the window and the reward sound's module agree on: both include this header, so that the
// compiler holds either side to the same entry points, types and version.

#include <QByteArray>
#include <QObject>
#include <QtGlobal>

namespace rechenfest::sound {

// Raised with every change to this header: a module built against another one is refused before
// any of its code runs, instead of being called through types it does not share.
inline constexpr int moduleVersion = 2;

// The player the module makes; it belongs to the parent it was made for.
class RewardSound : public QObject {
  public:
    using QObject::QObject;
    // Loads the file afresh, stopping a sound still playing, and plays it from its beginning. The
    // path is the system's bytes, since a folder's name need not be valid text.
    virtual void play(const QByteArray& path) = 0;
};

} // namespace rechenfest::sound

// The module's entry points. The window finds them by the names spelled out below; one macro per
// name keeps the declaration and the string that looks it up from drifting apart.
#define RECHENFEST_SOUND_VERSION_ENTRY rechenfest_reward_sound_version
#define RECHENFEST_SOUND_CREATE_ENTRY rechenfest_create_reward_sound

extern "C" {
// The moduleVersion the module was built with; asked before anything else.
Q_DECL_EXPORT int RECHENFEST_SOUND_VERSION_ENTRY();
// A new player, owned by parent; nullptr if none can be made.
Q_DECL_EXPORT rechenfest::sound::RewardSound* RECHENFEST_SOUND_CREATE_ENTRY(QObject* parent);
}

namespace rechenfest::sound {

using VersionEntry = decltype(&RECHENFEST_SOUND_VERSION_ENTRY);
using CreateEntry = decltype(&RECHENFEST_SOUND_CREATE_ENTRY);
inline constexpr const char* versionEntryName = QT_STRINGIFY(RECHENFEST_SOUND_VERSION_ENTRY);
inline constexpr const char* createEntryName = QT_STRINGIFY(RECHENFEST_SOUND_CREATE_ENTRY);

} // namespace rechenfest::sound
