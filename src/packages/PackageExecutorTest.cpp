// Packages evaluated over the demo plant: attribute conditions run the real attribute search, volume
// conditions test the plant's boxes, and the execution jobs select, hide and count what they find.
#include "packages/PackageExecutor.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "attributes/search/SamplePlantTestSupport.h"
#include "core/text/Utf8.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/ElementStorage.h"
#include "packages/PackageContext.h"
#include "packages/PackageJson.h"

namespace qzr::packages {
namespace {

// The expected sets come from the plant's raw attribute lists instead of the search under test, so
// an error in the search cannot hide in the expectation.
class PackagePlantTest : public attributes::test::SamplePlantTest {
protected:
    IdSet Oracle(const std::string& key, const std::function<bool(const std::string&)>& holds) const {
        IdSet ids;
        for (const auto& object : Plant.Objects) {
            for (const auto& a : object.Attributes) {
                // Keys compare without regard to case, as the conditions do. One matching
                // attribute is enough, so an object that carries the key twice qualifies if either
                // value holds.
                if (core::Utf8::EqualsIgnoreCase(a.Key, key) && holds(a.Value)) {
                    ids.insert(Element(object));
                    break;
                }
            }
        }
        return ids;
    }
    // The sample plant's objects and the test's executor.
    PackageServices Services() {
        // The two empty members are services these tests do without.
        return PackageServices{
            [this] { return Package.Elements.get(); }, {}, [this] { return &Package.Env.Executor; }, {}};
    }
    // Runs an executor for `item` to its end.
    void Run(const std::shared_ptr<PackagesTree>& tree, const std::shared_ptr<BasePackageItem>& item,
             PackageExecutor::Mode mode) {
        Package.Run(std::make_shared<PackageExecutor>(tree, item, mode, Services()));
        // A job can reach its end and still have logged an error, so the log is checked after each
        // run as well.
        EXPECT_TRUE(Package.Env.Log->Texts(core::LogLevel::Error).empty())
            << ::testing::PrintToString(Package.Env.Log->Texts(core::LogLevel::Error));
    }
    IdSet AllIds() const {
        IdSet all;
        for (const auto& id : Package.Storage().Ids()) {
            all.insert(id);
        }
        return all;
    }
    IdSet Enabled() const {
        IdSet on;
        for (auto&& p : Package.Storage().AllElementProperties()) {
            if (p.GetEnabled()) {
                on.insert(p.Id());
            }
        }
        return on;
    }
    // The tree gets a plain pointer to the fixture's selection, so it must not be used after the
    // fixture is gone.
    std::shared_ptr<PackagesTree> TreeFromJson(const std::string& json) {
        auto tree = std::make_shared<PackagesTree>(&*ViewSelection);
        LoadingResult loaded = JsonLoader().ParseRawJson(json);
        // A count of -1 lists all errors in the failure text.
        EXPECT_FALSE(loaded.HasErrors()) << loaded.ErrorsToString(-1);
        tree->AddFromFolder(*loaded.RootFolder);
        return tree;
    }
};

TEST_F(PackagePlantTest, AttributeConditionsFindWhatTheSearchFinds) {
    // The key "type" and the value "VESSEL" differ in case from the plant's spelling on purpose:
    // the comparison has to ignore case for both.
    auto tree = TreeFromJson(
        R"({"Packages":{"Vessels":{"Conditions":[{"Type":"Attribute","Parameters":["type","==","VESSEL"]}]},)"
        R"("Steam or drums":{"Conditions":[{"Type":"Attribute","Parameters":["Service","Like","st*"]},)"
        R"({"Type":"Attribute","Consolidation":"Or","Parameters":["Type","==","Drum"]}]},)"
        R"("Not beams":{"Conditions":[{"Type":"Attribute","Parameters":["Type","!=","Beam"]}]}}})");
    // A run without an item must finish at once and harmlessly; it records no counts.
    Run(tree, nullptr, PackageExecutor::Mode::RefreshOnly);
    // Running the Unassigned row counts every other package first, so this one run fills in all
    // the counts read below.
    Run(tree, tree->UnassignedItem(), PackageExecutor::Mode::RefreshOnly);
    const auto vessels =
        Oracle("Type", [](const std::string& v) { return core::Utf8::EqualsIgnoreCase(v, "Vessel"); });
    ASSERT_FALSE(vessels.empty());
    // The pattern "st*" restated by hand: at least two characters, the first two being "st" in
    // either case. The length test keeps a one-letter value from being compared.
    auto steamOrDrums = Oracle("Service", [](const std::string& v) {
        return v.size() >= 2 && core::Utf8::EqualsIgnoreCase(v.substr(0, 2), "st");
    });
    const auto drums =
        Oracle("Type", [](const std::string& v) { return core::Utf8::EqualsIgnoreCase(v, "Drum"); });
    // The Or of the two conditions is a union, so an object that meets both is expected once.
    steamOrDrums.insert(drums.begin(), drums.end());
    const auto beams =
        Oracle("Type", [](const std::string& v) { return core::Utf8::EqualsIgnoreCase(v, "Beam"); });
    const IdSet all = AllIds();
    std::map<std::string, std::int32_t> counts;
    for (const auto& item : tree->GetChildPackages(nullptr)) {
        // The count is empty until a result has been recorded, so this also proves that the run
        // reached each package.
        ASSERT_TRUE(item->Count()) << item->Package()->Name();
        counts[item->Package()->Name()] = *item->Count();
    }
    EXPECT_EQ(counts["Vessels"], static_cast<std::int32_t>(vessels.size()));
    EXPECT_EQ(counts["Steam or drums"], static_cast<std::int32_t>(steamOrDrums.size()));
    // Subtracting the beams from all elements means that an object without a Type attribute is
    // expected to satisfy "!=" too.
    EXPECT_EQ(counts["Not beams"], static_cast<std::int32_t>(all.size() - beams.size()));
    // Every object that is no beam is in "Not beams", so the beams are what no package finds.
    EXPECT_EQ(counts["Unassigned"], static_cast<std::int32_t>(beams.size()));

    // Selecting the vessels selects exactly them.
    // Loaded packages come in name order after the Unassigned row.
    const auto items = tree->GetChildPackages(nullptr);
    // The Unassigned row plus three packages. In name order they are "Not beams", "Steam or drums"
    // and "Vessels", which puts the vessels at index 3.
    ASSERT_EQ(items.size(), 4U);
    EXPECT_EQ(items[3]->Package()->Name(), "Vessels");
    Run(tree, items[3], PackageExecutor::Mode::Select);
    const auto selected = ViewSelection->SelectedObjects();
    // Compared as sets, because the order of the selected objects is of no concern.
    EXPECT_EQ(IdSet(selected.begin(), selected.end()), vessels);
}

TEST_F(PackagePlantTest, ShowOnlyHideAndTheBackupOfTheVisibility) {
    auto tree = TreeFromJson(
        R"({"SubFolders":{"Area":{"Packages":{"Drums":{"Conditions":[{"Type":"Attribute","Parameters":)"
        R"(["Type","==","Drum"]}]}}}}})");
    const auto drums =
        Oracle("Type", [](const std::string& v) { return core::Utf8::EqualsIgnoreCase(v, "Drum"); });
    ASSERT_FALSE(drums.empty());
    // The first root item is the Unassigned row, so the loaded folder is the second.
    const std::shared_ptr<BasePackageItem> folder = tree->RootItems()[1];
    ASSERT_TRUE(folder->IsFolder());
    // Run on the folder, the job works on the packages below it, here just "Drums".
    Run(tree, folder, PackageExecutor::Mode::ShowOnly);
    EXPECT_EQ(Enabled(), drums);
    // Hide touches only the drums. The other elements were already hidden by the show-only run, so
    // nothing is left visible.
    Run(tree, folder, PackageExecutor::Mode::Hide);
    EXPECT_TRUE(Enabled().empty());
    // Show leaves the elements outside the package hidden, so the drums come back alone. This
    // order of runs is what tells Show from ShowOnly.
    Run(tree, folder, PackageExecutor::Mode::Show);
    EXPECT_EQ(Enabled(), drums);

    // The backup records the visibility before the filter changes it.
    const auto& drumItem = folder->Children()[0];
    // The unassigned elements are those that are no drums. Showing them beside the drums, which
    // are still visible, makes the whole plant visible, and the backup below relies on that
    // starting state.
    Run(tree, tree->UnassignedItem(), PackageExecutor::Mode::Show);
    EXPECT_EQ(Enabled(), AllIds());
    // Started directly, since the Run helper builds a PackageExecutor and this is the other kind
    // of job.
    Package.Run(std::make_shared<PackageTestingFilter>(
        tree, drumItem, PackageTestingFilter::Mode::ShowOnlyWithBackup, Services()));
    EXPECT_EQ(Enabled(), drums);
    ASSERT_TRUE(tree->PreviousElementStates);
    // Everything was visible before the filter, so a full backup has as many entries as the plant
    // has elements. A backup taken after the change would hold only the drums.
    EXPECT_EQ(tree->PreviousElementStates->size(), AllIds().size());

    // An empty folder run with show-only hides everything.
    BasePackageItem& empty = tree->CreateFolder(nullptr, "Empty");
    // CreateFolder returns a reference, but a job needs the shared pointer, so the item is looked
    // up again by its package.
    Run(tree, tree->FindItem(empty.Package()), PackageExecutor::Mode::ShowOnly);
    EXPECT_TRUE(Enabled().empty());
}

TEST_F(PackagePlantTest, VolumeConditionsCompareThePlantsBoxes) {
    // The box of one vessel, as a volume: it includes that vessel and overlaps whatever touches it.
    const auto vessels =
        Oracle("Type", [](const std::string& v) { return core::Utf8::EqualsIgnoreCase(v, "Vessel"); });
    ASSERT_FALSE(vessels.empty());
    const auto target = *vessels.begin();
    // The stored bounds are converted to large engineering coordinates first, the system the
    // repository is queried in.
    const math::BoundsD box =
        math::Extensions::ToLargeEngineeringCoordinates(Package.Storage().GetBounds(target.Id()));
    GraphicsRepository graphics(Services());
    GuidSet included;
    for (auto&& g : graphics.FindIncludedObjects(box)) {
        included.insert(*g);
    }
    // The query box equals the vessel's own box, so this checks that inclusion allows touching
    // faces.
    EXPECT_TRUE(included.contains(Package.Storage().GetUid(target.Id())));
    GuidSet overlapping;
    for (auto&& g : graphics.FindOverlappingObjects(box)) {
        overlapping.insert(*g);
    }
    GuidSet notOverlapping;
    for (auto&& g : graphics.FindNotOverlappingObjects(box)) {
        notOverlapping.insert(*g);
    }
    // The two queries must split the plant without gap or double: each element either overlaps the
    // box or does not.
    EXPECT_EQ(overlapping.size() + notOverlapping.size(), AllIds().size());
    // Whatever lies inside the box also overlaps it, so the included set has to be a subset.
    for (const auto& g : included) {
        EXPECT_TRUE(overlapping.contains(g));
    }
    // A GUID that belongs to no element yields no bounds instead of an empty box.
    EXPECT_FALSE(graphics.GetObjectBounds(core::Guid::FromHalves(12345, 678)));
}

// A package runs as rows of the model's storage when the context has them; the same package evaluated
// by GUID, over a context without rows, finds the same objects for every kind of condition.
TEST_F(PackagePlantTest, ConditionsOverRowsFindWhatConditionsOverGuidsFind) {
    const auto vessels =
        Oracle("Type", [](const std::string& v) { return core::Utf8::EqualsIgnoreCase(v, "Vessel"); });
    ASSERT_FALSE(vessels.empty());
    const math::BoundsD box =
        math::Extensions::ToLargeEngineeringCoordinates(Package.Storage().GetBounds(vessels.begin()->Id()));
    // std::to_string writes six decimals, so the box in the text is slightly rounded. Both
    // evaluations read the same text, and the rounding cannot make them differ.
    const std::string b = std::to_string(box.Min().X) + "," + std::to_string(box.Min().Y) + "," +
                          std::to_string(box.Min().Z) + "," + std::to_string(box.Max().X) + "," +
                          std::to_string(box.Max().Y) + "," + std::to_string(box.Max().Z);
    // The opening brace is missing on purpose: the cases below put either "{" alone or "{" with a
    // consolidation in front of it.
    const std::string near = R"("Type":"SorviVolume","Parameters":[0.5],"SubConditions":[)"
                             R"({"Type":"Attribute","Parameters":["Type","==","Vessel"]}]})";
    // Between them the cases cover both negations, And, Or and And Not, volumes, a volume nested
    // in a group, the neighbourhood condition on its own, and a key that finds nothing.
    const std::vector<std::string> conditions{
        R"({"Type":"Attribute","Parameters":["Type","!=","Beam"]})",
        R"({"Type":"Attribute","Parameters":["Service","Not Like","st*"]},)"
        R"({"Type":"Attribute","Consolidation":"And","Parameters":["Type","Like","?e*"]})",
        R"({"Type":"Attribute","Parameters":["Type","==","Drum"]},)"
        R"({"Type":"Attribute","Consolidation":"Or","Parameters":["Type","==","Vessel"]},)"
        R"({"Type":"Attribute","Consolidation":"And Not","Parameters":["Service","Like","*water*"]})",
        R"({"Type":"Volume","Parameters":["Overlaps",)" + b + "]}",
        R"({"Type":"Volume","Parameters":["Not Includes",)" + b +
            R"(]},)"
            R"({"Type":"Volume","Consolidation":"And","Parameters":["Not Overlaps",)" +
            b + "]}",
        R"({"Type":"Attribute","Parameters":["Type","==","Beam"]},{"Type":"Group","Consolidation":"Or",)"
        R"("SubConditions":[{"Type":"Volume","Parameters":["Includes",)" +
            b + R"(]},{"Consolidation":"Or",)" + near + "]}",
        "{" + near,
        R"({"Type":"Attribute","Parameters":["NoSuchKey","==","x"]})",
    };
    for (const auto& list : conditions) {
        LoadingResult loaded =
            JsonLoader().ParseRawJson(R"({"Packages":{"P":{"Conditions":[)" + list + "]}}}");
        ASSERT_FALSE(loaded.HasErrors()) << list << ": " << loaded.ErrorsToString(-1);
        // The package belongs to `loaded`, which therefore has to live until both evaluations of
        // this round are done.
        const PackageDefinition& package = *loaded.RootFolder->PackageDefinitions().front();
        const auto evaluate = [&](std::shared_ptr<const IContext> context) {
            std::shared_ptr<PackageDefinitionResult> last;
            auto steps = package.ExecuteAsync(std::move(context));
            auto step = steps.begin();
            // One step a frame, as the jobs take them, so that the searches come in meanwhile.
            const bool finished = Package.Env.RunUntil([&] {
                // The end is tested before the step is read, since an ended generator has no value
                // to look at. Null steps are skipped, so `last` keeps the latest real result.
                if (step == steps.end()) {
                    return true;
                }
                if (*step) {
                    last = *step;
                }
                ++step;
                return false;
            });
            EXPECT_TRUE(finished);
            return last;
        };
        const auto byRows = evaluate(std::make_shared<PackageContext>(Services()));
        // A context made of the two repositories has no rows to offer, which forces the evaluation
        // by GUID.
        const auto byGuids =
            evaluate(std::make_shared<PackageContext>(std::make_unique<AttributeRepository>(Services()),
                                                      std::make_unique<GraphicsRepository>(Services())));
        ASSERT_TRUE(byRows && byGuids) << list;
        // Without these two checks the comparison could pass while both evaluations took the same
        // path.
        EXPECT_TRUE(byRows->UsesRows()) << list;
        EXPECT_FALSE(byGuids->UsesRows()) << list;
        EXPECT_EQ(byRows->Count(), byGuids->Count()) << list;
        // Equal counts could still hide different objects, so the sets are compared too. The const
        // view calls FoundObjects the way the jobs do, on a const result.
        EXPECT_EQ(std::as_const(*byRows).FoundObjects(), byGuids->FoundObjects()) << list;
    }
}

TEST_F(PackagePlantTest, RowSetsCombineAndComplementWithinTheirRows) {
    // 130 rows: the last word is partly used.
    const model::elements::ElementStorage& storage = Package.Storage();
    // The sets are a = {0, 63, 64, 129} and b = {63, 100, 129}. Rows 63 and 64 lie on either side
    // of a multiple of 64, and 129 is the last valid row.
    RowSet a(storage, 130);
    RowSet b(storage, 130);
    // 130 is one past the end and -1 lies before the start; Set has to ignore both.
    for (std::int32_t row : {0, 63, 64, 129, 130, -1}) {
        a.Set(row);
    }
    for (std::int32_t row : {63, 100, 129}) {
        b.Set(row);
    }
    const auto rows = [](const RowSet& set) {
        std::vector<std::int32_t> list;
        set.ForEach([&](std::int32_t row) { list.push_back(row); });
        return list;
    };
    EXPECT_EQ(rows(a), (std::vector<std::int32_t>{0, 63, 64, 129}));
    // Each operation changes its set in place, so it works on a copy and `a` stays the same for
    // the next one.
    RowSet both = a;
    both.IntersectWith(b);
    EXPECT_EQ(rows(both), (std::vector<std::int32_t>{63, 129}));
    RowSet either = a;
    either.UniteWith(b);
    EXPECT_EQ(rows(either), (std::vector<std::int32_t>{0, 63, 64, 100, 129}));
    RowSet only = a;
    only.Subtract(b);
    EXPECT_EQ(rows(only), (std::vector<std::int32_t>{0, 64}));
    RowSet rest = a;
    rest.Complement();
    // 130 rows less the 4 in `a` leave 126. Unused bits of the last word that were flipped as well
    // would raise this count.
    EXPECT_EQ(rest.Count(), 126U);
    EXPECT_FALSE(rest.Test(129));
    EXPECT_TRUE(rest.Test(128));
    // Row 130 is outside the set, so it stays false even after the complement.
    EXPECT_FALSE(rest.Test(130));
}

}  // namespace
}  // namespace qzr::packages
