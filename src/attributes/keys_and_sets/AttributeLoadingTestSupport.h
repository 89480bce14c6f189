/*
 * Gives tests a package on disk, its decoded stores and an executor to run attribute jobs with.
 * The fixture writes the package once per suite; for each test it builds an AttributePackage,
 * which decodes the stores straight from the folder and puts them into the service locator, where
 * the loaders' constructors look for them. The files a job asks for itself go through the
 * downloader factory instead. The locator and the file cache are shared by the whole process, so
 * the package removes its entries and resets the cache when it is destroyed.
 */
#pragma once

// The demo plant package read by address (a folder or a web server) with the services the attribute jobs
// take from the service locator registered as the start-up registers them, and a job executor the tests
// run frame by frame.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeKeysLoader.h"
#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/search/QueryServices.h"
#include "core/services/InstanceLocator.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/files/ZipUtils.h"
#include "platform/PlatformInstaller.h"
#include "platform/cache/FileCacheManager.h"
#include "platform/download/FileDownloader.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::attributes::test {

namespace SM = model::SerializationModel;

// Wraps a whole file as a single chunk whose size is also the total length, so code that expects
// downloaded data can be fed from disk.
inline std::shared_ptr<shared::ChunkedStream::Data> ReadChunked(const std::filesystem::path& file) {
    auto data = std::make_shared<shared::ChunkedStream::Data>();
    data->Chunks.push_back(testing::PackageWriter::ReadFile(file));
    data->Length = static_cast<std::int64_t>(data->Chunks.back().size());
    return data;
}

template <typename T>
T ExtractFile(const std::filesystem::path& file) {
    return model::ZipUtils::Extract<T>(testing::PackageWriter::ReadFile(file));
}

// The package's paths relative to its folder.
inline const model::ModelFilePathProvider& Relative() {
    // Built without the prefix that a package's own provider gets. The paths have to stay
    // relative, since joining an absolute path to a folder with the filesystem's slash operator
    // would replace the folder.
    static const model::ModelFilePathProvider paths;
    return paths;
}

// A custom attribute whose set is given: value to its elements.
class GivenValues final : public ICustomAttribute {
public:
    GivenValues(std::string name, std::unordered_map<std::string, std::vector<ElementIdentifier>> values)
        : _values(std::move(values)) {
        _definition.Name = std::move(name);
    }
    const CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>&,
                                              const ElementIdentifier&) const override {
        // Single look-ups find nothing; the values are offered only as a whole set by
        // GetAttributeValues, which returns a copy.
        return std::nullopt;
    }
    std::optional<std::unordered_map<std::string, std::vector<ElementIdentifier>>> GetAttributeValues()
        const override {
        return _values;
    }

private:
    CustomAttributeDefinition _definition;
    std::unordered_map<std::string, std::vector<ElementIdentifier>> _values;
};

// Members are initialised in the order they are declared and destroyed in the reverse order, so
// their order matters. The constructor's list only decodes files and creates objects; its body
// links them and registers them once they are complete.
class AttributePackage {
public:
    // The package in `root`, read through `prefix`.
    AttributePackage(const std::filesystem::path& root, const std::string& prefix)
        : Paths(std::make_shared<model::ModelFilePathProvider>(prefix)),
          Project(std::make_shared<model::ProjectInfoRepository>()),
          Guids(std::make_shared<SM::ObjectGuidStore>(
              ExtractFile<SM::ObjectGuidStore>(root / Relative().GetObjectGuidStoreFilePath().Url))),
          Strings(std::make_shared<SM::AttributeStringStore>(ExtractFile<SM::AttributeStringStore>(
              root / Relative().GetAttributeStringStoreFilePath().Url))),
          Changeable(std::make_shared<ChangeableAttributeMasterRepositoryManager>()),
          Custom(std::make_shared<CustomAttributeRepositoryManager>()),
          Keys(std::make_shared<AttributeKeyManager>(*Changeable)) {
        // Drops entries left by an earlier package, which may have had the same paths with other
        // content.
        platform::FileCacheManager::Reset();
        // The mappings are filled in for the Default source alone, directly from the folder,
        // before the provider is registered and any job can ask it for a group.
        Paths->AttributeSetMappings[AttributeSource::Default] = ExtractFile<SM::AttributeSetMapping>(
            root / Relative().GetAttributeSetMappingFileName(AttributeSource::Default).Url);
        Paths->AttributeLookupGroupMappings[AttributeSource::Default] =
            ExtractFile<SM::AttributeLookupGroupMapping>(
                root / Relative().GetAttributeLookupGroupMappingFileName(AttributeSource::Default).Url);
        Project->Init(std::make_shared<shared::ChunkedStream>(
            ReadChunked(root / Relative().GetProjectInfoFilePath().Url)));
        Elements = std::make_shared<model::elements::MasterElementStorage>(
            Octree.Init(ReadChunked(root / Relative().GetOctreeFilePath().Url)), nullptr);
        // As the custom attribute manager does when it starts.
        for (auto source : AllAttributeSources) {
            (*Keys)[source].SetCustomAttributeStore((*Custom)[source]);
        }
        Downloaders = std::make_shared<platform::FileDownloaderFactory>(platform::RegisteredRequestHandlers(),
                                                                        Paths, nullptr);
        using core::InstanceLocator;
        InstanceLocator::RegisterInstance(Paths, false);
        InstanceLocator::RegisterInstance(Project, false);
        InstanceLocator::RegisterInstance(Guids, false);
        InstanceLocator::RegisterInstance(Strings, false);
        InstanceLocator::RegisterInstance(Elements, false);
        // Registered under the interface, which is the type the loaders hold. The destructor has
        // to name the same interface to remove it.
        InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(Downloaders, false);
        InstanceLocator::RegisterInstance(Changeable, true);
        InstanceLocator::RegisterInstance(Custom, true);
        InstanceLocator::RegisterInstance(Keys, false);
    }
    ~AttributePackage() {
        using core::InstanceLocator;
        // Entries leave in the reverse order of their registration. This happens in the
        // destructor's body, while the members still hold the objects; the members themselves are
        // destroyed after it.
        InstanceLocator::UnregisterInstance(Keys.get());
        InstanceLocator::UnregisterInstance(Custom.get());
        InstanceLocator::UnregisterInstance(Changeable.get());
        InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(Downloaders.get());
        InstanceLocator::UnregisterInstance(Elements.get());
        InstanceLocator::UnregisterInstance(Strings.get());
        InstanceLocator::UnregisterInstance(Guids.get());
        InstanceLocator::UnregisterInstance(Project.get());
        InstanceLocator::UnregisterInstance(Paths.get());
        platform::FileCacheManager::Reset();
    }

    // Runs a job on the executor until it has finished.
    void Run(const std::shared_ptr<core::IExecutable>& job) {
        // Queuing only hands the job over; RunUntil then drives the executor until the job has
        // finished. If it reports false, the test is marked as failed but goes on, so callers
        // still check their own outcome.
        Env.Executor.EnqueueJob(job);
        EXPECT_TRUE(Env.RunUntil([&] { return job->IsFinished(); }));
    }

    // The keys file read by its loader, as the start-up does.
    void LoadKeys() {
        // Stays false if the callback is never called, so the check after the run covers that case
        // as well as a failed load.
        bool ok = false;
        Run(std::make_shared<AttributeKeysLoader>(
            AttributeSource::Default, [&](bool success, std::vector<std::string> keys) {
                ok = success;
                // The list is sorted before the repository takes it. A failed load gets here too,
                // with an empty list.
                AttributeKeyRepository::SortKeys(keys);
                (*Keys)[AttributeSource::Default].SetAvailableAttributes(std::move(keys));
            }));
        EXPECT_TRUE(ok);
    }

    model::elements::ElementStorage& Storage() const { return Elements->GetThreeDElementStorage(); }
    // What the multi-search queries read of this package (nothing selected).
    QueryServices Queries() const { return QueryServices{.Keys = Keys.get(), .Elements = Elements.get()}; }

    // Declared first, so the executor's environment exists before the services below and outlasts
    // them.
    testing::RequestTestEnvironment Env;
    std::shared_ptr<model::ModelFilePathProvider> Paths;
    std::shared_ptr<model::ProjectInfoRepository> Project;
    std::shared_ptr<SM::ObjectGuidStore> Guids;
    std::shared_ptr<SM::AttributeStringStore> Strings;
    // Needed before Elements, which is built from what Init returns, and destroyed after it.
    model::OctreeRepository Octree;
    std::shared_ptr<model::elements::MasterElementStorage> Elements;
    std::shared_ptr<platform::FileDownloaderFactory> Downloaders;
    std::shared_ptr<ChangeableAttributeMasterRepositoryManager> Changeable;
    std::shared_ptr<CustomAttributeRepositoryManager> Custom;
    // Has to stay below Changeable: it is built from the object that pointer holds, which would
    // not exist yet if the two changed places.
    std::shared_ptr<AttributeKeyManager> Keys;
};

// Tests over the demo plant, written once per suite to a temporary folder and read through the services
// of a fresh AttributePackage in each test.
class DemoPlantPackageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test runs side by side apart, and the suite name keeps the suites
        // of one process apart. Process 4711 running AttributeKeysLoaderTest gets the folder
        // qzr_attributes_4711_AttributeKeysLoaderTest.
        Root() = std::filesystem::temp_directory_path() /
                 ("qzr_attributes_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_suite()->name());
        testing::SamplePackage::Write(testing::SamplePlant::Build(), Root());
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(Root()); }
    // One path for all suites built on this fixture. Each suite sets it anew before its first
    // test, which works because the suites of a process run one after another.
    static std::filesystem::path& Root() {
        static std::filesystem::path root;
        return root;
    }

    // The element of each of the plant's objects, in the plant's order.
    std::vector<ElementIdentifier> PlantElements() const {
        // A Uid that is not found fails the test but still adds an entry, so the element at index
        // i belongs to the plant's object at index i.
        std::vector<ElementIdentifier> elements;
        for (const auto& object : Plant.Objects) {
            ElementIdentifier element;
            EXPECT_TRUE(Package.Storage().TryGetElementStorageIdentifier(object.Uid, element));
            elements.push_back(element);
        }
        return elements;
    }

    // The 3D view's selection, which the package's objects are selected in.
    interaction::ScopedSelection ViewSelection;
    // The package on disk was written from a separate call of Build, so Build has to give the same
    // plant each time for the two to match.
    testing::SamplePlant Plant = testing::SamplePlant::Build();
    // Its constructor already reads files under Root(). That works because SetUpTestSuite runs
    // before the first fixture object is created.
    AttributePackage Package{Root(), testing::PackageWriter(Root()).Prefix()};
};

}  // namespace qzr::attributes::test
