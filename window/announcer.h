#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

// One message spoken by a screen reader: an invisible notification that appears with its text.
class Announcement : public QWidget {
    Q_OBJECT
  public:
    explicit Announcement(QWidget* parent);
};

// Has a screen reader speak short messages while the focus stays where it is: as announcements
// where Qt has them, else as notifications, which screen readers read out as they appear. Does
// nothing unless a screen reader listens, and never waits for one.
class Announcer : public QObject {
    Q_OBJECT
  public:
    explicit Announcer(QWidget* window);

    // Urgent messages may cut short what is being spoken, where the screen reader allows it.
    enum class Urgency { Polite, Assertive };
    // An empty text is not spoken.
    void announce(const QString& text, Urgency urgency = Urgency::Polite);

    // Seam for tests: whether a screen reader listens; by default, whether Qt serves one.
    using Listening = std::function<bool()>;
    void setListening(Listening listening) { listening_ = std::move(listening); }

  signals:
    // Each message as it has been handed to the screen reader.
    void announced(const QString& text);

  private:
    QWidget* window_;
    Listening listening_;
    // Screen readers fetch a notification's text only once the window handles events again, so
    // every message of a busy moment keeps a notification of its own until then.
    std::array<Announcement*, 8> voices_{};
    std::size_t next_ = 0;
};

// What is spoken at the moments of the drill.
// Short, so that the echo of the typed digit, this and the next problem fit before the next key.
QString spokenWrongAnswer(std::int32_t result);
// Only a few points of the countdown are spoken; empty elsewhere.
QString spokenTimeLeft(double secondsLeft);
QString spokenAttemptEnd(std::int32_t score, std::int32_t best, std::int32_t sumOfScores,
                         std::int32_t attempts);
