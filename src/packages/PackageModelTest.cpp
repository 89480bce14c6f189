// The package tree's ownership rules and paths, and the evaluation of condition lists over a context
// whose answers are fixed (with pauses between them).
#include "packages/PackageModel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/Errors.h"
#include "packages/PackageContext.h"

namespace qzr::packages {
namespace {

// Turns a small number into an id, with the number in one half and zero in the other. Equal
// numbers give equal ids, so the fakes and the checks can name an object by its number alone.
core::Guid G(std::uint64_t n) {
    return core::Guid::FromHalves(n, 0);
}

// Objects 1..6 on a line along x, each a unit box at x = n.
class FakeGraphics final : public IGraphicsRepository {
public:
    // Searches the six known ids one by one. An id outside 1..6 has no bounds, which is reported
    // as an empty optional, not as an empty box.
    std::optional<math::BoundsD> GetObjectBounds(const core::Guid& id) const override {
        for (std::uint64_t n = 1; n <= 6; ++n) {
            if (G(n) == id) {
                return Box(n);
            }
        }
        return std::nullopt;
    }
    // The four queries share one walk. The first flag picks the overlap or the inclusion criterion
    // and the second turns the answer round, so each "Not" query gives exactly the objects of 1..6
    // that its counterpart leaves out.
    ObjectStream FindOverlappingObjects(math::BoundsD v) const override { return Walk(v, true, false); }
    ObjectStream FindNotOverlappingObjects(math::BoundsD v) const override { return Walk(v, true, true); }
    ObjectStream FindIncludedObjects(math::BoundsD v) const override { return Walk(v, false, false); }
    ObjectStream FindNotIncludedObjects(math::BoundsD v) const override { return Walk(v, false, true); }

    // Neighbouring boxes share a face: Box(2) ends at x = 3, where Box(3) begins. Tests rely on
    // this to tell touching from lying inside, and use the function to build a volume equal to an
    // object's own box.
    static math::BoundsD Box(std::uint64_t n) {
        math::BoundsD box;
        box.SetMinMax({double(n), 0, 0}, {double(n) + 1, 1, 1});
        return box;
    }

private:
    // A coroutine whose body runs while the caller iterates. The volume is taken by value so that
    // it is kept in the coroutine frame and outlives the caller's argument.
    static ObjectStream Walk(math::BoundsD volume, bool overlap, bool negate) {
        for (std::uint64_t n = 1; n <= 6; ++n) {
            const bool hit = overlap ? GraphicsRepository::OverlappingBoundsCriterion(Box(n), volume)
                                     : GraphicsRepository::IncludedBoundsCriterion(Box(n), volume);
            // Works as an exclusive or: with negate unset the hits pass, with it set the misses
            // pass.
            if (hit != negate) {
                co_yield std::optional<core::Guid>(G(n));
            }
        }
    }
};

// "Kind" = "A" holds 1, 2, 3; "B" holds 3, 4; "C" holds 5. Every answer begins with a pause.
class FakeAttributes final : public IAttributeRepository {
public:
    // The strings are taken by value because the body runs after the call has returned. The
    // unnamed flag is ignored, so Equals and Like get the same answer from this fake.
    ObjectStream FindMatchingObjects(std::string attribute, std::string value, bool) const override {
        static const std::map<std::string, std::vector<int>> kinds{
            {"A", {1, 2, 3}}, {"B", {3, 4}}, {"C", {5}}};
        // An empty optional is a pause, not an object, and consumers have to skip it. It comes
        // before the check below, so a value that matches nothing still pauses once.
        co_yield std::optional<core::Guid>{};
        if (attribute != "Kind" || !kinds.contains(value)) {
            co_return;
        }
        for (int n : kinds.at(value)) {
            co_yield std::optional<core::Guid>(G(static_cast<std::uint64_t>(n)));
            // Pauses after each id too, so "A" takes seven steps: the opening pause, then 1, 2 and
            // 3, each followed by a pause.
            co_yield std::optional<core::Guid>{};
        }
    }
    // Drains the matching stream first, dropping its pauses, and then yields the rest of 1..6. For
    // "A" that is 4, 5, 6; for an unknown value it is all six objects.
    ObjectStream FindNotMatchingObjects(std::string attribute, std::string value, bool w) const override {
        GuidSet found;
        for (auto&& g : FindMatchingObjects(attribute, value, w)) {
            if (g) {
                found.insert(*g);
            }
        }
        for (std::uint64_t n = 1; n <= 6; ++n) {
            if (!found.contains(G(n))) {
                co_yield std::optional<core::Guid>(G(n));
            }
        }
    }
};

// Builds a condition on the attribute "Kind", the one attribute FakeAttributes answers for, so a
// test chooses only mode, value and comparison.
std::unique_ptr<IPackageCondition> Attr(
    ConsolidationMode mode, std::string value,
    AttributeConditionComparison c = AttributeConditionComparison::Equals) {
    return std::make_unique<AttributeCondition>(mode, c, "Kind", std::move(value));
}

// Runs the package to its end against fresh fakes and returns the numbers of the objects found.
// Steps without a value are counted in `steps` as well. A run that gives no result and one that
// finds nothing both return an empty set.
std::set<int> Evaluate(const PackageDefinition& package, int* steps = nullptr) {
    auto context = std::make_shared<PackageContext>(std::make_unique<FakeAttributes>(),
                                                    std::make_unique<FakeGraphics>());
    std::shared_ptr<PackageDefinitionResult> last;
    int count = 0;
    for (auto&& value : package.ExecuteAsync(context)) {
        ++count;
        if (value) {
            // Fails as soon as a second step carries a result, since `last` is then already set.
            EXPECT_EQ(last, nullptr) << "only the last step carries the result";
            last = value;
        }
    }
    if (steps != nullptr) {
        *steps = count;
    }
    std::set<int> found;
    // Translates ids back to numbers by probing 1..6, so expected sets can be written as plain
    // integers.
    for (int n = 1; n <= 6; ++n) {
        if (last && last->FoundObjects().contains(G(static_cast<std::uint64_t>(n)))) {
            found.insert(n);
        }
    }
    return found;
}

// Each refused call is followed by checks that parents and counts are as before, so an operation
// has to verify ownership before it changes anything.
TEST(PackageFolderTest, OwnershipErrorsLeaveTheTreeUnchanged) {
    PackageFolder root("Packages");
    PackageFolder& other = PackageFolder::Create("Other", root);
    PackageDefinition& p = PackageDefinition::Create("P", root);
    // A removed package has no parent and may be added again.
    auto again = root.RemovePackageDefinition(p);
    EXPECT_EQ(again->Parent(), nullptr);
    root.AddPackageDefinition(std::move(again));
    // The pointer was moved into the folder, so the package is fetched from the list again. It is
    // the only package in root, which makes back() the one just added.
    PackageDefinition& q = *root.PackageDefinitions().back();
    EXPECT_THROW(other.RemovePackageDefinition(q), base::InvalidOperationError);
    EXPECT_EQ(q.Parent(), &root);
    try {
        other.RemovePackageDefinition(q);
    } catch (const base::InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "The package definition doesn't belong to this folder");
    }
    auto attached = std::make_unique<PackageDefinition>("X");
    // Sets the parent without root listing the package. The refusal below therefore has to come
    // from the parent pointer, and root's count stays unaffected by "X".
    attached->SetParent(&root);
    try {
        other.AddPackageDefinition(std::move(attached));
        FAIL();
    } catch (const base::InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "The package definition already belongs to another folder");
    }
    EXPECT_EQ(other.TotalCount(), 0);
    // The folder "Other" and the package "P" make two, because sub folders count as well as
    // packages.
    EXPECT_EQ(root.TotalCount(), 2);
    // The temporary folder lives until the end of the full expression, so the reference stays
    // valid throughout the call.
    EXPECT_THROW(root.RemoveChildFolder(*std::make_unique<PackageFolder>("Z")), base::InvalidOperationError);
}

// The tree is root { R, A { G, B { P } } }. R is created first yet listed last, because a folder's
// sub folders come before its own packages: B gives P, A then adds G, and root adds R.
TEST(PackageFolderTest, PathsLeaveOutTheRootAndAllPackagesListsSubFoldersFirst) {
    PackageFolder root("Packages");
    PackageDefinition& r = PackageDefinition::Create("R", root);
    PackageFolder& a = PackageFolder::Create("A", root);
    PackageFolder& b = PackageFolder::Create("B", a);
    PackageDefinition& p = PackageDefinition::Create("P", b);
    PackageDefinition::Create("G", a);
    EXPECT_TRUE(root.Path().empty());
    EXPECT_EQ(r.Path(), std::vector<std::string>{"R"});
    EXPECT_EQ(p.Path(), (std::vector<std::string>{"A", "B", "P"}));
    std::vector<std::string> names;
    for (const auto* package : root.AllPackages()) {
        names.push_back(package->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"P", "G", "R"}));
    // A detached folder counts as a root.
    auto detached = root.RemoveChildFolder(a);
    EXPECT_EQ(detached->Parent(), nullptr);
    EXPECT_EQ(p.Path(), (std::vector<std::string>{"B", "P"}));
    PackageFolder lonely("L");
    PackageFolder::Create("Empty", lonely);
    EXPECT_EQ(lonely.TotalCount(), 1);
}

// Conditions are applied in list order to the result so far, which starts empty: Base replaces it,
// Or adds, And intersects and AndNot subtracts. That is why And or AndNot as the first condition
// finds nothing.
TEST(PackageEvaluationTest, ConsolidationIsALeftFoldWithoutPrecedence) {
    using M = ConsolidationMode;
    struct Case {
        std::vector<std::pair<M, std::string>> Conditions;
        std::set<int> Expected;
    };
    // A Or C gives {1, 2, 3, 5}, and And B then leaves {3}. If And bound more tightly, C And B
    // would be empty and the answer would be {1, 2, 3}. In the AndNot case, A minus B is {1, 2},
    // and Or C adds 5.
    const std::vector<Case> cases{
        {{{M::Base, "A"}, {M::Base, "B"}}, {3, 4}},
        {{{M::Or, "A"}}, {1, 2, 3}},
        {{{M::And, "A"}}, {}},
        {{{M::AndNot, "A"}}, {}},
        {{{M::Base, "A"}, {M::AndNot, "B"}, {M::Or, "C"}}, {1, 2, 5}},
        {{{M::Base, "A"}, {M::Or, "C"}, {M::And, "B"}}, {3}},
        {{{M::Base, "Unknown"}}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        PackageFolder root("Packages");
        PackageDefinition& package = PackageDefinition::Create("P", root);
        for (const auto& [mode, value] : c.Conditions) {
            package.AddCondition(Attr(mode, value));
        }
        int steps = 0;
        // The number of conditions is printed on failure to help tell which case broke.
        EXPECT_EQ(Evaluate(package, &steps), c.Expected) << c.Conditions.size();
        if (c.Conditions.empty()) {
            // An empty list still takes one step; the stream is not simply empty.
            EXPECT_EQ(steps, 1);
        }
    }
}

TEST(PackageEvaluationTest, ComplementsGroupsAndNearness) {
    using M = ConsolidationMode;
    PackageFolder root("Packages");
    {
        PackageDefinition& p = PackageDefinition::Create("NotEquals", root);
        p.AddCondition(Attr(M::Base, "A", AttributeConditionComparison::NotEquals));
        EXPECT_EQ(Evaluate(p), (std::set<int>{4, 5, 6}));
    }
    {
        // A group is a parenthesised sub expression: A minus (B or C).
        PackageDefinition& p = PackageDefinition::Create("Group", root);
        p.AddCondition(Attr(M::Base, "A"));
        ConditionList sub;
        sub.push_back(Attr(M::Base, "B"));
        sub.push_back(Attr(M::Or, "C"));
        // B or C is {3, 4, 5}, so A keeps {1, 2}. The same conditions in a flat list would give
        // {1, 2, 5}, because C would be added after the subtraction.
        p.AddCondition(std::make_unique<GroupCondition>(M::AndNot, std::move(sub)));
        EXPECT_EQ(Evaluate(p), (std::set<int>{1, 2}));
    }
    {
        PackageDefinition& p = PackageDefinition::Create("EmptyGroups", root);
        p.AddCondition(Attr(M::Base, "A"));
        // An empty group finds nothing, so Or leaves A as it is, while the And added below to the
        // same package empties the result.
        p.AddCondition(std::make_unique<GroupCondition>(M::Or, ConditionList{}));
        EXPECT_EQ(Evaluate(p), (std::set<int>{1, 2, 3}));
        p.AddCondition(std::make_unique<GroupCondition>(M::And, ConditionList{}));
        EXPECT_EQ(Evaluate(p), std::set<int>{});
    }
    {
        // Radius 0: the seed and the boxes that only touch it.
        PackageDefinition& p = PackageDefinition::Create("Near", root);
        ConditionList sub;
        sub.push_back(Attr(M::Base, "C"));
        p.AddCondition(std::make_unique<SorviVolumeCondition>(M::Base, 0.0, std::move(sub)));
        EXPECT_EQ(Evaluate(p), (std::set<int>{4, 5, 6}));
        // The cast is unchecked and relies on the condition added above being at index 0. Box 5
        // starts at x = 5: box 3 ends at 4, a gap of 1 and within 1.5, while box 2 ends at 3, a
        // gap of 2 and out of reach.
        static_cast<SorviVolumeCondition&>(*p.Conditions[0]).Radius = 1.5;
        EXPECT_EQ(Evaluate(p), (std::set<int>{3, 4, 5, 6}));
    }
    {
        PackageDefinition& p = PackageDefinition::Create("NearNothing", root);
        ConditionList sub;
        sub.push_back(Attr(M::Base, "Unknown", AttributeConditionComparison::Like));
        // A radius of 10 would reach all six boxes from any seed, so the empty answer shows that
        // without a seed there is no volume to search.
        p.AddCondition(std::make_unique<SorviVolumeCondition>(M::Base, 10.0, std::move(sub)));
        EXPECT_EQ(Evaluate(p), std::set<int>{});
    }
    {
        // Box 2..3 on x: 2 lies inside, 1 and 3 only touch it.
        math::BoundsD volume = FakeGraphics::Box(2);
        PackageDefinition& p = PackageDefinition::Create("Volume", root);
        p.AddCondition(std::make_unique<VolumeCondition>(M::Base, VolumeConditionMode::Includes, volume));
        EXPECT_EQ(Evaluate(p), std::set<int>{2});
        static_cast<VolumeCondition&>(*p.Conditions[0]).Mode = VolumeConditionMode::Overlaps;
        EXPECT_EQ(Evaluate(p), (std::set<int>{1, 2, 3}));
        static_cast<VolumeCondition&>(*p.Conditions[0]).Mode = VolumeConditionMode::NotOverlaps;
        EXPECT_EQ(Evaluate(p), (std::set<int>{4, 5, 6}));
        // Differs from NotOverlaps in the boxes that only touch: 1 and 3 are not inside, so they
        // are found here although they overlap.
        static_cast<VolumeCondition&>(*p.Conditions[0]).Mode = VolumeConditionMode::NotIncludes;
        EXPECT_EQ(Evaluate(p), (std::set<int>{1, 3, 4, 5, 6}));
    }
}

TEST(PackageEvaluationTest, AnUnknownModeFailsTheEvaluation) {
    PackageFolder root("Packages");
    PackageDefinition& p = PackageDefinition::Create("P", root);
    // Adding the condition must succeed, since this line stands outside the check; the error is
    // expected only while Evaluate iterates.
    p.AddCondition(Attr(static_cast<ConsolidationMode>(9), "A"));
    EXPECT_THROW(Evaluate(p), base::ArgumentOutOfRangeError);
}

// A group writes an opening row, the rows of its conditions and a closing "End" row, whereas a
// volume fits in one row.
TEST(PackageConditionRowsTest, GroupRowsNestTheirConditions) {
    ConditionList sub;
    sub.push_back(Attr(ConsolidationMode::Base, "Pump"));
    GroupCondition group(ConsolidationMode::Or, std::move(sub));
    const auto t = [](const char* s) { return ConditionCell::OfText(s); };
    const std::vector<ConditionRow> expected{{t("Or"), t("Group")},
                                             {t(""), t("Attribute"), t("Kind"), t("=="), t("Pump")},
                                             {t("End"), t("Group")}};
    EXPECT_EQ(group.AllConditonRows(), expected);
    math::BoundsD box;
    // Six different values, so that a swapped axis or an exchange of minimum and maximum shows up
    // in the row, which lists the minimum first.
    box.SetMinMax({0, 1, 2}, {3, 4, 5});
    VolumeCondition volume(ConsolidationMode::And, VolumeConditionMode::NotOverlaps, box);
    const auto n = [](double d) { return ConditionCell::OfNumber(d); };
    EXPECT_EQ(volume.AllConditonRows(), (std::vector<ConditionRow>{{t("And"), t("Volume"), t("Not Overlaps"),
                                                                    n(0), n(1), n(2), n(3), n(4), n(5)}}));
}

}  // namespace
}  // namespace qzr::packages
