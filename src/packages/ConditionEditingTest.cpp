// The condition editor's insert, move and delete rules, each case a package written as text: a name is
// a condition, a prefix its combination ("|" Or, "&" And, "-" AndNot, none Base), G... and N... are
// group and nearness conditions with their sub conditions in brackets.
#include "packages/ConditionEditing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qzr::packages::editing {
namespace {

class Fixture {
public:
    explicit Fixture(const std::string& text) : package("P") {
        std::size_t at = 0;
        package.Conditions = Parse(text, at);
    }

    IPackageCondition* operator[](const std::string& name) const {
        const auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }

    std::string Render() const { return Render(package.Conditions); }

    PackageDefinition package;

private:
    ConditionList Parse(const std::string& text, std::size_t& at) {
        ConditionList list;
        while (at < text.size() && text[at] != ')') {
            if (text[at] == ' ') {
                ++at;
                continue;
            }
            ConsolidationMode mode = ConsolidationMode::Base;
            switch (text[at]) {
                case '|':
                    mode = ConsolidationMode::Or;
                    ++at;
                    break;
                case '&':
                    mode = ConsolidationMode::And;
                    ++at;
                    break;
                case '-':
                    mode = ConsolidationMode::AndNot;
                    ++at;
                    break;
                default:
                    break;
            }
            std::string name;
            while (at < text.size() && std::isalnum(static_cast<unsigned char>(text[at])) != 0) {
                name += text[at++];
            }
            std::unique_ptr<IPackageCondition> condition;
            if (at < text.size() && text[at] == '(') {
                ++at;
                ConditionList sub = Parse(text, at);
                ++at;
                if (name[0] == 'N') {
                    condition = std::make_unique<SorviVolumeCondition>(mode, 1.0, std::move(sub));
                } else {
                    condition = std::make_unique<GroupCondition>(mode, std::move(sub));
                }
            } else {
                condition = std::make_unique<AttributeCondition>(mode, AttributeConditionComparison::Equals,
                                                                 "Uid", name);
            }
            byName[name] = condition.get();
            names[condition.get()] = name;
            list.push_back(std::move(condition));
        }
        return list;
    }

    std::string Render(const ConditionList& list) const {
        std::string text;
        for (const auto& c : list) {
            if (!text.empty()) {
                text += ' ';
            }
            switch (c->GetConsolidationMode()) {
                case ConsolidationMode::Or:
                    text += '|';
                    break;
                case ConsolidationMode::And:
                    text += '&';
                    break;
                case ConsolidationMode::AndNot:
                    text += '-';
                    break;
                case ConsolidationMode::Base:
                    break;
            }
            const auto it = names.find(c.get());
            text += it != names.end() ? it->second : "?";
            if (const ConditionList* sub = c->SubConditions()) {
                text += "(" + Render(*sub) + ")";
            }
        }
        return text;
    }

    std::map<std::string, IPackageCondition*> byName;
    std::map<const IPackageCondition*, std::string> names;
};

TEST(ConditionEditingTest, DropsMoveConditionsAndKeepTheFirstOfEachListBase) {
    struct Case {
        const char* package;
        const char* dragged;
        const char* target;  // "" for the empty area
        bool moves;
        const char* after;
    };
    const Case cases[] = {
        // Onto a leaf: right after it; the list left behind gets a new first condition.
        {"A |B |C", "A", "C", true, "B |C |A"},
        {"A |B |C", "A", "B", true, "B |A |C"},
        {"A |B &C", "C", "A", true, "A &C |B"},
        // Onto a condition in a group: into the group, after it.
        {"A |G(X |Y)", "A", "X", true, "G(X |A |Y)"},
        // Onto a group or nearness condition: its first sub condition, the former first one Or.
        {"A |B |G(X |Y)", "B", "G", true, "A |G(B |X |Y)"},
        {"A |N(X) |C", "C", "N", true, "A |N(C |X)"},
        {"A |G()", "A", "G", true, "G(A)"},
        // Out of a group to the top level's end (the empty area), the group's next condition Base.
        {"A |G(X |Y)", "X", "", true, "A |G(Y) |X"},
        // An And that stays behind the first keeps its combination.
        {"A &B |C", "B", "C", true, "A |C &B"},
        // A group onto itself or one of its own sub conditions: nothing moves.
        {"A |G(X |H(Y))", "G", "Y", false, "A |G(X |H(Y))"},
        {"A |G(X)", "G", "G", false, "A |G(X)"},
        {"A |G(X)", "G", "X", false, "A |G(X)"},
    };
    for (const Case& c : cases) {
        Fixture f(c.package);
        const bool moved = MoveOnto(f.package, *f[c.dragged], *c.target != 0 ? f[c.target] : nullptr);
        EXPECT_EQ(moved, c.moves) << c.package << ": " << c.dragged << " onto " << c.target;
        EXPECT_EQ(f.Render(), c.after) << c.package << ": " << c.dragged << " onto " << c.target;
    }
}

TEST(ConditionEditingTest, NewConditionsGoWhereTheSelectionSays) {
    struct Case {
        const char* package;
        const char* selected;  // "" for no selection
        const char* after;
    };
    const Case cases[] = {
        {"", "", "Z"},
        {"A", "", "A |Z"},
        // A leaf at index 1 of three: the new one at index 2.
        {"A |B |C", "B", "A |B |Z |C"},
        // A group: its first sub condition, the former first one Or.
        {"A |G(X |Y)", "G", "A |G(Z |X |Y)"},
        {"A |G()", "G", "A |G(Z)"},
        {"A |G(X |Y)", "Y", "A |G(X |Y |Z)"},
    };
    for (const Case& c : cases) {
        Fixture f(c.package);
        const ListPosition to = CalculateListPosition(f.package, *c.selected != 0 ? f[c.selected] : nullptr);
        Fixture z("Z");
        std::unique_ptr<IPackageCondition> created = std::move(z.package.Conditions.front());
        // A created condition is Base at position 0 and Or elsewhere before it is placed.
        created->SetConsolidationMode(to.Index == 0 ? ConsolidationMode::Base : DefaultConsolidationMode);
        IPackageCondition* made = created.get();
        SetParent(f.package, std::move(created), to.Parent, to.Index);
        // The rendering names the new condition through the second fixture.
        std::string text = f.Render();
        const std::size_t unknown = text.find('?');
        ASSERT_NE(unknown, std::string::npos) << c.package;
        text.replace(unknown, 1, "Z");
        EXPECT_EQ(text, c.after) << c.package << " with " << c.selected << " selected";
        EXPECT_EQ(ParentOf(f.package, *made), to.Parent);
    }
}

TEST(ConditionEditingTest, InsertingAndDeletingKeepTheFirstOfTheListBase) {
    // A Base condition inserted behind the first becomes Or; one put first pushes the former first to Or.
    Fixture f("A |B");
    Fixture extra("C D");
    SetParent(f.package, std::move(extra.package.Conditions[0]), nullptr, 1);
    SetParent(f.package, std::move(extra.package.Conditions[1]), nullptr, 0);
    EXPECT_EQ(f.Render(), "? |A |? |B");
    EXPECT_EQ(f.package.Conditions[0]->GetConsolidationMode(), ConsolidationMode::Base);
    EXPECT_EQ(f.package.Conditions[2]->GetConsolidationMode(), ConsolidationMode::Or);

    // Deleting the first of a list makes the next one Base; a deleted group takes its sub conditions.
    Fixture g("A &B |N(X &Y) |G(Z)");
    EXPECT_TRUE(DeleteCondition(g.package, *g["A"], nullptr));
    EXPECT_TRUE(DeleteCondition(g.package, *g["X"], g["N"]));
    EXPECT_TRUE(DeleteCondition(g.package, *g["G"], nullptr));
    EXPECT_EQ(g.Render(), "B |N(Y)");
    // A condition that is not in the named list stays.
    EXPECT_FALSE(DeleteCondition(g.package, *g["Y"], nullptr));
    EXPECT_FALSE(Reparent(g.package, *g["Y"], nullptr, nullptr, 0));
    EXPECT_EQ(g.Render(), "B |N(Y)");
}

TEST(ConditionEditingTest, MovingWithinOneListCountsPositionsBeforeTheMove) {
    // Position 3 of [A, B, C, D] for A is "before D" as the user saw it.
    Fixture f("A |B |C |D");
    EXPECT_TRUE(Reparent(f.package, *f["A"], nullptr, nullptr, 3));
    EXPECT_EQ(f.Render(), "B |C |A |D");
    EXPECT_TRUE(Reparent(f.package, *f["D"], nullptr, nullptr, 0));
    EXPECT_EQ(f.Render(), "D |B |C |A");
    EXPECT_TRUE(Reparent(f.package, *f["B"], nullptr, nullptr, -1));
    EXPECT_EQ(f.Render(), "D |C |A |B");
}

}  // namespace
}  // namespace qzr::packages::editing
