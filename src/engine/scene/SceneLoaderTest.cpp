#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::engine {
namespace {

// Notes what it finds when it wakes, which shows whether the whole scene was built by then.
class Probe : public Component {
public:
    std::vector<std::string>* log = nullptr;
    std::string sibling;

protected:
    void Awake() override {
        if (log != nullptr) {
            log->push_back(sceneObject().name() +
                           (SceneObject::Find(sibling) != nullptr ? " sees " : " misses ") + sibling);
        }
    }
    void OnDestroy() override {
        if (log != nullptr) {
            log->push_back(sceneObject().name() + " destroyed");
        }
    }
};

class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { SceneLoader::Clear(); }
    void TearDown() override { SceneLoader::Clear(); }

    std::vector<std::string> RootNames() const {
        std::vector<std::string> names;
        for (SceneObject* root : scene.rootObjects()) {
            names.push_back(root->name());
        }
        return names;
    }

    // A scene of one root object named after it.
    void RegisterPlain(int number, const std::string& name) {
        SceneLoader::Register(number, name, [name](Scene& s) { s.CreateObject(name); });
    }

    // Before the scene: tearing the scene down still writes to the log.
    std::vector<std::string> log;
    Scene scene;
};

TEST_F(SceneLoaderTest, TheMainViewReplacesTheStartScreenExceptKeptTrees) {
    SceneObject* start = SceneObject::Create("StartScreen");
    auto* probe = start->AddComponent<Probe>();
    probe->log = &log;
    SceneObject* kept = SceneObject::Create("Logger");
    DontDestroyOnLoad(kept);

    SceneLoader::Register(SceneLoader::kMainViewScene, SceneLoader::kMainViewSceneName, [this](Scene& s) {
        log.push_back("main view built");
        SceneObject* management = s.CreateObject("ManagementObject");
        auto* p = management->AddComponent<Probe>();
        p->log = &log;
        p->sibling = "ScreenCanvas";
        s.CreateObject("ScreenCanvas");
    });
    SceneLoader::LoadMainView();

    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Logger", "ManagementObject", "ScreenCanvas"}));
    EXPECT_EQ(log, (std::vector<std::string>{"StartScreen destroyed", "main view built",
                                             "ManagementObject sees ScreenCanvas"}));
}

TEST_F(SceneLoaderTest, TabScenesLoadInNumberOrderBesideTheMainViewAndGapsAreReported) {
    testing::ScopedLogCapture capture;
    // Registered out of order, with one tab scene failing and two missing.
    for (int number : {9, 4, 17, 5, 6, 8, 7, 12, 10, 11, 13, 16, 15}) {
        if (number == 16) {
            SceneLoader::Register(number, "Tab16", [](Scene& s) {
                s.CreateObject("Tab16 part");
                throw std::runtime_error("broken tab");
            });
        } else {
            RegisterPlain(number, "Tab" + std::to_string(number));
        }
    }
    RegisterPlain(3, "Other3");
    RegisterPlain(18, "Other18");
    SceneObject::Create("MainView");

    SceneLoader::LoadTabScenesAdditive();

    EXPECT_EQ(RootNames(),
              (std::vector<std::string>{"MainView", "Tab4", "Tab5", "Tab6", "Tab7", "Tab8", "Tab9", "Tab10",
                                        "Tab11", "Tab12", "Tab13", "Tab15", "Tab16 part", "Tab17"}));
    EXPECT_EQ(capture->Count(core::LogLevel::Warning, "Tab scene 14 is not registered"), 1);
    EXPECT_EQ(capture->Count(core::LogLevel::Error, "Loading tab scene 16 (Tab16) failed: broken tab"), 1);
}

TEST_F(SceneLoaderTest, ScenesLoadByNumberOrNameInEitherMode) {
    RegisterPlain(2, "Second");
    RegisterPlain(3, "Third");
    SceneObject::Create("Before");

    SceneLoader::LoadScene("Second", LoadSceneMode::Additive);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Before", "Second"}));
    SceneLoader::LoadScene(3);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Third"}));
    SceneLoader::LoadScene(2, LoadSceneMode::Additive);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Third", "Second"}));
}

TEST_F(SceneLoaderTest, RegistryErrors) {
    RegisterPlain(2, "Second");
    EXPECT_TRUE(SceneLoader::Contains(2));
    EXPECT_TRUE(SceneLoader::Contains("Second"));
    EXPECT_THROW(RegisterPlain(2, "Other"), base::ArgumentError);
    EXPECT_THROW(RegisterPlain(3, "Second"), base::ArgumentError);
    EXPECT_THROW(RegisterPlain(-1, "Negative"), base::ArgumentOutOfRangeError);
    EXPECT_THROW(RegisterPlain(3, ""), base::ArgumentError);
    EXPECT_THROW(SceneLoader::Register(3, "Empty", nullptr), base::ArgumentNullError);

    // Loading what is not there changes nothing, even in single mode.
    SceneObject::Create("Before");
    EXPECT_THROW(SceneLoader::LoadMainView(), base::KeyNotFoundError);
    EXPECT_THROW(SceneLoader::LoadScene("Missing"), base::KeyNotFoundError);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Before"}));

    EXPECT_TRUE(SceneLoader::Unregister(2));
    EXPECT_FALSE(SceneLoader::Unregister(2));
    EXPECT_FALSE(SceneLoader::Contains("Second"));
}

}  // namespace
}  // namespace qzr::engine
