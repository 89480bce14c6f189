// The model's attribute stores and mappings read at start-up: a damaged or empty file is a failure that
// names the file and the cause.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "attributes/AttributeInstaller.h"
#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "core/jobs/Routine.h"

namespace qzr::attributes {
namespace {

class AttributeStoresTest : public test::DemoPlantPackageTest {};

// Written as a routine because loading runs in steps. The catch turns a thrown error into text the
// test can search, and done is set on both paths, so it shows that the routine ran to its end. All
// arguments are held by reference and must outlive the routine.
core::Routine LoadCatching(AttributeInstallation& attributes, model::ModelFilePathProvider& paths,
                           std::string& failure, bool& done) {
    try {
        co_yield LoadAttributeStores(attributes, paths);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    done = true;
}

TEST_F(AttributeStoresTest, ADamagedOrEmptyStoreOrMappingIsAFailureNamingTheFile) {
    const model::ModelFilePathProvider& relative = test::Relative();
    const std::vector<std::string> files{
        relative.GetObjectGuidStoreFilePath().Url, relative.GetAttributeStringStoreFilePath().Url,
        relative.GetAttributeSetMappingFileName(AttributeSource::Default).Url,
        relative.GetAttributeLookupGroupMappingFileName(AttributeSource::Default).Url};
    const testing::PackageWriter package(Root());
    for (const std::string& file : files) {
        // The good bytes are kept and written back after both damaged forms have run, so just one
        // file is bad at a time and the failure can be pinned to it.
        const auto good = testing::PackageWriter::ReadFile(Root() / file);
        // Two forms are tried: no bytes at all, and the first half. A file of 1001 bytes is cut to
        // 500.
        const std::vector<std::vector<std::uint8_t>> damaged{
            {}, std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))};
        for (const auto& bytes : damaged) {
            SCOPED_TRACE(file + (bytes.empty() ? " empty" : " cut"));
            package.WriteFile(file, bytes);
            // The cache is reset after the write so that the load meets the changed bytes and not
            // content held from an earlier round.
            platform::FileCacheManager::Reset();
            AttributeInstallation attributes;
            std::string failure;
            bool done = false;
            core::Routine load = LoadCatching(attributes, *Package.Paths, failure, done);
            ASSERT_TRUE(Package.Env.RunUntil([&] { return !load.Step(); }, std::chrono::seconds(60)));
            ASSERT_TRUE(done);
            // Keeps what follows the last slash. Without a slash, rfind gives npos, npos + 1 wraps
            // to 0 and the whole text is used.
            const std::string name = file.substr(file.rfind('/') + 1);
            EXPECT_NE(failure.find(name), std::string::npos) << failure;
        }
        package.WriteFile(file, good);
    }
}

}  // namespace
}  // namespace qzr::attributes
