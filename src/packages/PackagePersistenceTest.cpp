// A package kept in a project file: its container written and read back, and the containers refused.
#include "packages/PackagePersistence.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/Errors.h"
#include "packages/PackageJson.h"
#include "packages/PackageObject.h"
#include "packages/PackageWorkbook.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::packages {
namespace {

// Gives the message of the ArgumentError thrown by the action, or empty text if nothing was
// thrown, so comparing with a message also proves that the action threw. Exceptions of unrelated
// types pass through and fail the test.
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
    // The whole text is compared, which pins the saved format: one package under its name, and the
    // condition's attribute, comparison and pattern as three parameters in that order. The Base
    // mode of this first condition does not appear in it.
    EXPECT_EQ(
        *container->Content,
        R"({"Packages":{"Pumps":{"Conditions":[{"Type":"Attribute","Parameters":["Type","Like","P*"]}]}}})");
    const auto parsed = PersistencePackageDefinition::Parse(container.get());
    EXPECT_EQ(parsed.Name, "Pumps");
    EXPECT_EQ(parsed.Identifier, id);
    EXPECT_EQ(parsed.Version, version);
    // The parsed package is an object of its own, so the conditions are compared by their rows and
    // not by address.
    EXPECT_EQ(parsed.Definition->AllConditionRows(), pumps.AllConditionRows());

    // Named by the container; a minor version of its own still loads.
    container->Info->Name = "Renamed";
    container->Info->MinorVersion = 7;
    PackagesTree tree(nullptr);
    PackageDefinition& loaded = PackagesPersistenceManager::Load(*container, tree);
    // The JSON text still says "Pumps", so this shows that the metadata's name wins.
    EXPECT_EQ(loaded.Name(), "Renamed");
    // ToModel builds the package in a local folder first; its parent must be the tree's root once
    // it has been handed over.
    EXPECT_EQ(loaded.Parent(), &tree.Root());
    EXPECT_NE(tree.FindItem(&loaded), nullptr);

    // Each refusal works on its own copy of the container, so a changed version or type does not
    // leak into the next case.
    auto wrongVersion = *container;
    wrongVersion.Info->MajorVersion = 2;
    wrongVersion.Info->MinorVersion = 0;
    EXPECT_EQ(ErrorOf([&] { PersistencePackageDefinition::Parse(&wrongVersion); }),
              "Unsupported version: 2.0");
    auto sketch = *container;
    sketch.Info->FeatureType = shared::FeatureTypes::Sketch;
    // The same container gets two different messages, depending on whether Load or Parse meets the
    // wrong type first.
    EXPECT_EQ(ErrorOf([&] { PackagesPersistenceManager::Load(sketch, tree); }),
              "Invalid FeatureType: Sketch");
    EXPECT_EQ(ErrorOf([&] { PersistencePackageDefinition::Parse(&sketch); }), "Wrong feature type: Sketch");
    auto faulty = *container;
    // The metadata is still valid here, so the refusal comes from reading the content: a condition
    // of type "Box" without parameters.
    faulty.Content = R"({"Packages":{"P":{"Conditions":[{"Type":"Box"}]}}})";
    EXPECT_EQ(ErrorOf([&] { PackagesPersistenceManager::Load(faulty, tree); }),
              "File doesn't contain any valid packages");
    // A panel without packages already counts one root item, as the ends of the object tests show.
    // The second is "Renamed", so the refused loads added nothing.
    EXPECT_EQ(tree.RootItems().size(), 2U);
}

}  // namespace
}  // namespace qzr::packages

namespace qzr::packages {
namespace {

TEST(PackageObjectTest, AnObjectKeepsItsPackageInThePanelsTreeAndCopiesWithItsIdentifiers) {
    auto tree = std::make_shared<PackagesTree>(nullptr);
    // The source is static state shared by all package objects, so it has to be set before an
    // object is created and cleared again at the end of the test.
    PackageObject::SetPackagesSource(tree, {}, {}, {});
    auto object = trees::Make<PackageObject>();
    // The name is given before the instance is created; the package itself comes into being in
    // CreateNewInstance.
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
    // A copy keeps both identifiers but gets a package of its own in the panel, with equal
    // condition rows.
    EXPECT_EQ(copy->Identifier(), object->Identifier());
    EXPECT_EQ(copy->VersionIdentifier(), object->VersionIdentifier());
    ASSERT_NE(copy->Package(), nullptr);
    EXPECT_NE(copy->Package(), package);
    EXPECT_EQ(copy->Package()->AllConditionRows(), package->AllConditionRows());
    // One item of the empty panel, the original's package and the copy's package.
    EXPECT_EQ(tree->RootItems().size(), 3U);

    const core::Guid before = object->VersionIdentifier();
    // Finishing an edit gives the object a new version identifier, which tells the edited state
    // from the earlier one.
    object->FinishEditing();
    EXPECT_NE(object->VersionIdentifier(), before);

    // Disposing takes the package out of the panel; an object whose package was deleted there has none.
    object->Dispose();
    EXPECT_EQ(object->Package(), nullptr);
    // Here the package is removed through the panel, behind the object's back. The object must
    // then answer null and not a pointer to the deleted package.
    tree->DeletePackageItem(*tree->FindItem(copy->Package()));
    EXPECT_EQ(copy->Package(), nullptr);
    // Both packages are gone, which leaves the count of an empty panel.
    EXPECT_EQ(tree->RootItems().size(), 1U);
    PackageObject::SetPackagesSource({}, {}, {}, {});
}

// A package object just made has no conditions yet; saved in a project, it reopens as it was, and it
// copies.
TEST(PackageObjectTest, AnObjectWhosePackageHasNoConditionsReopensAndCopies) {
    auto tree = std::make_shared<PackagesTree>(nullptr);
    PackageObject::SetPackagesSource(tree, {}, {}, {});
    auto fresh = trees::Make<PackageObject>();
    fresh->SetName("Draft");
    fresh->CreateNewInstance(nullptr);
    ASSERT_NE(fresh->Package(), nullptr);
    ASSERT_TRUE(fresh->Package()->Conditions.empty());
    trees::ContainerPtr stored;
    // The container arrives through the callback and not as a return value. The lambda writes to
    // `stored` by reference, so that variable must outlive the routine.
    core::Routine write =
        fresh->ToContainer([&](trees::ContainerPtr container) { stored = std::move(container); });
    // The routine does its work in steps, and the container is looked at only after Step has
    // answered false.
    while (write.Step()) {
    }
    ASSERT_NE(stored, nullptr);
    auto reopened = std::dynamic_pointer_cast<PackageObject>(PackageObject::FromContainer(*stored));
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->Package(), nullptr);
    EXPECT_EQ(reopened->Package()->Name(), "Draft");
    EXPECT_TRUE(reopened->Package()->Conditions.empty());
    auto freshCopy = std::dynamic_pointer_cast<PackageObject>(fresh->CreateCopy());
    ASSERT_NE(freshCopy, nullptr);
    EXPECT_EQ(freshCopy->Package()->Name(), "Draft");
    // All three objects put a package into the same panel, so each must be disposed before the
    // count can fall back to that of an empty panel.
    for (auto* made : {fresh.get(), reopened.get(), freshCopy.get()}) {
        made->Dispose();
    }

    EXPECT_EQ(tree->RootItems().size(), 1U);
    PackageObject::SetPackagesSource({}, {}, {}, {});
}

// Opened from the tree's open command, a package file (JSON or workbook) gives one package object per
// package, at the model root or in a folder there named by the package's folders, and the packages
// panel holds the packages.
TEST(PackageFileTest, APackageFileOpensAsPackageObjectsInFoldersNamedByTheirPaths) {
    trees::ObjectTypeRegistry kinds;
    trees::RegisterBaseObjectTypes(kinds);
    // The package kind is registered before the manager is built on this registry; the json and
    // xlsx endings expected below depend on the registered kinds.
    PackageObject::RegisterObjectType(kinds);
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const auto folder =
        std::filesystem::temp_directory_path() / ("qzr_package_file_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    PackageFolder source("Packages");
    // The inner call runs first, so "Pumps" lies within "Area 1". P1 then has the path Area
    // 1/Pumps/P1, while Loose lies directly in the root.
    PackageFolder& pumps = PackageFolder::Create("Pumps", PackageFolder::Create("Area 1", source));
    const std::vector<std::pair<const char*, PackageFolder*>> made = {{"P1", &pumps}, {"Loose", &source}};
    for (const auto& [name, in] : made) {
        PackageDefinition::Create(name, *in).AddCondition(std::make_unique<AttributeCondition>(
            ConsolidationMode::Base, AttributeConditionComparison::Like, "Type", "P*"));
    }
    // Both files are made from the same source folder, so the loop can expect the same objects
    // from either format.
    const std::string json = JsonSaver().CreateJsonString(&source);
    SavingResult rows = ExcelSaver().GetAllRows(source);
    ASSERT_FALSE(rows.HasErrors());
    const std::vector<std::uint8_t> workbook = ExcelSaver::ToBytes(rows.AllRows);
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"packages.json", std::vector<std::uint8_t>(json.begin(), json.end())}, {"packages.xlsx", workbook}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A new panel, tree and manager for each file, so the counts and the undo state do not
        // carry over from the file before.
        auto tree = std::make_shared<PackagesTree>(nullptr);
        PackageObject::SetPackagesSource(tree, {}, {}, {});
        trees::TreeManager manager("Model", kinds);
        trees::SaveLoadManager projects(manager);
        ASSERT_EQ(projects.AllLoadableEndings(), "qzrf|json|xlsx");
        ASSERT_TRUE(projects.Load(path, manager.DocumentRoot()));

        const auto& top = manager.DocumentRoot()->Children();
        ASSERT_EQ(top.size(), 2U);
        EXPECT_EQ(top[0]->Type(), trees::ObjectTypes::Folder);
        // The model gets one folder whose name joins the path, not two nested ones. The panel
        // keeps the real nesting, as P1's path below shows.
        EXPECT_EQ(top[0]->Name(), "Area 1/Pumps");
        ASSERT_EQ(top[0]->Children().size(), 1U);
        auto p1 = std::dynamic_pointer_cast<PackageObject>(top[0]->Children()[0]);
        auto loose = std::dynamic_pointer_cast<PackageObject>(top[1]);
        ASSERT_NE(p1, nullptr);
        ASSERT_NE(loose, nullptr);
        EXPECT_EQ(p1->Name(), "P1");
        EXPECT_EQ(loose->Name(), "Loose");
        ASSERT_NE(p1->Package(), nullptr) << "the panel holds the package";
        EXPECT_EQ(p1->Package()->Path(), (std::vector<std::string>{"Area 1", "Pumps", "P1"}));
        EXPECT_EQ(p1->Package()->AllConditionRows(), pumps.PackageDefinitions()[0]->AllConditionRows());
        ASSERT_NE(loose->Package(), nullptr);
        // Objects from the same file must not share an identifier.
        EXPECT_NE(p1->Identifier(), loose->Identifier());
        EXPECT_TRUE(manager.CanUndo()) << "the move into the folder";

        // A file with an error opens nothing and says where.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << (name.ends_with(".json") ? "{\"Folders\":{}}" : "x");
        // The file now holds JSON with "Folders" but no "Packages", or a single letter that is no
        // workbook.
        EXPECT_FALSE(projects.Load(path, manager.DocumentRoot()));
        // Still the two items of the first load: a failed load leaves the model as it was.
        EXPECT_EQ(manager.DocumentRoot()->Children().size(), 2U);
    }
    // The source is cleared while the test still stands, so that no later test finds this test's
    // panel through the static state.
    PackageObject::SetPackagesSource({}, {}, {}, {});
    PackageObject::UnregisterObjectType(kinds);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qzr::packages
