// The package's objects index file read by the scene's object repository, from a folder.
#include "model/files/ObjectRepository.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/PlatformInstaller.h"
#include "platform/download/FileDownloader.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::model {
namespace {

// Holds copies of what the repository showed when it announced itself, since the repository is
// gone with its scene by the time the test checks them.
struct Outcome {
    bool Initialized = false;
    bool Error = false;
    std::vector<std::string> Files;
    int Announced = 0;
};

// Starts the repository over a package folder that holds `index` (none: no file) and waits until it
// announces itself.
Outcome LoadIndex(const std::optional<std::string>& index) {
    // The process id keeps test processes that run side by side apart. Calls within one process
    // share the folder, so it is cleared before each use.
    const auto root =
        std::filesystem::temp_directory_path() / ("qzr_object_repository_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Data/objects");
    if (index) {
        // Binary mode keeps "\r\n" and "\n" exactly as given. The unnamed stream closes at the end
        // of the statement, before anything reads the file.
        std::ofstream(root / "Data/objects/qzrobjectsindex.txt", std::ios::binary) << *index;
    }
    testing::RequestTestEnvironment env;
    auto paths = std::make_shared<ModelFilePathProvider>(testing::PackageWriter(root).Prefix());
    auto downloaders = std::make_shared<platform::FileDownloaderFactory>(
        platform::RegisteredRequestHandlers(), paths, nullptr);
    Outcome outcome;
    {
        // The inner scope destroys the scene, and the repository with it, so that the check after
        // it can see that OnDestroy took the instance out of the locator.
        engine::Scene scene;
        // Observed before the component exists, so that its announcement cannot be missed.
        core::InitializationObserver::Observe<ObjectRepository>([&](ObjectRepository* repository) {
            ++outcome.Announced;
            outcome.Initialized = repository->Initialized();
            outcome.Error = repository->Error();
            outcome.Files = repository->ObjectFiles();
        });
        engine::SceneObject::Create("Objects")->AddComponent<ObjectRepository>(downloaders, paths);
        engine::Application::Frame(env.Executor);
        EXPECT_NE(core::InstanceLocator::Resolve<ObjectRepository>(), nullptr);
        EXPECT_TRUE(env.RunUntil([&] { return outcome.Announced > 0; }));
    }
    EXPECT_EQ(core::InstanceLocator::Resolve<ObjectRepository>(), nullptr);
    std::filesystem::remove_all(root);
    return outcome;
}

TEST(ObjectRepositoryTest, ListsTheIndexFilesNonBlankLinesAsWrittenOrFlagsAMissingFile) {
    // Six lines go in: the name, an empty one, three spaces, the padded name, a tab, and a last
    // name without a line break. The three blank ones drop out, and the padding of the fourth
    // stays.
    const auto listed = LoadIndex("crane.qzro\n\n   \r\n  pump skid.qzro \r\n\t\nvalve.qzro");
    EXPECT_TRUE(listed.Initialized);
    EXPECT_FALSE(listed.Error);
    EXPECT_EQ(listed.Files, (std::vector<std::string>{"crane.qzro", "  pump skid.qzro ", "valve.qzro"}));
    EXPECT_EQ(listed.Announced, 1);

    // A byte-order mark is no part of the first name.
    EXPECT_EQ(LoadIndex("\xEF\xBB\xBF"
                        "first.qzro\n")
                  .Files,
              (std::vector<std::string>{"first.qzro"}));

    // The folder exists but the file does not, so the download itself reports the error and no
    // text is parsed.
    const auto missing = LoadIndex(std::nullopt);
    EXPECT_FALSE(missing.Initialized);
    EXPECT_TRUE(missing.Error);
    EXPECT_TRUE(missing.Files.empty());
    EXPECT_EQ(missing.Announced, 1);
}

}  // namespace
}  // namespace qzr::model
