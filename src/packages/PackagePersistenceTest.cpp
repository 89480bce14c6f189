// A package kept in a project file: its container written and read back, and the containers refused.
#include "packages/PackagePersistence.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "packages/PackageObject.h"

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

namespace qzr::packages {
namespace {

TEST(PackageObjectTest, AnObjectKeepsItsPackageInThePanelsTreeAndCopiesWithItsIdentifiers) {
    auto tree = std::make_shared<PackagesTree>();
    PackageObject::SetPackagesSource(tree, {}, {});
    auto object = trees::Make<PackageObject>();
    object->SetName("Pumps");
    object->CreateNewInstance(nullptr);
    ASSERT_TRUE(object->CreatedSuccessfully());
    PackageDefinition* package = object->Package();
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->Parent(), &tree->Root());
    package->AddCondition(std::make_unique<AttributeCondition>(
        ConsolidationMode::Base, AttributeConditionComparison::Equals, "Type", "Pump"));
    object->Rename("Cooling pumps");
    EXPECT_EQ(package->Name(), "Cooling pumps");

    auto copy = std::dynamic_pointer_cast<PackageObject>(object->CreateCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Identifier(), object->Identifier());
    EXPECT_EQ(copy->VersionIdentifier(), object->VersionIdentifier());
    ASSERT_NE(copy->Package(), nullptr);
    EXPECT_NE(copy->Package(), package);
    EXPECT_EQ(copy->Package()->AllConditionRows(), package->AllConditionRows());
    EXPECT_EQ(tree->RootItems().size(), 3U);

    const core::Guid before = object->VersionIdentifier();
    object->FinishEditing();
    EXPECT_NE(object->VersionIdentifier(), before);

    // Disposing takes the package out of the panel; an object whose package was deleted there has none.
    object->Dispose();
    EXPECT_EQ(object->Package(), nullptr);
    tree->Delete(*tree->FindItem(copy->Package()));
    EXPECT_EQ(copy->Package(), nullptr);
    EXPECT_EQ(tree->RootItems().size(), 1U);
    PackageObject::SetPackagesSource({}, {}, {});
}

}  // namespace
}  // namespace qzr::packages
