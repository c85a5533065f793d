#pragma once

#include <QObject>
#include <QString>

class QAudioOutput;
class QMediaPlayer;

// Plays the reward sound without blocking. The media backend is started on the first play so
// that it costs the window's start-up nothing; every failure is dropped silently.
class RewardPlayer : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Loads the file afresh, stopping a sound still playing, and plays it from its beginning.
    void play(const QString& fileName);

  private:
    void startBackend();

    QMediaPlayer* player_ = nullptr;
    QAudioOutput* output_ = nullptr;
};
