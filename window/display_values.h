/*
 * Colours of the problem area and helpers that turn core UTF-8 text and numbers into QString.
 */
#pragma once

#include "core/number_text.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

// Fills of the problem area: neutral, wrong, right.
inline constexpr QRgb fillWhite = 0xFFFFFFFF;
inline constexpr QRgb fillRed = 0xFFFF0000;
inline constexpr QRgb fillLime = 0xFF00FF00;

inline QString toQString(std::string_view utf8) {
    // The length is passed explicitly, so the view need not end in a null character.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

inline QString decimalString(std::int32_t value) {
    return toQString(rechenfest::decimalText(value));
}
