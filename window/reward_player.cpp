// The reward sound for a new best: loaded afresh, played beside the window, never a fault.

#include "window/reward_player.h"

#include "sound/reward_sound_module.h"

#include <QCoreApplication>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#include <sys/stat.h>
#else
#include <QFileInfo>
#include <QLibrary>
#endif

namespace {

namespace module = rechenfest::sound;

void sayWhySilent(const QString& why) {
    const QByteArray line = "Rechenfest: Der Belohnungston bleibt stumm: " + why.toLocal8Bit();
    // One line, whatever the loader said.
    std::fprintf(stderr, "%s\n", line.simplified().constData());
    std::fflush(stderr);
}

#ifdef Q_OS_UNIX

bool exists(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0;
}

bool nonEmptyFile(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Every symbol is bound now: a module that needs a function this system lacks is refused here
// instead of ending the program when the function is first called.
class Module {
  public:
    explicit Module(const QByteArray& path)
        : handle_(::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL)) {}
    bool loaded() const { return handle_ != nullptr; }
    void* resolve(const char* name) const { return ::dlsym(handle_, name); }
    QString error() const { return QString::fromLocal8Bit(::dlerror()); }
    // Never unloaded once its player exists: the player lives as long as the window.
    void unload() {
        ::dlclose(handle_);
        handle_ = nullptr;
    }

  private:
    void* handle_;
};

#else

bool exists(const QByteArray& path) {
    return QFileInfo::exists(QFile::decodeName(path));
}

bool nonEmptyFile(const QByteArray& path) {
    const QFileInfo info(QFile::decodeName(path));
    return info.isFile() && info.size() > 0;
}

class Module {
  public:
    explicit Module(const QByteArray& path) : library_(QFile::decodeName(path)) {
        library_.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        library_.load();
    }
    bool loaded() const { return library_.isLoaded(); }
    void* resolve(const char* name) { return reinterpret_cast<void*>(library_.resolve(name)); }
    QString error() const { return library_.errorString(); }
    void unload() { library_.unload(); }

  private:
    QLibrary library_;
};

#endif

} // namespace

RewardPlayer::RewardPlayer(QObject* parent)
    : QObject(parent), module_(QFile::encodeName(QCoreApplication::applicationDirPath() + '/' +
                                                 QStringLiteral(RECHENFEST_SOUND_MODULE_FILE))) {}

void RewardPlayer::placeIn(const std::string& folder, const QString& shown) {
    folder_ = QByteArray::fromStdString(folder);
    shownFolder_ = shown;
    module_ = folder_ + RECHENFEST_SOUND_MODULE_FILE;
}

QByteArray RewardPlayer::systemName(const QString& fileName) const {
    if (!shownFolder_.isEmpty() && fileName.startsWith(shownFolder_)) {
        return folder_ + QFile::encodeName(fileName.mid(shownFolder_.size()));
    }
    return QFile::encodeName(fileName);
}

module::RewardSound* RewardPlayer::backend() {
    if (sound_ || loadFailed_) {
        return sound_;
    }
    loadFailed_ = true;
    // No module installed is a build without sound, not a fault.
    if (!exists(module_)) {
        return nullptr;
    }
    Module library(module_);
    if (!library.loaded()) {
        sayWhySilent(library.error());
        return nullptr;
    }
    const auto version =
        reinterpret_cast<module::VersionEntry>(library.resolve(module::versionEntryName));
    const int found = version ? version() : 1; // the first modules had no version entry
    const auto create =
        reinterpret_cast<module::CreateEntry>(library.resolve(module::createEntryName));
    if (found != module::moduleVersion || !create) {
        sayWhySilent(found != module::moduleVersion
                         ? QStringLiteral("%1 hat die Version %2, erwartet wird %3.")
                               .arg(QFile::decodeName(module_))
                               .arg(found)
                               .arg(module::moduleVersion)
                         : QStringLiteral("%1 fehlt %2.")
                               .arg(QFile::decodeName(module_), module::createEntryName));
        library.unload();
        return nullptr;
    }
    sound_ = create(this);
    loadFailed_ = !sound_;
    return sound_;
}

void RewardPlayer::play(const QString& fileName) {
    const QByteArray path = systemName(fileName);
    // A missing or empty file is not worth loading the backend for.
    if (!sound_ && !nonEmptyFile(path)) {
        return;
    }
    if (module::RewardSound* sound = backend()) {
        sound->play(path);
    }
}
