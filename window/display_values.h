#pragma once

#include "core/number_text.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

// Fills of the problem area: neutral, wrong, right.
inline constexpr QRgb fillWhite = 0xFFFFFFFF;
inline constexpr QRgb fillRed = 0xFFFF0000;
inline constexpr QRgb fillLime = 0xFF00FF00;

inline QString toQString(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

inline QString decimalString(std::int32_t value) {
    return toQString(rechenfest::decimalText(value));
}
