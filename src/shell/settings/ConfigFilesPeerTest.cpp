// Configuration files against an independent JSON reader and writer: Python's json module reads what we
// write (numbers, booleans, texts with braces and quotes, the tab layout), and we read what it writes
// (escaped non-ASCII text, another indentation).

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/state/GuiStateHandler.h"
#include "shell/MenuItemManager.h"
#include "shell/settings/ConfigModel.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsLoader.h"
#include "shell/settings/SettingsTargets.h"
#include "testing/base/RunCommand.h"

namespace qzr::shell::settings {
namespace {

using qzr::testing::CommandOutput;

// Sends configuration files through Python's json module in both directions, so that a mistake
// shared by our own reader and writer cannot hide. The first test loads a document into live
// targets, saves it and compares what a Python script prints about the file. The second lets
// Python write a file and checks the values GlobalConfigModel reads from it. Both work on files in
// the temporary directory whose names end in the process id, which keeps test processes running
// side by side apart.
std::filesystem::path Temporary(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

TEST(ConfigFilesPeerTest, PythonReadsTheFilesWeWrite) {
    core::GuiStateHandler store;
    SettingsTargets targets;
    auto config = GlobalConfigModel::FromJson(R"({"ConfigVersion": 4,
        "UserSettings": [{"AutomaticLabelingAttributes": ["Tag {1}", "Quote \" and \\ slash"], "Avatar": {"a": [1, 2]}}],
        "CommonSettings": [{"HiddenMenuItems": ["Fit"], "KioskMode": false}],
        "Views": [{"Name": "Pump {area}", "ActiveAspects": ["Pipes"], "HighlightEnabled": true}]})");
    // An assertion rather than an expectation, because the lines below dereference config.
    ASSERT_NE(config, nullptr);
    // Saving takes the live values: the program runs with the file's.
    MenuItemManager menu;
    targets.MenuItems = [&menu] { return &menu; };
    targets.GuiState = [&store] { return &store; };
    // Loading has to come before the update: the update collects the live values, which are the
    // file's only once they have been loaded into the targets.
    SettingsController::LoadSettings(targets, *config->Settings);
    UpdateConfigModelTask::Update(targets, *config->Settings);
    // The += appends to the file name without a separator, so process 4711 gets
    // "qzr-config-peer-4711.qzr".
    const auto file = Temporary("qzr-config-peer") += ".qzr";
    {
        // The inner block closes the stream, so the whole text is on disk before Python opens the
        // file.
        std::ofstream out(file, std::ios::binary);
        out << config->ToJson();
    }
    // Prints one line per check. The type name on the first line tells the integer 4 from 4.0 or
    // the text "4".
    const std::string script =
        "import json,sys\n"
        "text=open(sys.argv[1],encoding='utf-8').read()\n"
        "d=json.loads(text)\n"
        "u=d['UserSettings'][0]; c=d['CommonSettings'][0]\n"
        "print(d['ConfigVersion'], type(d['ConfigVersion']).__name__)\n"
        "print(json.dumps(u['AutomaticLabelingAttributes']))\n"
        "print(json.dumps(u['Avatar'], sort_keys=True))\n"
        "print(c['NearClipPlane'], c['FarClipPlane'], c['LodTrianglesLimit'], c['KioskMode'], "
        "c['HiddenMenuItems'])\n"
        "print(u['FlightMode'], u['CommonViews'], u['HighlightStyle'], u['BackgroundItemOpacity'])\n"
        "print(d['Views'][0]['Name'], d['Views'][0]['HighlightEnabled'])\n"
        "print(text.startswith('{\\n\\t\"ConfigVersion\": 4,\\n'))\n";
    const auto scriptFile = Temporary("qzr-config-peer") += ".py";
    {
        std::ofstream out(scriptFile);
        out << script;
    }
    // Error output is merged in, so a Python traceback shows up in the failed comparison.
    const std::string output =
        CommandOutput("/usr/bin/python3 '" + scriptFile.string() + "' '" + file.string() + "' 2>&1");
    // True and False are Python's spelling of the parsed booleans. The clip planes, the triangle
    // limit and the flight mode are not in the text above; they were filled in on the way to the
    // file.
    EXPECT_EQ(output,
              "4 int\n"
              "[\"Tag {1}\", \"Quote \\\" and \\\\ slash\"]\n"
              "{\"a\": [1, 2]}\n"
              "0.1 10000.0 1000000 False ['Fit']\n"
              "orbit True #ff0000 26\n"
              "Pump {area} True\n"
              "True\n");
    std::filesystem::remove(file);
    std::filesystem::remove(scriptFile);
}

TEST(ConfigFilesPeerTest, WeReadTheFilesPythonWrites) {
    const auto file = Temporary("qzr-config-python") += ".qzr";
    const std::string command =
        "/usr/bin/python3 -c 'import json,sys\n"
        "d={\"ConfigVersion\":4,\"UserSettings\":[{\"LocalizationLanguage\":\"de\",\"TreeConfig\":[\"Anlage "
        "\\u00e4\","
        "\"\\u6c34\"]}],\"CommonSettings\":[{\"LodFrustumTrianglesFactor\":\"0.75\",\"LodAlwaysLoadHighest\":"
        "True}],"
        "\"Tags\":[{\"GameObjectId\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"FontColor\":\"#00ff00\","
        "\"Position\":{\"x\":1,\"y\":2,\"z\":3},\"Text\":\"Gr\\u00fc\\u00dfe\"}]}\n"
        "json.dump(d, open(sys.argv[1],\"w\"), indent=3, ensure_ascii=True)' '" +
        file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto config = GlobalConfigModel::FromJson(text);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->Settings->LocalizationLanguage(), "de");
    EXPECT_EQ(config->Settings->TreeConfig(), (std::vector<std::string>{"Anlage \u00e4", "\u6c34"}));
    // The file holds the text "0.75", so this covers the reader's conversion from text. 0.75 is
    // exact in binary, which allows the plain comparison.
    EXPECT_EQ(config->Settings->LodFrustumTrianglesFactor(), 0.75);
    EXPECT_EQ(config->Settings->LodAlwaysLoadHighest(), true);
    // The count must hold before the first comment is accessed.
    ASSERT_EQ(config->Comments.size(), 1U);
    EXPECT_EQ(config->Comments[0].Text, "Gr\u00fc\u00dfe");
    EXPECT_TRUE(config->ExtractedAreas[ConfigAreas::Tags]);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace qzr::shell::settings
