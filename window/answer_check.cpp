// Drawing problems and judging every change of the answer field.
#include "window/tform2.h"

#include "core/arithmetic.h"
#include "core/number_text.h"
#include "core/random.h"
#include "window/accessibility.h"
#include "window/announcer.h"
#include "window/display_values.h"

#include <QSignalBlocker>

namespace {

constexpr int wrongPause = 1000;
constexpr int rightPause = 100;

} // namespace

void TForm2::Neuerechnung() {
    mal1 = rechenfest::randomBelow(TrackBar1->value()) + 1;
    mal2 = rechenfest::randomBelow(TrackBar2->value()) + 1;
    multi1->setText(decimalString(mal1));
    multi2->setText(decimalString(mal2));
    nameAnswerField();
    // A problem drawn once the attempt has ended cannot be answered: it is shown, not spoken.
    if (Edit1->isEnabled()) {
        Ansage->announce(Edit1->accessibleName());
    }
}

void TForm2::Edit1ChangeTracking() {
    Rectangle1->setFillColor(fillWhite);
    const QString text = Edit1->text();
    if (text.isEmpty()) {
        return;
    }
    // Anything that is not a number is left in the field unjudged until it is mended.
    const auto answer = rechenfest::textToInt(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
    if (!answer) {
        return;
    }
    const bool multiplication = RadioButton2->isChecked();
    const std::int32_t result = rechenfest::problemResult(mal1, mal2, multiplication);
    switch (rechenfest::judge(*answer, result)) {
    case rechenfest::Verdict::Wait:
        return;
    case rechenfest::Verdict::Wrong:
        multiplication ? judgeWrongProduct(result) : judgeWrongSum(result);
        return;
    case rechenfest::Verdict::Right:
        multiplication ? judgeRightProduct() : judgeRightSum();
        return;
    }
}

void TForm2::judgeWrongProduct(std::int32_t result) {
    Label1->setText(toQString(rechenfest::solutionText(result)));
    Ansage->announce(spokenWrongAnswer(result), Announcer::Urgency::Assertive);
    Rectangle1->setFillColor(fillRed);
    Rectangle1->update();
    Edit1->update();
    pendingEvents_();
    pause_(wrongPause);
    nextProblem();
    Label1->setText("Lösung");
}

void TForm2::judgeRightProduct() {
    countRightAnswer();
    pendingEvents_();
    pause_(rightPause);
    nextProblem();
}

void TForm2::judgeWrongSum(std::int32_t result) {
    Rectangle1->setFillColor(fillRed);
    {
        // The solution written into the field is shown, not judged. Only the field's outward
        // signals are held back: it still redraws, and its undo history resets as on any write.
        const QSignalBlocker unjudged(Edit1);
        Edit1->setText(decimalString(result));
    }
    Ansage->announce(spokenWrongAnswer(result), Announcer::Urgency::Assertive);
    Edit1->update();
    Rectangle1->update();
    Label1->update();
    Panel1->update();
    pendingEvents_();
    pause_(wrongPause);
    nextProblem();
}

void TForm2::judgeRightSum() {
    countRightAnswer();
    // Here the pause comes first: the feedback is drawn only as the next problem replaces it.
    pause_(rightPause);
    pendingEvents_();
    nextProblem();
}

void TForm2::countRightAnswer() {
    Rectangle1->setFillColor(fillLime);
    Rectangle1->update();
    ++richtig1;
    richtig->setText(toQString(rechenfest::rightCountText(richtig1)));
    // Nothing is said: the next problem, spoken at once, tells that the answer was right.
}

void TForm2::nameAnswerField() {
    // The problem is what a screen reader reads first on entering the field, and at any time.
    const QString problem = problemInWords(multi1->text(), mal->text(), multi2->text());
    if (Edit1->accessibleName() != problem) {
        Edit1->setAccessibleName(problem);
    }
}

void TForm2::nextProblem() {
    // Clearing the field judges it again, which paints the problem area white.
    Edit1->setText(QString());
    Neuerechnung();
}
