#pragma once

#include <QObject>
#include <QString>

// Plays the reward sound without blocking. The media backend lives in a module beside the
// executable and is loaded on the first play of a real file, so that it costs the window's
// start-up nothing; a missing module, like every other failure, only means silence.
class RewardPlayer : public QObject {
    Q_OBJECT
  public:
    explicit RewardPlayer(QObject* parent = nullptr);
    // The module's path without its platform suffix; beside the executable unless set.
    void setModule(const QString& path) { module_ = path; }
    // Loads the file afresh, stopping a sound still playing, and plays it from its beginning.
    void play(const QString& fileName);

  private:
    QObject* backend();

    QString module_;
    QObject* sound_ = nullptr;
    bool loadFailed_ = false;
};
