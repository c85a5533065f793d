#include "core/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace rechenfest {

namespace {

constexpr std::uint64_t kLargestMagnitude = 0x80000000u; // |INT32_MIN|
constexpr std::uint64_t kLargestPattern = 0xFFFFFFFFu;

// Widened before comparing so that a byte >= 0x80 or a UTF-16 unit such as U+0131 can never pass
// for an ASCII character through sign extension or truncation.
char32_t unitOf(char c) {
    return static_cast<unsigned char>(c);
}

char32_t unitOf(char16_t c) {
    return c;
}

int decimalDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') ? static_cast<int>(c - U'0') : -1;
}

int hexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    return -1;
}

// Reads digits up to the end of the text; the running value stops growing past `limit`, so the
// scan stays linear and cannot overflow however many digits follow.
template <typename Char>
std::optional<std::uint64_t> readDigits(std::basic_string_view<Char> digits, unsigned base,
                                        int (*digitOf)(char32_t), std::uint64_t limit) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (Char c : digits) {
        const int digit = digitOf(unitOf(c));
        if (digit < 0)
            return std::nullopt;
        value = value * base + static_cast<unsigned>(digit);
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

template <typename Char> bool startsWithUnit(std::basic_string_view<Char> text, char32_t unit) {
    return !text.empty() && unitOf(text.front()) == unit;
}

// Length of a hexadecimal prefix at the start of `text`, or 0 when there is none.
template <typename Char> std::size_t hexPrefixLength(std::basic_string_view<Char> text) {
    if (startsWithUnit(text, U'$') || startsWithUnit(text, U'x') || startsWithUnit(text, U'X'))
        return 1;
    if (startsWithUnit(text, U'0') &&
        (startsWithUnit(text.substr(1), U'x') || startsWithUnit(text.substr(1), U'X')))
        return 2;
    return 0;
}

template <typename Char> std::optional<std::int32_t> parse(std::basic_string_view<Char> text) {
    while (startsWithUnit(text, U' '))
        text.remove_prefix(1);

    bool negative = false;
    if (startsWithUnit(text, U'+') || startsWithUnit(text, U'-')) {
        negative = startsWithUnit(text, U'-');
        text.remove_prefix(1);
    }

    if (const std::size_t prefix = hexPrefixLength(text)) {
        const auto pattern = readDigits(text.substr(prefix), 16, hexDigit, kLargestPattern);
        if (!pattern)
            return std::nullopt;
        // Unsigned arithmetic wraps, so negating the pattern of INT32_MIN is well defined.
        const auto bits = static_cast<std::uint32_t>(*pattern);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }

    const auto magnitude = readDigits(text, 10, decimalDigit, kLargestMagnitude);
    if (!magnitude || (!negative && *magnitude == kLargestMagnitude))
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(*magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

std::optional<std::int32_t> textToInt(std::u16string_view text) {
    return parse(text);
}

std::optional<std::int32_t> textToInt(std::string_view text) {
    return parse(text);
}

std::string decimalText(std::int32_t value) {
    std::array<char, 16> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::int32_t roundHalfEven(double value) {
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(value))
        return 0;
    // Clamp before rounding so that infinities never reach floor() and the cast stays defined.
    if (value <= kMin)
        return std::numeric_limits<std::int32_t>::min();
    if (value >= kMax)
        return std::numeric_limits<std::int32_t>::max();

    // Both the floor and the difference are exact in this range, so no rounding mode leaks in.
    const double below = std::floor(value);
    const double fraction = value - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        rounded = below + 1.0;
    return static_cast<std::int32_t>(rounded);
}

} // namespace rechenfest
