#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "math/text/NumberText.h"
#include "testing/base/RunCommand.h"

namespace qzr::math {
namespace {

using qzr::testing::CommandOutput;

// Digits without leading or trailing zeros and the power of ten of the first one: "1.25E-05" and
// "0.0000125" both give "125 -5".
std::string Normalized(std::string text) {
    if (!text.empty() && text[0] == '-') {
        text.erase(0, 1);
    }
    int exponent = 0;
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string::npos) {
        exponent = std::stoi(text.substr(e + 1));
        text.resize(e);
    }
    const std::size_t point = text.find('.');
    int integral = static_cast<int>(point == std::string::npos ? text.size() : point);
    std::string digits;
    for (char c : text) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    std::size_t leading = 0;
    while (leading < digits.size() && digits[leading] == '0') {
        ++leading;
    }
    digits.erase(0, leading);
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
    if (digits.empty()) {
        return "0";
    }
    return digits + " " + std::to_string(exponent + integral - static_cast<int>(leading) - 1);
}

// Python's float formatting is an independent, correctly rounded implementation: repr gives the
// shortest round-trip digits, and its printf-style "%.15G", "%.17G" and "%.3f" follow the same rules
// as the general and fixed formats (exponent form below 1E-04 and from 10^precision, trailing zeros
// dropped, halves to even on the exact binary value).
TEST(NumberTextPeerTest, DigitsMatchPythonsFloatFormatting) {
    const std::string out = CommandOutput(
        "/usr/bin/python3 -c 'import random, struct\n"
        "random.seed(7)\n"
        "values = [0.1, 0.5, 2.5, 0.125, 1e15, 1e16, 1e17, 1e-5, 0.0001, 123.456, 5e-324, "
        "1.7976931348623157e308]\n"
        "while len(values) < 3000:\n"
        "    v = struct.unpack(\"<d\", struct.pack(\"<Q\", random.getrandbits(64)))[0]\n"
        "    if v == v and abs(v) != float(\"inf\"):\n"
        "        values.append(v if random.random() < 0.5 else float(\"%.6g\" % (v % 1e6)))\n"
        "for v in values:\n"
        "    print(struct.pack(\"<d\", v).hex(), repr(v), \"%.15G\" % v, \"%.17G\" % v, \"%.3f\" % v if "
        "abs(v) < 1e30 else \"-\")\n"
        "' 2>&1");
    std::istringstream lines(out);
    std::string bitsHex;
    std::string shortest;
    std::string g15;
    std::string g17;
    std::string f3;
    int count = 0;
    while (lines >> bitsHex >> shortest >> g15 >> g17 >> f3) {
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) {
            bits = bits << 8 | std::stoul(bitsHex.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16);
        }
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        EXPECT_EQ(Normalized(FormatDouble(value)), Normalized(shortest)) << shortest;
        EXPECT_EQ(FormatDouble(value, "G15"), g15);
        EXPECT_EQ(FormatDouble(value, "G17"), g17);
        if (f3 != "-") {
            EXPECT_EQ(FormatDouble(value, "F3"), f3);
        }
        ++count;
    }
    EXPECT_EQ(count, 3000) << out.substr(0, 500);
}

}  // namespace
}  // namespace qzr::math
