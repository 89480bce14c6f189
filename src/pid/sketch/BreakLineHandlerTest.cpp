// Breaking a sheet line: which paths leave the element, where its identifier goes, the break line's
// identity and attributes, the question and the refusal, and rebuilding the break line from its
// descriptor on a freshly read sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "pid/sketch/BreakLineHandler.h"
#include "pid/sketch/BreakLineItem.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "platform/access/IMessageBoxService.h"

namespace qzr::pid::sketch {
namespace {

constexpr const char* LineUid = "22222222-2222-2222-2222-222222222222";

// One line element of four paths in three runs along y = 50 (sheet y down): p1 and p2 touch (10..60), a
// gap of 10 to p3 (70..100), a gap of 10 to p4 (110..140).
std::string ThreeRunSheet() {
    return std::string(
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)") +
           R"(<path id="p1" uid=")" + std::string(LineUid) +
           R"(" d="M 10 50 L 40 50" style="stroke:#000000;stroke-width:1;fill:none"/>)"
           R"(<path id="p2" uid=")" +
           std::string(LineUid) +
           R"(" d="M 40 50 L 60 50" style="stroke:#000000;stroke-width:1;fill:none"/>)"
           R"(<path id="p3" uid=")" +
           std::string(LineUid) +
           R"(" d="M 70 50 L 100 50" style="stroke:#000000;stroke-width:1;fill:none"/>)"
           R"(<path id="p4" uid=")" +
           std::string(LineUid) +
           R"(" d="M 110 50 L 140 50" style="stroke:#000000;stroke-width:1;fill:none"/>)"
           "</svg>";
}

constexpr const char* ValveUid = "33333333-3333-3333-3333-333333333333";

// The same line with a valve's bow tie in the gap between p3 and p4, touching both ends.
std::string ValveSheet() {
    std::string svg = ThreeRunSheet();
    svg.insert(svg.rfind("</svg>"), std::string(R"(<path id="v1" uid=")") + ValveUid +
                                        R"(" d="M 100 45 L 110 55 L 110 45 L 100 55 Z" )"
                                        R"(style="stroke:#000000;stroke-width:1;fill:none"/>)");
    return svg;
}

class Boxes final : public platform::IMessageBoxService {
public:
    platform::MessageBoxResult Answer = platform::MessageBoxResult::Yes;
    std::vector<std::string> Shown;
    void ShowYesNo(const std::string& text, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult,
                   std::function<void(platform::MessageBoxResult)> onClosed) override {
        Shown.push_back(text);
        onClosed(Answer);
    }
    void ShowError(const std::string& text) override { Shown.push_back(text); }
    void ShowMessage(const std::string& text, const std::string&, std::function<void()> onClosed) override {
        Shown.push_back(text);
        if (onClosed) {
            onClosed();
        }
    }
};

struct Fixture {
    explicit Fixture(const std::string& svg = ThreeRunSheet()) : sheet(svg) {
        sheet.services->Program.MessageBoxes = [b = boxes.get()] { return b; };
        sheet.services->ClearUndoHistory = [this](SorviPidView&) { ++undoCleared; };
        line = sheet.view->GetId(core::Guid::Parse(LineUid));
    }

    SorviPidLinePath* Path(const std::string& name) const {
        for (SorviPidLinePath* path : sheet.view->GetComponentsInChildren<SorviPidLinePath>(true)) {
            if (path->sceneObject().name() == name) {
                return path;
            }
        }
        return nullptr;
    }
    // Selects `element` and clicks path `name` at `fraction` of its length, then presses the button.
    void Break(const ElementIdentifier& element, const std::string& name, float fraction) {
        SorviPidLinePath* path = Path(name);
        ASSERT_NE(path, nullptr) << name;
        ASSERT_GE(path->OriginalVertices.size(), 2U);
        const Vector2 a = path->OriginalVertices.front();
        const Vector2 b = path->OriginalVertices.back();
        sheet.view->State().UpdateSelection({element}, true);
        sheet.view->ElementHighlighter->LastClickedLinePath = path;
        sheet.view->ElementHighlighter->LastClickedLinePathCoordinate = a + (b - a) * fraction;
        std::make_shared<BreakLineHandler>(sheet.view)->TryPerformBreakLine();
    }
    std::vector<BreakLineItem*> BreakLines() const {
        std::vector<BreakLineItem*> out;
        for (BaseSketchItem* item : SorviPidSketchItems::Of(*sheet.view).Items()) {
            if (auto* b = dynamic_cast<BreakLineItem*>(item); b != nullptr && !b->isDestroyed()) {
                out.push_back(b);
            }
        }
        return out;
    }
    // The names of the paths at and below the path's object, sorted.
    static std::vector<std::string> Names(const SorviPidLinePath* path) {
        std::vector<std::string> out;
        if (path != nullptr) {
            for (const SorviPidLinePath* p : path->GetComponentsInChildren<SorviPidLinePath>(true)) {
                out.push_back(p->sceneObject().name());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The same for a break line, its first path by the name it had on the sheet.
    static std::vector<std::string> Names(const BreakLineItem& item) {
        std::vector<std::string> out = Names(item.LinePath);
        std::replace(out.begin(), out.end(), item.sceneObject().name(), item.ReplacedLinePathName);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::string Value(const BaseSketchItem& item, const std::string& key) {
        const auto& attributes = item.AttributeStore->Attributes();
        const auto at = attributes.find(key);
        return at == attributes.end() ? std::string("<none>") : at->second->Value().value_or("<empty>");
    }

    testsupport::OpenSheet sheet;
    std::shared_ptr<Boxes> boxes = std::make_shared<Boxes>();
    int undoCleared = 0;
    ElementIdentifier line;
};

// The run holding the clicked path is taken whole with the runs beyond its far end; the element keeps
// the rest, and its identifier moves to its first remaining path when the path that carried it goes.
TEST(BreakLineHandlerTest, TheClickedRunAndTheRunsBeyondItsFarEndBecomeTheBreakLine) {
    const struct {
        const char* Clicked;
        float Fraction;
        std::vector<std::string> Taken;
        const char* Holder;
        std::vector<std::string> Kept;
    } cases[] = {
        {"p3", 0.1F, {"p3", "p4"}, "p1", {"p1", "p2"}},
        {"p3", 0.9F, {"p1", "p2", "p3"}, "p4", {"p4"}},
        {"p3", 0.5F - 0.01F, {"p3", "p4"}, "p1", {"p1", "p2"}},
        {"p2", 0.9F, {"p1", "p2"}, "p3", {"p3", "p4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Clicked) + " at " + std::to_string(c.Fraction));
        Fixture f;
        f.Break(f.line, c.Clicked, c.Fraction);
        ASSERT_EQ(f.boxes->Shown, std::vector<std::string>{"SorviPid/BreakLineQuestion"});
        const auto made = f.BreakLines();
        ASSERT_EQ(made.size(), 1U);
        BreakLineItem& item = *made[0];
        std::vector<std::string> taken = item.PathNames;
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(taken, c.Taken);
        EXPECT_EQ(f.Names(item), c.Taken) << "the paths hang below the break line";
        EXPECT_EQ(item.ParentId, f.line);

        SorviPidLinePath* holder = f.sheet.view->ElementContainer->GetPath(f.line);
        ASSERT_NE(holder, nullptr) << "the element keeps a path";
        EXPECT_EQ(holder->sceneObject().name(), c.Holder);
        EXPECT_EQ(f.Names(holder), c.Kept);
        ASSERT_NE(holder->GetComponent<SorviPidIdContainer>(), nullptr);
        EXPECT_EQ(holder->GetComponent<SorviPidIdContainer>()->Id(), f.line);
        EXPECT_EQ(f.sheet.view->ElementContainer->GetPath(item.ElementId), item.LinePath);
        for (const auto* ids : item.LinePath->GetComponentsInChildren<SorviPidIdContainer>(true)) {
            EXPECT_EQ(ids->Id(), item.ElementId);
        }
        EXPECT_EQ(f.undoCleared, 1) << "a break empties the undo history";

        EXPECT_TRUE(f.sheet.view->SelectedElements().empty());
        f.sheet.Frames(4);
        EXPECT_EQ(f.sheet.view->SelectedElements(), DrawingState::Selection{item.ElementId})
            << "the new break line is selected a few frames on";
    }
}

TEST(BreakLineHandlerTest, ABreakLineCarriesItsOwnIdentityAndItsParentsUid) {
    Fixture f;
    f.Break(f.line, "p3", 0.1F);
    const auto made = f.BreakLines();
    ASSERT_EQ(made.size(), 1U);
    const BreakLineItem& item = *made[0];
    const std::string sp = Fixture::Value(item, "SP_ID");
    EXPECT_EQ(sp.size(), 32U);
    EXPECT_TRUE(std::all_of(sp.begin(), sp.end(), [](char c) {
        return std::isdigit(c) || (c >= 'A' && c <= 'F');
    })) << sp;
    EXPECT_EQ(sp, BreakLineFactory::FormatElementIdentifier(item.ElementId));
    EXPECT_EQ(Fixture::Value(item, "SP_ID_OLD"), "22222222222222222222222222222222");
    EXPECT_EQ(Fixture::Value(item, "BreakLine"), "true");
    EXPECT_EQ(Fixture::Value(item, "Name"), "Routing " + std::to_string(item.ElementId.Id()));
    EXPECT_TRUE(item.AttributeStore->Attributes().at("SP_ID")->Definition().ReadOnly);
    EXPECT_FALSE(item.AttributeStore->Attributes().at("Name")->Definition().ReadOnly);
}

// The parent's attributes follow once they are looked up: read-only, the break line's own kept; with the
// meta configuration's "BreakLineAttribute" and "BreakLineValue" the break line gets that attribute,
// its value made by the template from its own attributes.
TEST(BreakLineHandlerTest, ParentAttributesAndTheConfiguredAttributeFollowTheLookups) {
    auto custom = std::make_shared<attributes::CustomAttributeRepositoryManager>();
    core::InstanceLocator::RegisterInstance<attributes::CustomAttributeRepositoryManager>(custom, false);
    struct Unregister {
        attributes::CustomAttributeRepositoryManager* Manager;
        ~Unregister() {
            core::InstanceLocator::UnregisterInstance<attributes::CustomAttributeRepositoryManager>(Manager);
        }
    } unregister{custom.get()};
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "configured" : "not configured");
        auto& meta = (*custom)[attributes::AttributeSource::SorviPid]->MetaConfiguration;
        meta.clear();
        if (configured) {
            meta["breaklineattribute"] = "Label";
            meta["BreakLineValue"] = "%Tag% (%Medium%)";
        }
        Fixture f;
        std::vector<ElementIdentifier> asked;
        f.sheet.services->LookupAttributes = [&](const ElementIdentifier& element, bool, bool,
                                                 SketchItemServices::AttributesFound done) {
            asked.push_back(element);
            attributes::AttributeValues values;
            if (element == f.line) {
                values["SP_ID"] = std::string("22222222222222222222222222222222");
                values["Tag"] = std::string("L-100");
                values["Name"] = std::string("Line 100");
            } else {
                values["Tag"] = std::string("L-100/2");
                values["Medium"] = std::string("Water");
            }
            done(std::move(values));
        };
        f.Break(f.line, "p3", 0.1F);
        const auto made = f.BreakLines();
        ASSERT_EQ(made.size(), 1U);
        const BreakLineItem& item = *made[0];
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), f.line) << "the parent is asked first";
        EXPECT_EQ(Fixture::Value(item, "Tag"), "L-100");
        EXPECT_TRUE(item.AttributeStore->Attributes().at("Tag")->Definition().ReadOnly);
        EXPECT_EQ(Fixture::Value(item, "Name"), "Routing " + std::to_string(item.ElementId.Id()))
            << "its own name stays";
        EXPECT_EQ(Fixture::Value(item, "SP_ID"), BreakLineFactory::FormatElementIdentifier(item.ElementId));
        if (configured) {
            ASSERT_EQ(asked.size(), 2U);
            EXPECT_EQ(asked[1], item.ElementId);
            EXPECT_EQ(Fixture::Value(item, "Label"), "L-100/2 (Water)");
            EXPECT_FALSE(item.AttributeStore->Attributes().at("Label")->Definition().ReadOnly);
        } else {
            EXPECT_EQ(asked.size(), 1U);
            EXPECT_EQ(Fixture::Value(item, "Label"), "<none>");
        }
    }
}

// No to the question, a second element selected, or a path that belongs to a break line already: nothing
// is broken and the selection comes back.
TEST(BreakLineHandlerTest, NoOrALineThatHoldsABreakLineLeavesTheSheetAsItWas) {
    {
        Fixture f;
        f.boxes->Answer = platform::MessageBoxResult::No;
        f.Break(f.line, "p3", 0.1F);
        EXPECT_EQ(f.boxes->Shown.size(), 1U);
        EXPECT_TRUE(f.BreakLines().empty());
        EXPECT_EQ(f.Names(f.sheet.view->ElementContainer->GetPath(f.line)),
                  (std::vector<std::string>{"p1", "p2", "p3", "p4"}));
        EXPECT_EQ(f.sheet.view->SelectedElements(), DrawingState::Selection{f.line});
        EXPECT_EQ(f.undoCleared, 0);
    }
    {
        Fixture f;
        f.Break(f.line, "p3", 0.1F);
        ASSERT_EQ(f.BreakLines().size(), 1U);
        const ElementIdentifier broken = f.BreakLines()[0]->ElementId;
        f.boxes->Shown.clear();
        f.Break(broken, "p4", 0.5F);
        EXPECT_EQ(f.boxes->Shown, std::vector<std::string>{"SorviPid/BreakLineCantBreakLine"});
        EXPECT_EQ(f.BreakLines().size(), 1U);
        EXPECT_EQ(f.sheet.view->SelectedElements(), DrawingState::Selection{broken});
    }
    {
        Fixture f;
        f.sheet.view->State().UpdateSelection({f.line, f.sheet.view->GetId(core::Guid::NewGuid())}, true);
        f.sheet.view->ElementHighlighter->LastClickedLinePath = f.Path("p3");
        std::make_shared<BreakLineHandler>(f.sheet.view)->TryPerformBreakLine();
        f.sheet.view->State().UpdateSelection({f.line}, true);
        f.sheet.view->ElementHighlighter->LastClickedLinePath = nullptr;
        std::make_shared<BreakLineHandler>(f.sheet.view)->TryPerformBreakLine();
        EXPECT_TRUE(f.boxes->Shown.empty());
        EXPECT_TRUE(f.BreakLines().empty());
    }
}

// A symbol sitting between two runs that leave the element becomes a break line of its own, after the
// line's; one beside a run that stays is left alone.
TEST(BreakLineHandlerTest, ASymbolBetweenTheTakenRunsIsBrokenOffAfterTheLine) {
    {
        Fixture f(ValveSheet());
        f.sheet.Frames(10);
        const ElementIdentifier valve = f.sheet.view->GetId(core::Guid::Parse(ValveUid));
        f.Break(f.line, "p3", 0.1F);
        const auto made = f.BreakLines();
        ASSERT_EQ(made.size(), 2U);
        EXPECT_EQ(made[0]->ParentId, f.line);
        EXPECT_EQ(made[1]->ParentId, valve);
        EXPECT_EQ(made[1]->PathNames, std::vector<std::string>{"v1"});
        EXPECT_EQ(f.sheet.view->ElementContainer->GetPath(made[1]->ElementId), made[1]->LinePath);
    }
    Fixture g(ValveSheet());
    g.sheet.Frames(10);
    g.Break(g.line, "p3", 0.9F);
    EXPECT_EQ(g.BreakLines().size(), 1U) << "the valve stays beside p4, which stays";
}

// Saved and read again: the descriptor names the parent by uid and the paths by name, and rebuilds the
// same break line on a freshly read sheet; a parent the sheet lacks gives no item.
TEST(BreakLineHandlerTest, ASavedBreakLineIsRebuiltOnTheFreshSheet) {
    std::shared_ptr<BreakLineDescriptor> saved;
    {
        Fixture f;
        f.Break(f.line, "p2", 0.9F);
        ASSERT_EQ(f.BreakLines().size(), 1U);
        saved = std::dynamic_pointer_cast<BreakLineDescriptor>(f.BreakLines()[0]->Serialize());
    }
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->ParentUid, core::Guid::Parse(LineUid));
    ASSERT_TRUE(saved->PathNames.has_value());
    EXPECT_EQ(*saved->PathNames, (std::vector<std::string>{"p1", "p2"}));

    Fixture f;
    auto* item = SketchItemFactory::CreateSketchItem<BreakLineItem>(*saved);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Fixture::Names(*item), (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(item->ReplacedLinePathName, "p1");
    EXPECT_EQ(f.sheet.view->ElementContainer->GetPath(f.line)->sceneObject().name(), "p3");

    auto orphan = std::dynamic_pointer_cast<BreakLineDescriptor>(saved->Clone());
    orphan->ParentUid = core::Guid::NewGuid();
    orphan->ObjectId = core::Guid::NewGuid();
    EXPECT_EQ(SketchItemFactory::CreateSketchItem(*orphan), nullptr);
}

}  // namespace
}  // namespace qzr::pid::sketch
