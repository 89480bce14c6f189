#pragma once

// Tests of searches over the demo plant: the plant is written once per test suite into a folder of this
// process, its attribute keys are loaded before each test, and an object's element is looked up by GUID.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "interaction/selection/Selection.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::attributes::test {

class SamplePlantTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Root() = std::filesystem::temp_directory_path() / ("qzr_search_plant_" + std::to_string(::getpid()));
        testing::SamplePackage::Write(testing::SamplePlant::Build(), Root());
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(Root()); }
    static std::filesystem::path& Root() {
        static std::filesystem::path root;
        return root;
    }
    void SetUp() override { Package.LoadKeys(); }

    model::elements::ElementIdentifier Element(const testing::SampleObject& object) const {
        model::elements::ElementIdentifier element;
        EXPECT_TRUE(Package.Storage().TryGetElementStorageIdentifier(object.Uid, element));
        return element;
    }

    // The 3D view's selection, which the package's objects are selected in.
    interaction::ScopedSelection ViewSelection;
    testing::SamplePlant Plant = testing::SamplePlant::Build();
    AttributePackage Package{Root(), testing::PackageWriter(Root()).Prefix()};
};

}  // namespace qzr::attributes::test
