// The reward sound's media backend, built as a module of its own: the program loads it, and with
// it Qt Multimedia, only when the first new best is to be rewarded.

#include "sound/reward_sound_module.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#include <sys/stat.h>
#endif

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

// PulseAudio, and PipeWire in its place, name a program's sounds in the mixer after the executable
// unless the program says otherwise; its client library reads these when the backend connects.
void nameForTheMixer() {
    const QString name = QCoreApplication::applicationName();
    const auto offer = [](const char* property, const QString& value) {
        if (!value.isEmpty() && !qEnvironmentVariableIsSet(property)) {
            qputenv(property, value.toUtf8());
        }
    };
    offer("PULSE_PROP_application.name", name);
    offer("PULSE_PROP_application.icon_name", QGuiApplication::desktopFileName());
#ifdef Q_OS_UNIX
    // GStreamer's sink names its client after GLib's application name, ahead of the environment.
    // GLib is there whenever that backend is, and is not linked for this alone.
    using SetName = void (*)(const char*);
    if (const auto setName =
            reinterpret_cast<SetName>(::dlsym(RTLD_DEFAULT, "g_set_application_name"));
        setName && !name.isEmpty()) {
        setName(name.toUtf8().constData());
    }
#endif
}

bool nonEmptyFile(const QByteArray& path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
#else
    const QFileInfo info(QFile::decodeName(path));
    return info.isFile() && info.size() > 0;
#endif
}

// A name that is valid text goes as text; any other keeps its bytes, percent-encoded.
QUrl localFileUrl(const QByteArray& path) {
    const QString text = QFile::decodeName(path);
    if (QFile::encodeName(text) == path) {
        return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    }
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

class Player : public rechenfest::sound::RewardSound {
  public:
    explicit Player(QObject* parent) : RewardSound(parent) { player_->setAudioOutput(output_); }

    void play(const QByteArray& path) override {
        // Clearing the source first makes the same path load again rather than be ignored.
        player_->stop();
        player_->setSource(QUrl());
        if (!nonEmptyFile(path)) {
            return;
        }
        player_->setSource(localFileUrl(path));
        player_->play();
    }

  private:
    QMediaPlayer* player_ = new QMediaPlayer(this);
    QAudioOutput* output_ = new QAudioOutput(this);
};

} // namespace

int RECHENFEST_SOUND_VERSION_ENTRY() {
    return rechenfest::sound::moduleVersion;
}

rechenfest::sound::RewardSound* RECHENFEST_SOUND_CREATE_ENTRY(QObject* parent) {
    // Before the backend starts: it complains as soon as it finds no audio server.
    static const bool quieted = [] {
        previousHandler = qInstallMessageHandler(quietMediaMessages);
        nameForTheMixer();
        return true;
    }();
    Q_UNUSED(quieted);
    return new Player(parent);
}
