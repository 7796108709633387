#include "gameplay/level/HitInfo.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace gameplay {

namespace {

// The general decimal form of a float: its shortest round-trip digits, written out as a plain
// decimal ("100000", "0.0001") and only far from 1 with an exponent ("1E+07", "1.5E-05").
// Shortest-length output alone would write 100000 as "1e+05".
std::string DecimalText(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0.0f ? "-Infinity" : "Infinity";
    }
    char sci[32];
    const auto result = std::to_chars(sci, sci + sizeof(sci), value, std::chars_format::scientific);
    if (result.ec != std::errc{}) {
        return {};
    }
    // sci reads [-]d[.ddd]e(+|-)XX
    const std::string_view text(sci, static_cast<std::size_t>(result.ptr - sci));
    const std::size_t e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int count = static_cast<int>(digits.size());
    // Plain decimals from 0.0001 up to the float's seven significant digits.
    constexpr int kMinPlainExponent = -4;
    constexpr int kFloatDigits = 7;
    const int maxPlainExponent = (count > kFloatDigits ? count : kFloatDigits) - 1;

    std::string out = negative ? "-" : "";
    if (exponent < kMinPlainExponent || exponent > maxPlainExponent) {
        out += digits.substr(0, 1);
        if (count > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) {
            out += '0';
        }
        out += std::to_string(magnitude);
        return out;
    }
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent + 1 >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(exponent + 1));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return out;
}

}  // namespace

std::string HitInfo::ToString() const {
    return "Reward: " + DecimalText(reward) + " / How good: " + DecimalText(howGoodWasHit);
}

}  // namespace gameplay
