#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rechenfest {

// Wait lets the learner keep typing while the answer could still grow into the result.
enum class Verdict { Wait, Right, Wrong };

// What each calculation mode shows and allows: the sign between the numbers, the word a screen
// reader says for it, and the largest number either slider can choose.
struct Mode {
    std::string_view sign;
    std::string_view spokenSign;
    int sliderMaximum;
};
inline constexpr Mode additionMode{"+", "plus", 100};
inline constexpr Mode multiplicationMode{"x", "mal", 20};
constexpr const Mode& modeOf(bool multiplication) {
    return multiplication ? multiplicationMode : additionMode;
}

std::int32_t problemResult(std::int32_t first, std::int32_t second, bool multiplication);
Verdict judge(std::int32_t answer, std::int32_t result);

// A tie does not count, so equalling the record earns no fanfare.
bool isNewBest(std::int32_t score, std::int32_t best);

// Gives 0 when there are no attempts yet.
std::int32_t averageScore(std::int32_t sumOfScores, std::int32_t attempts);

// The average label keeps its previous text until some attempt has scored a point.
bool averageShown(std::int32_t sumOfScores);

// Labels of the drill window, as UTF-8.
std::string bestText(std::int32_t best);
std::string averageText(std::int32_t sumOfScores, std::int32_t attempts);
std::string countdownText(double secondsLeft);
std::string solutionText(std::int32_t result);
std::string rightCountText(std::int32_t count);

} // namespace rechenfest
