/*
 * Works out a drill problem's result and judges a typed answer against it. It also derives the
 * best and average scores and builds the drill window's labels from them through decimalText.
 */
#include "core/arithmetic.h"

#include "core/number_text.h"

namespace rechenfest {

std::int32_t problemResult(std::int32_t first, std::int32_t second, bool multiplication) {
    // Computed wide and wrapped back, so even absurd operands cannot cause overflow UB.
    const std::int64_t a = first;
    const std::int64_t b = second;
    return static_cast<std::int32_t>(multiplication ? a * b : a + b);
}

// With result 42, typing 4 gives Wait, 42 gives Right and 43 gives Wrong. An answer below the
// result is never Wrong.
Verdict judge(std::int32_t answer, std::int32_t result) {
    if (answer > result)
        return Verdict::Wrong;
    return answer == result ? Verdict::Right : Verdict::Wait;
}

bool isNewBest(std::int32_t score, std::int32_t best) {
    return score > best;
}

std::int32_t averageScore(std::int32_t sumOfScores, std::int32_t attempts) {
    // Negative attempts are treated like none.
    if (attempts <= 0)
        return 0;
    // The division is done in double so that the fraction reaches the rounding rather than being
    // cut off by integer division.
    return roundHalfEven(static_cast<double>(sumOfScores) / attempts);
}

bool averageShown(std::int32_t sumOfScores) {
    return sumOfScores > 0;
}

std::string bestText(std::int32_t best) {
    return "Bester:  " + decimalText(best);
}

std::string averageText(std::int32_t sumOfScores, std::int32_t attempts) {
    return "Durchschnitt " + decimalText(averageScore(sumOfScores, attempts)) + " bei " +
           decimalText(attempts) + " Versuchen";
}

std::string countdownText(double secondsLeft) {
    return decimalText(roundHalfEven(secondsLeft)) + " s";
}

std::string solutionText(std::int32_t result) {
    return "Lösung: " + decimalText(result);
}

std::string rightCountText(std::int32_t count) {
    return "Richtig: " + decimalText(count);
}

} // namespace rechenfest
