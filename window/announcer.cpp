#include "window/announcer.h"

#include "core/arithmetic.h"
#include "window/display_values.h"

#include <QAccessible>
#include <QtGlobal>

Announcement::Announcement(QWidget* parent) : QWidget(parent) {
    // Not in any layout and of no size: heard, never seen, never in the way of the mouse.
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

Announcer::Announcer(QWidget* window)
    : QObject(window), window_(window), listening_(&QAccessible::isActive) {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    for (auto*& voice : voices_) {
        voice = new Announcement(window);
    }
#endif
}

void Announcer::announce(const QString& text, Urgency urgency) {
    if (text.isEmpty() || !listening_()) {
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Spoken without the role word a notification gets.
    QAccessibleAnnouncementEvent event(window_, text);
    event.setPoliteness(urgency == Urgency::Assertive
                            ? QAccessible::AnnouncementPoliteness::Assertive
                            : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
#else
    // Notifications have no urgency: each waits for what is being spoken.
    (void)urgency;
    Announcement* voice = voices_[next_];
    next_ = (next_ + 1) % voices_.size();
    // Appearing is what makes a screen reader speak a notification, so it first goes away.
    voice->hide();
    voice->setAccessibleName(text);
    voice->show();
#endif
    emit announced(text);
}

QString spokenWrongAnswer(std::int32_t result) {
    return "falsch, " + decimalString(result);
}

QString spokenTimeLeft(double secondsLeft) {
    if (secondsLeft != 30.0 && secondsLeft != 10.0) {
        return {};
    }
    return "noch " + decimalString(static_cast<std::int32_t>(secondsLeft)) + " Sekunden";
}

QString spokenAttemptEnd(std::int32_t score, std::int32_t best, std::int32_t sumOfScores,
                         std::int32_t attempts) {
    const QString attemptsWord = attempts == 1 ? "Versuch" : "Versuchen";
    return QString("Zeit um: %1 richtig. Bester Versuch: %2. Durchschnitt: %3 bei %4 %5")
        .arg(decimalString(score), decimalString(best),
             decimalString(rechenfest::averageScore(sumOfScores, attempts)),
             decimalString(attempts), attemptsWord);
}
