#include "core/json/JsonHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/json/JsonConverters.h"
#include "core/json/OrderedJson.h"
#include "testing/base/RunCommand.h"

namespace qzr::core {
namespace {

using qzr::testing::CommandOutput;

// Python's json module reads the laid-out text and finds the same document as the compact text, so the
// layout changed nothing but white space, also around escaped quotes and backslashes in strings.
TEST(JsonHelperPeerTest, LaidOutTextIsTheSameDocumentForPython) {
    const core::OrderedJson document = core::OrderedJson::parse(
        R"({"name":"P-101 \"main\" pump, {spare}","path":"C:\\plant\\","list":[1,[2,3],{}],)"
        R"("nested":{"a":{"b":[true,false,null]},"c":"x:y"},"empty":[],"unicode":"Ölfilter ✓"})");
    const std::string formatted = JsonHelper::FormatJson(document.dump());
    const auto dir = std::filesystem::temp_directory_path() / ("qzr_jsonpeer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "formatted.json") << formatted;
    std::ofstream(dir / "compact.json") << document.dump();

    const std::string out = CommandOutput(
        "/usr/bin/python3 -c 'import json, sys\n"
        "a = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
        "b = json.load(open(sys.argv[2], encoding=\"utf-8\"))\n"
        "print(\"same\" if a == b else \"different\")' " +
        (dir / "formatted.json").string() + " " + (dir / "compact.json").string() + " 2>&1");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(out, "same\n");
}

// The value converters' output is plain JSON that Python reads back to the same numbers and texts.
TEST(JsonHelperPeerTest, ConverterOutputReadsBackInPython) {
    JsonSerializerSettings settings;
    settings.Converters = {std::make_shared<Vector3DConverter>(), std::make_shared<BoundsDConverter>(),
                           std::make_shared<Color32Converter>()};
    core::OrderedJson doc = core::OrderedJson::object();
    doc["v"] = settings.ToJson(math::Vector3D(0.1, -2.5e-7, 12345678.9));
    math::BoundsD box;
    box.SetBoundsFromMinAndMax({-1, -2, -3}, {4, 5, 6});
    doc["b"] = settings.ToJson(box);
    doc["c"] = settings.ToJson(math::types::Color32(1, 2, 254, 255));
    const std::string out = CommandOutput(
        "/usr/bin/python3 -c 'import json, sys\n"
        "d = json.loads(sys.argv[1])\n"
        "print(repr(d[\"v\"][\"X\"]), repr(d[\"v\"][\"Y\"]), repr(d[\"v\"][\"Z\"]), "
        "d[\"b\"][\"Max\"][\"Z\"], d[\"c\"])' '" +
        doc.dump() + "' 2>&1");
    EXPECT_EQ(out, "0.1 -2.5e-07 12345678.9 6.0 #0102FEFF\n");
}

}  // namespace
}  // namespace qzr::core
