// A package kept in a project file: its container written and read back, and the containers refused.
#include "packages/PackagePersistence.h"

#include <gtest/gtest.h>

#include "base/Errors.h"

namespace qzr::packages {
namespace {

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const base::ArgumentError& error) {
        return error.what();
    }
    return {};
}

TEST(PackagePersistenceTest, AContainerReadsBackIntoThePanelsTopFolder) {
    PackageFolder root("Packages");
    PackageDefinition& pumps = PackageDefinition::Create("Pumps", root);
    pumps.AddCondition(std::make_unique<AttributeCondition>(
        ConsolidationMode::Base, AttributeConditionComparison::Like, "Type", "P*"));
    const core::Guid id = core::Guid::NewGuid();
    const core::Guid version = core::Guid::NewGuid();
    auto container =
        PackagesPersistenceManager::ToPersistencePackageDefinition(pumps, id, version).ToContainer();
    ASSERT_TRUE(container->Info);
    EXPECT_EQ(container->Info->FeatureType, shared::FeatureTypes::Package);
    EXPECT_EQ(container->Info->MajorVersion, 1);
    EXPECT_EQ(
        *container->Content,
        R"({"Packages":{"Pumps":{"Conditions":[{"Type":"Attribute","Parameters":["Type","Like","P*"]}]}}})");
    const auto parsed = PersistencePackageDefinition::Parse(container.get());
    EXPECT_EQ(parsed.Name, "Pumps");
    EXPECT_EQ(parsed.Identifier, id);
    EXPECT_EQ(parsed.Version, version);
    EXPECT_EQ(parsed.Definition->AllConditionRows(), pumps.AllConditionRows());

    // Named by the container; a minor version of its own still loads.
    container->Info->Name = "Renamed";
    container->Info->MinorVersion = 7;
    PackagesTree tree;
    PackageDefinition& loaded = PackagesPersistenceManager::Load(*container, tree);
    EXPECT_EQ(loaded.Name(), "Renamed");
    EXPECT_EQ(loaded.Parent(), &tree.Root());
    EXPECT_NE(tree.FindItem(&loaded), nullptr);

    auto wrongVersion = *container;
    wrongVersion.Info->MajorVersion = 2;
    wrongVersion.Info->MinorVersion = 0;
    EXPECT_EQ(ErrorOf([&] { PersistencePackageDefinition::Parse(&wrongVersion); }),
              "Unsupported version: 2.0");
    auto sketch = *container;
    sketch.Info->FeatureType = shared::FeatureTypes::Sketch;
    EXPECT_EQ(ErrorOf([&] { PackagesPersistenceManager::Load(sketch, tree); }),
              "Invalid FeatureType: Sketch");
    EXPECT_EQ(ErrorOf([&] { PersistencePackageDefinition::Parse(&sketch); }), "Wrong feature type: Sketch");
    auto faulty = *container;
    faulty.Content = R"({"Packages":{"P":{"Conditions":[{"Type":"Box"}]}}})";
    EXPECT_EQ(ErrorOf([&] { PackagesPersistenceManager::Load(faulty, tree); }),
              "File doesn't contain any valid packages");
    EXPECT_EQ(tree.RootItems().size(), 2U);
}

}  // namespace
}  // namespace qzr::packages
