// libFuzzer target for the JSON converters: vectors, rotations, bounds and dates as stored JSON holds
// them, and the formatter. Any text must end in a value or an error of ours.

#include <cstdint>
#include <string_view>

#include "base/Errors.h"
#include "core/json/JsonHelper.h"
#include "core/json/OrderedJson.h"
#include "testing/fuzz/FuzzSeeds.h"

using qzr::core::JsonHelper;

// Writes one well-formed sample per stored form, so that mutation starts from inputs that get past
// the parser. Without a seed folder it does nothing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "vector",
                                JsonHelper::Vector3DToJson(qzr::math::Vector3D(1.5, -2, 3e10), true).dump());
        qzr::testing::WriteSeed(
            *folder, "bounds",
            JsonHelper::BoundsToJson(qzr::math::BoundsD({0, 0, 0}, {1, 2, 3}), false).dump());
        // The quotes turn the text into a JSON string, the only kind of value that reaches the
        // date reader below.
        qzr::testing::WriteSeed(
            *folder, "date",
            "\"" + JsonHelper::DateTimeToJsonString(qzr::core::DateTime(2024, 2, 29, 13, 45, 30)) + "\"");
        qzr::testing::WriteSeed(*folder, "quaternion",
                                std::string_view(R"({"x":0,"y":0,"z":0.7071,"w":0.7071})"));
    }
    return 0;
}

// Each call catches only base::Error, so any other exception escapes and is reported as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        (void)JsonHelper::FormatJson(text);
    } catch (const qzr::base::Error&) {
    }
    // With exceptions turned off, bad text yields a discarded value, which ends the run early.
    const auto json = qzr::core::OrderedJson::parse(text, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    try {
        (void)JsonHelper::JsonToVector3D(&json, true, (size & 1) != 0);
    } catch (const qzr::base::Error&) {
    }
    try {
        (void)JsonHelper::JsonToQuaternion(&json);
    } catch (const qzr::base::Error&) {
    }
    try {
        (void)JsonHelper::JsonToBounds(&json, true);
    } catch (const qzr::base::Error&) {
    }
    if (json.is_string()) {
        try {
            (void)JsonHelper::JsonStringToDateTime(json.get<std::string>());
        } catch (const qzr::base::Error&) {
        }
    }
    return 0;
}
