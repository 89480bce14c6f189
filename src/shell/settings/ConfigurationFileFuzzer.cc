// libFuzzer target for configuration files (the user's, a package's, an imported one): any text ends in a
// configuration or an error of ours, legacy versions upgraded and filters read on the way, never a crash;
// a configuration that was read is written in a form that reads again.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "math/conversions/CoordinateConversions.h"
#include "shell/settings/ConfigModel.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Views convert their camera without a model's coordinates: the warning would come on every run.
    qzr::math::Extensions::SetWarningSink([](std::string_view) {});
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "current.qzr", std::string_view(R"({"ConfigVersion": 4,
    "CurrentViewSettings": [{"Name": "Default View", "Camera": {"Position": {"x": 1, "y": 2, "z": 3},
        "Rotation": {"x": 0, "y": 0, "z": 0, "w": 1}}, "ActiveAspects": 7,
        "DayNightCycleStartTime": "2024-05-01T12:30:00"}],
    "Views": [{"Name": "Pump room", "Filters": [{"UserGroup": "operators"}]}],
    "Tags": [{"GameObjectId": "0f8fad5b-d9cb-469f-a165-70867728950e", "Text": "Valve", "FontSize": 3,
        "FontColor": "#ff000080", "Position": {"x": 0, "y": 1, "z": 0},
        "Markup": {"Commands": [{"CommandType": "Circle"}, {"CommandType": "Line", "Points": []}]}}],
    "CommonSettings": [{"Filters": [{"DeviceType": "linux"}, {"UserName": "anna", "DeviceName": "x"}],
        "RenderQualityLevel": "Low", "TreeConfig": ["Site"]}, {"FarClipPlane": 500}],
    "UserSettings": [{"KioskMode": true, "HiddenMenuItems": ["Measure"], "LodFrustumTrianglesFactor": "0.5"}]})"));
        qzr::testing::WriteSeed(*folder, "legacy.qzr", std::string_view(R"({"ConfigVersion": 2, "Views": [
    {"Name": "Default View", "camera": {}, "UIScale": 1, "GuiStates": {"ShowEmptyAttributes": true},
     "Comments": [{"GameObjectId": "0f8fad5b-d9cb-469f-a165-70867728950e", "Text": "a"}]},
    {"Name": "Other", "FieldOfView": 40}]})"));
        qzr::testing::WriteSeed(*folder, "unversioned.qzr",
                                std::string_view(R"({"Name": "Default View", "CommonViews": false})"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto model = qzr::shell::settings::GlobalConfigModel::FromJson(text);
    if (model == nullptr) {
        return 0;
    }
    const std::string written = model->ToJson();
    if (qzr::shell::settings::GlobalConfigModel::FromJson(written) == nullptr) {
        std::abort();
    }
    return 0;
}
