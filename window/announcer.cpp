#include "window/announcer.h"

#include "core/arithmetic.h"
#include "window/display_values.h"

#include <QAccessible>

Announcement::Announcement(QWidget* parent) : QWidget(parent) {
    // Not in any layout and of no size: heard, never seen, never in the way of the mouse.
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

Announcer::Announcer(QWidget* window) : QObject(window), listening_(&QAccessible::isActive) {
    for (auto*& voice : voices_) {
        voice = new Announcement(window);
    }
}

void Announcer::announce(const QString& text) {
    if (text.isEmpty() || !listening_()) {
        return;
    }
    Announcement* voice = voices_[next_];
    next_ = (next_ + 1) % voices_.size();
    // Appearing is what makes a screen reader speak a notification, so it first goes away.
    voice->hide();
    voice->setAccessibleName(text);
    voice->show();
}

QString spokenWrongAnswer(std::int32_t result) {
    return "falsch, Lösung " + decimalString(result);
}

QString spokenRightAnswer() {
    return QStringLiteral("richtig");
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
