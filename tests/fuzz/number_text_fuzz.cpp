// Feeds arbitrary text to the number reader, as UTF-16 from the answer field and as bytes from the
// settings file, and arbitrary scores to the average's rounding; both are checked against plain
// models that read the accepted forms character by character and round with integers only.

#include "core/arithmetic.h"
#include "core/number_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

// Characters outside ASCII, many of them looking like (or ending in the byte of) an accepted one,
// so that a reader that narrows, folds or asks a locale is caught.
constexpr char16_t kLookalikes[] = {
    u'\u0130', u'\u0139', u'\u012B', u'\u012D', u'\u0124', u'\u0178', u'\u0158', u'\u0141',
    u'\u0166', u'\u0120', u'\u8030', u'\uFF30', u'\u0B30', u'\u0131', u'\uFF10', u'\uFF19',
    u'\uFF0B', u'\uFF0D', u'\uFF04', u'\uFF58', u'\uFF21', u'\u0660', u'\u0669', u'\u06F0',
    u'\u0966', u'\u2212', u'\u00A0', u'\u3000', u'\u2007', u'\u202F', u'\uFEFF', u'\u00B2',
    u'\u2070', u'\u2010', u'\uFE63', u'\u207B', u'\u00D7', u'\u0445', u'\u0425', u'\u0417',
    u'\u041E', u'\u00BD', u'\u2153', u'\u216B', u'\u0F20', u'\u1040', u'\u00B9', u'\u00AD'};

// A byte below 0x80 is that character, one up to 0xBF a lookalike, and any higher byte takes
// the next two bytes as a raw unit, lone surrogates included.
std::u16string unitsOf(const std::uint8_t* data, std::size_t size) {
    std::u16string units;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (b < 0x80) {
            units += char16_t(b);
        } else if (b < 0xC0) {
            units += kLookalikes[(b - 0x80) % std::size(kLookalikes)];
        } else {
            const unsigned low = i + 1 < size ? data[i + 1] : 0u;
            const unsigned high = i + 2 < size ? data[i + 2] : 0u;
            units += char16_t(low | (high << 8));
            i += 2;
        }
    }
    return units;
}

bool isDecimal(char32_t c) {
    return c >= '0' && c <= '9';
}

bool isHex(char32_t c) {
    return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Blanks, one sign, then decimal digits or a hexadecimal prefix with hexadecimal digits, and
// nothing else; leading zeros never count against the range.
std::optional<std::int32_t> modelRead(const std::u32string& text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::u32string rest = text.substr(at);
    bool hex = true;
    std::u32string digits;
    if (rest.starts_with(U"0x") || rest.starts_with(U"0X")) {
        digits = rest.substr(2);
    } else if (rest.starts_with(U"$") || rest.starts_with(U"x") || rest.starts_with(U"X")) {
        digits = rest.substr(1);
    } else {
        hex = false;
        digits = rest;
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    for (const char32_t c : digits) {
        if (!(hex ? isHex(c) : isDecimal(c))) {
            return std::nullopt;
        }
    }
    const std::size_t firstSignificant = digits.find_first_not_of(U'0');
    const std::u32string significant =
        firstSignificant == std::u32string::npos ? U"" : digits.substr(firstSignificant);
    if (significant.size() > (hex ? 8u : 10u)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char32_t c : significant) {
        const int digit = isDecimal(c) ? int(c - '0') : int((c | 0x20) - 'a' + 10);
        value = value * (hex ? 16 : 10) + digit;
    }
    if (hex) {
        // Eight hexadecimal digits are a bit pattern: the top bit makes it negative.
        if (value > kMax) {
            value -= std::int64_t{1} << 32;
        }
        value = negative ? -value : value;
        return std::int32_t(value > kMax ? value - (std::int64_t{1} << 32) : value);
    }
    value = negative ? -value : value;
    if (value < kMin || value > kMax) {
        return std::nullopt;
    }
    return std::int32_t(value);
}

void checkNumberText(const std::uint8_t* data, std::size_t size) {
    const std::u16string units = unitsOf(data, size);
    const std::u32string wide(units.begin(), units.end());
    require(rechenfest::textToInt(std::u16string_view(units)) == modelRead(wide));

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u32string widened(data, data + size);
    require(rechenfest::textToInt(bytes) == modelRead(widened));
}

// Floor division with the remainder, then up when past the half or at an odd half.
std::int64_t roundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    std::int64_t remainder = numerator % denominator;
    if (remainder < 0) {
        --quotient;
        remainder += denominator;
    }
    if (2 * remainder > denominator || (2 * remainder == denominator && (quotient & 1) != 0)) {
        ++quotient;
    }
    return quotient;
}

std::int32_t modelAverage(std::int32_t sum, std::int32_t attempts) {
    return attempts <= 0 ? 0 : std::int32_t(roundedQuotient(sum, attempts));
}

std::uint64_t wordAt(const std::uint8_t* data, std::size_t size, std::size_t at,
                     std::size_t length) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < length; ++i) {
        word |= std::uint64_t(at + i < size ? data[at + i] : 0u) << (8 * i);
    }
    return word;
}

void checkRounding(const std::uint8_t* data, std::size_t size) {
    const auto sum = std::int32_t(std::uint32_t(wordAt(data, size, 0, 4)));
    const auto attempts = std::int32_t(std::uint32_t(wordAt(data, size, 4, 4)));
    require(rechenfest::averageScore(sum, attempts) == modelAverage(sum, attempts));
    // As the learner counts: small sums over a few attempts, where every tie is met.
    const std::int32_t fewAttempts = std::int32_t(attempts & 0x3f) + 1;
    const std::int32_t smallSum = sum & 0xffff;
    require(rechenfest::averageScore(smallSum, fewAttempts) == modelAverage(smallSum, fewAttempts));
    require(rechenfest::averageText(smallSum, fewAttempts) ==
            "Durchschnitt " + std::to_string(modelAverage(smallSum, fewAttempts)) + " bei " +
                std::to_string(fewAttempts) + " Versuchen");

    // Any real the rounding can meet exactly: a 54-bit integer over a power of two, clamped to
    // the 32-bit range at the ends.
    const std::uint64_t raw = wordAt(data, size, 8, 7);
    const std::int64_t numerator =
        std::int64_t(raw & ((std::uint64_t{1} << 53) - 1)) * ((raw >> 53) & 1 ? -1 : 1);
    const int exponent = int(wordAt(data, size, 15, 1) % 63);
    const double value = std::ldexp(double(numerator), -exponent);
    const std::int64_t rounded = roundedQuotient(numerator, std::int64_t{1} << exponent);
    const std::int64_t clamped = rounded < kMin ? kMin : (rounded > kMax ? kMax : rounded);
    require(rechenfest::roundHalfEven(value) == clamped);
    require(rechenfest::roundHalfEven(-value) ==
            (-rounded < kMin ? kMin : (-rounded > kMax ? kMax : -rounded)));
    require(rechenfest::decimalText(std::int32_t(clamped)) == std::to_string(clamped));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkNumberText(data, size);
    checkRounding(data, size);
    return 0;
}
