#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rechenfest {

// The answer field hands over UTF-16, the settings file bytes; both must follow one grammar so a
// number typed by the learner and a number stored on disk are read the same way.
std::optional<std::int32_t> textToInt(std::u16string_view text);
std::optional<std::int32_t> textToInt(std::string_view text);

// Shown to the learner and written to disk, so it must never pick up locale grouping.
std::string decimalText(std::int32_t value);

// Halves go to the even neighbour; NaN gives 0 and out-of-range values saturate.
std::int32_t roundHalfEven(double value);

} // namespace rechenfest
