// Timed attempts: start, cancel, the countdown and the scoring at its end.
#include "window/tform2.h"

#include "core/arithmetic.h"
#include "window/announcer.h"
#include "window/display_values.h"

#include <QTimer>

namespace {

const QString running = QStringLiteral("JETZT WIRD GERECHNET!");
const QString idle = QStringLiteral("DRÜCK MICH WENN DU BEREIT BIST");

} // namespace

void TForm2::setTimerEnabled(bool enabled) {
    if (enabled == Timer1->isActive()) {
        return;
    }
    // A tick held back by a pause belongs to the timer's old run.
    tickHeld_ = false;
    enabled ? Timer1->start() : Timer1->stop();
}

void TForm2::Button1Click() {
    // The button's text is the only record of a running attempt.
    if (Button1->text() == running) {
        Button1->setText(idle);
        setTimerEnabled(false);
        Edit1->setEnabled(false);
        return;
    }
    Button1->setText(running);
    Button1->setAccessibleDescription(startDescription_);
    richtig1 = 0;
    Sekunden = 60.0;
    Edit1->setEnabled(true);
    Edit1->setFocus(Qt::OtherFocusReason);
    Neuerechnung();
    setTimerEnabled(true);
}

void TForm2::Timer1Timer() {
    Sekunden -= 1.0;
    if (Sekunden == 0.0) {
        endAttempt();
    }
    Countdown->setText(toQString(rechenfest::countdownText(Sekunden)));
    Ansage->announce(spokenTimeLeft(Sekunden));
    Rectangle1->setFillColor(fillWhite);
}

void TForm2::endAttempt() {
    setTimerEnabled(false);
    if (rechenfest::isNewBest(richtig1, spitze)) {
        spitze = richtig1;
        playSound_(Soundname);
        top->setText(toQString(rechenfest::bestText(spitze)));
    }
    durchschnitt += richtig1;
    ++Versuche;
    if (rechenfest::averageShown(durchschnitt)) {
        durch->setText(toQString(rechenfest::averageText(durchschnitt, Versuche)));
    }
    // Read with the start button as it takes the focus, ahead of anything else about it; a
    // message of its own would wait behind the button or be cut by it.
    Button1->setAccessibleDescription(spokenAttemptEnd(richtig1, spitze, durchschnitt, Versuche));
    Button1->setFocus(Qt::OtherFocusReason);
    Button1->setText(idle);
    Edit1->setEnabled(false);
}
