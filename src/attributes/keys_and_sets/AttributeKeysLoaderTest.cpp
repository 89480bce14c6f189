// The model's attribute keys file read by its loader: a damaged or empty file is a failure that names
// the file and the cause, never a model without keys.
#include "attributes/keys_and_sets/AttributeKeysLoader.h"

#include <gtest/gtest.h>

#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"

namespace qzr::attributes {
namespace {

class AttributeKeysLoaderTest : public test::DemoPlantPackageTest {};

TEST_F(AttributeKeysLoaderTest, ADamagedOrEmptyFileIsAFailureNamingTheFileAndTheCause) {
    const std::string relative = test::Relative().GetAttributeKeysFilePath(AttributeSource::Default).Url;
    const testing::PackageWriter package(Root());
    // Read before the first case overwrites the file and written back at the end, because the
    // package folder is written once per suite and not once per test.
    const auto good = testing::PackageWriter::ReadFile(Root() / relative);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* cause;
    };
    // The cut case keeps the first half of the bytes, so 101 bytes would become 50: the file
    // passes the loader's check for an empty buffer and fails only when it is unpacked.
    const std::vector<Case> cases = {
        {"cut", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         "cannot be read: "},
        {"empty", {}, "are empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        package.WriteFile(relative, c.bytes);
        // Reset after the file has changed on disk, so that no case is answered from what an
        // earlier read left in the cache.
        platform::FileCacheManager::Reset();
        // Stays unset until the callback runs, which tells a callback that never came from one
        // that reported a failure.
        std::optional<bool> outcome;
        std::vector<std::string> keys;
        auto loader = std::make_shared<AttributeKeysLoader>(
            AttributeSource::Default, [&](bool success, std::vector<std::string> loaded) {
                outcome = success;
                keys = std::move(loaded);
            });
        Package.Run(loader);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_FALSE(*outcome);
        EXPECT_TRUE(keys.empty());
        EXPECT_NE(loader->Failure().find("attributeKeys.bytes"), std::string::npos) << loader->Failure();
        EXPECT_NE(loader->Failure().find(c.cause), std::string::npos) << loader->Failure();
    }
    package.WriteFile(relative, good);
}

}  // namespace
}  // namespace qzr::attributes
