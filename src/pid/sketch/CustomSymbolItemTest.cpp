/*
 * Checks catalogue symbols from the reference in a descriptor to the drawn, attributed and saved
 * sketch item. A fixture opens a test sheet and replaces two of its services where needed: symbol
 * files come from a map in memory, and attribute lookups can be held back until the test answers
 * them. Creating an item through the factory asks for its file; once that has been read, its
 * graphics are arranged and `Created` is set, so the tests check that flag before they look at
 * paths, texts or leader lines. Later parts drive the same items through selection, snap handles,
 * pointer moves and frames, and compare sheet coordinates with the bounding box of the drawn
 * vertices.
 */
#include "pid/sketch/CustomSymbolItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/input/ScriptedInputProvider.h"
#include "engine/scene/Scene.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/sketch/PlacementPreview.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/sketch/SnapPoint.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/vector/SvgReader.h"
#include "pid/view/CustomSymbolItem.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidReader.h"

namespace qzr::pid::sketch {
namespace {

TEST(CustomSymbolPathTest, OnlyFilesInsideTheCatalogueFolderAreRead) {
    // The folder name is matched without regard to case, but its spelling is kept. A location with
    // something before the folder is cut there, so "C:\Models\Plant\SorviPidCatalogue\Gate.svg"
    // gives "SorviPidCatalogue/Gate.svg". The name has to be a whole path step, which is why
    // "NotSorviPidCatalogue" gives nothing, and a file must follow it, so the bare folder gives
    // nothing with or without its slash. Empty, "." and ".." steps are refused, not resolved.
    const struct {
        const char* Source;
        std::optional<std::string> Path;
    } cases[] = {
        {"SorviPidCatalogue/Valves/Gate.svg", "SorviPidCatalogue/Valves/Gate.svg"},
        {"sorvipidcatalogue\\Valves\\Gate.svg", "sorvipidcatalogue/Valves/Gate.svg"},
        {"C:\\Models\\Plant\\SorviPidCatalogue\\Gate.svg", "SorviPidCatalogue/Gate.svg"},
        {"/home/user/model/SorviPidCatalogue/Isolation_Symbols/Lock.svg",
         "SorviPidCatalogue/Isolation_Symbols/Lock.svg"},
        {"SorviPidCatalogue/../../etc/passwd", std::nullopt},
        {"SorviPidCatalogue/./Gate.svg", std::nullopt},
        {"SorviPidCatalogue//Gate.svg", std::nullopt},
        {"SorviPidCatalogue/http://evil.example/x.svg", std::nullopt},
        {"SorviPidCatalogue/Gate.svg?x=1", std::nullopt},
        {"Symbols/Gate.svg", std::nullopt},
        {"NotSorviPidCatalogue/Gate.svg", std::nullopt},
        {"SorviPidCatalogue", std::nullopt},
        {"SorviPidCatalogue/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // The rows share this one assertion, so the source is streamed to tell which row failed.
        EXPECT_EQ(CustomSymbolItem::SafeSymbolPath(c.Source), c.Path) << c.Source;
    }
}

// A 40 x 20 symbol: a box and a line through it, and a text that shows the attribute "Tag".
std::string Symbol(const std::string& rootAttributes) {
    // The extra attributes land inside the opening svg tag, after the space that ends the first
    // literal; an empty string leaves a symbol without origin, leader or colour settings. The
    // order of the parts matters to the tests: the green box becomes the first path, the blue line
    // the second, and the text comes after both in the SVG output.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20" )" +
           rootAttributes +
           R"(><path d="M 0 0 L 40 0 L 40 20 L 0 20 Z" style="stroke:#00ff00;stroke-width:1;fill:none"/>)"
           R"(<path d="M 0 10 L 40 10" style="stroke:#0000ff;stroke-width:1;fill:none"/>)"
           R"(<text x="10" y="15" attribute="Tag" style="font-size:4px;fill:#00ff00;font-family:Arial">T</text>)"
           R"(</svg>)";
}

// Stands in for the file loading of the sheet. By default a file is read within the request
// itself, so an item is already arranged when `Place` returns; with `deferred` set, the test
// decides when the file arrives.
class CustomSymbolItemTest : public ::testing::Test {
protected:
    CustomSymbolItemTest() {
        // The sheet reader reads the symbol's file from the map, at once.
        sheet.services->LoadCustomSymbol = [this](const std::string& path,
                                                  std::shared_ptr<pid::CustomSymbolItem> target,
                                                  std::function<void()> loaded) {
            // Noted before the file is looked up, so a request for a missing file is recorded too.
            // That lets a test tell a refused reference, which makes no request, from one whose
            // file does not exist.
            requested.push_back(path);
            const auto file = files.find(path);
            if (file == files.end()) {
                // `loaded` is not called here, so an item whose file is missing is not arranged
                // and keeps `Created` false.
                return;
            }
            // The closure holds its own copies of the file's text, the target and the callback,
            // because in deferred mode it runs after this request has returned.
            auto read = [this, svg = file->second, target, loaded] {
                const Lintava::SvgReader reader(svg, SorviPidReader::PixelsPerInch);
                SorviPidReader& sheetReader = *sheet.view->Reader;
                sheetReader.Graphic = reader.Graphic;
                // The shared sheet reader puts what it reads below the target while `CustomSymbol`
                // is set. It is set just around `HandleGraphic` and cleared before `loaded`, so
                // the arrangement runs when the parts exist and the reader has gone back to the
                // sheet.
                sheetReader.CustomSymbol = target.get();
                sheetReader.HandleGraphic(reader.Graphic);
                sheetReader.CustomSymbol = nullptr;
                loaded();
            };
            if (deferred) {
                pending.push_back(std::move(read));
            } else {
                read();
            }
        };
    }

    // Creates a symbol through the factory, as a user's placement would. The item's colour is red,
    // which the symbol file does not use (it has green and blue), so a test can see from a part's
    // colour whether it came from the item or from the file. The result is null if the factory
    // returns another type, hence the null checks in the tests.
    CustomSymbolItem* Place(const std::string& path, Vector2 position = {100, 50}) {
        return dynamic_cast<CustomSymbolItem*>(SketchItemFactory::GetFactory(SketchItemType::CustomSymbol)
                                                   .CreateStandardItem([&](BaseDescriptor& d) {
                                                       d.Position = position;
                                                       d.Color = math::types::Color(1, 0, 0, 1);
                                                       dynamic_cast<CustomSymbolDescriptor&>(d).Path = path;
                                                   }));
    }

    testsupport::OpenSheet sheet;
    std::map<std::string, std::string> files;
    std::vector<std::string> requested;
    // When set, a file is read only when the test runs its entry of `pending`.
    bool deferred = false;
    std::vector<std::function<void()>> pending;
};

TEST_F(CustomSymbolItemTest, ALoadedSymbolTurnsAboutItsOriginAndTakesTheItemsColour) {
    // The origin is given in fractions of the symbol's size: X 0 and Y 0.5 mean the left edge at
    // half height. Placed at (100, 50), this box must start at x = 100 and be centred on y = 50,
    // while the symbol without an origin is centred on (100, 50) in both directions.
    files["SorviPidCatalogue/Valves/Check.svg"] = Symbol(R"(SymbolOriginX="0" SymbolOriginY="0.5")");
    files["SorviPidCatalogue/Valves/Plain.svg"] = Symbol("");
    CustomSymbolItem* left = Place("SorviPidCatalogue/Valves/Check.svg");
    CustomSymbolItem* centred = Place("SorviPidCatalogue/Valves/Plain.svg");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(centred, nullptr);
    ASSERT_TRUE(left->Created);
    ASSERT_TRUE(centred->Created);
    ASSERT_NE(left->LinePath, nullptr);
    EXPECT_TRUE(left->LinePath->Routing);

    // The pivot at the left edge, half way up; the plain one at its centre.
    const auto box = [](const CustomSymbolItem& s) {
        return BaseSketchItem::GetBoundingBox(s.VerticesWorld());
    };
    EXPECT_NEAR(box(*left).min().x, 100, 1e-3);
    EXPECT_NEAR(box(*left).center.y, 50, 1e-3);
    EXPECT_NEAR(box(*centred).center.x, 100, 1e-3);
    EXPECT_NEAR(box(*centred).center.y, 50, 1e-3);
    // `Center` is the middle of the box and not the pivot: this symbol's pivot is on its left
    // edge, so its centre lies to the right of x = 100.
    EXPECT_NEAR(left->Center().x, box(*left).center.x, 1e-4);
    // The drawing is scaled on its way to the sheet, so just the proportion of the 40 x 20 file is
    // compared and not its size.
    EXPECT_GT(box(*centred).size().x, box(*centred).size().y);

    // Every part takes the item's colour; the second path hangs under the first and is no sheet element.
    const auto paths = left->GetComponentsInChildren<SorviPidLinePath>(true);
    ASSERT_EQ(paths.size(), 2U);
    EXPECT_EQ(paths[1]->sceneObject().parent(), &paths[0]->sceneObject());
    for (const auto* path : paths) {
        ASSERT_NE(path->GetComponent<SorviPidColor>(), nullptr);
        EXPECT_EQ(path->GetComponent<SorviPidColor>()->InitialColor(), math::types::Color(1, 0, 0, 1));
    }
    // The item's identifier leads to its first path, which is also its `LinePath`.
    EXPECT_EQ(sheet.view->ElementContainer->GetPath(left->ElementId), left->LinePath);
    const auto svg = left->ToSvgElement(100);
    ASSERT_EQ(svg.size(), 3U) << "two paths and the text";
    // The file's green "#00ff00" has been replaced by the item's red, written in upper case in the
    // saved style.
    EXPECT_NE(svg[0].Attribute("style")->find("stroke:#FF0000;"), std::string::npos)
        << *svg[0].Attribute("style");
    EXPECT_EQ(svg[2].Name, "text");
    EXPECT_NE(svg[2].Attribute("style")->find("fill:#FF0000;"), std::string::npos);

    // With no leader line the symbol turns and goes into routing lines.
    EXPECT_TRUE(left->AllowRotate);
    EXPECT_TRUE(left->AllowAddToRouting);
    EXPECT_TRUE(left->IsAddableToRouting());
}

TEST_F(CustomSymbolItemTest, KeepColorKeepsTheFilesColoursAndALeaderVectorAloneMakesNoLeader) {
    // The vector (2, 0) has a zero part, so no leader line is made and the symbol may still turn
    // and go into routing lines. The vector is kept on the item all the same, as the last two
    // checks show.
    files["SorviPidCatalogue/Own.svg"] =
        Symbol(R"(KeepColor="1" LeaderX="0.5" LeaderY="1" LeaderVectorX="2" LeaderVectorY="0")");
    CustomSymbolItem* own = Place("SorviPidCatalogue/Own.svg");
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->Created);
    EXPECT_TRUE(own->KeepColor);
    EXPECT_TRUE(own->AllowRotate) << "a leader needs both vector parts";
    EXPECT_TRUE(own->AllowAddToRouting);
    const auto svg = own->ToSvgElement(100);
    ASSERT_GE(svg.size(), 2U);
    EXPECT_NE(svg[0].Attribute("style")->find("stroke:#00FF00;"), std::string::npos)
        << *svg[0].Attribute("style");
    EXPECT_NE(svg[1].Attribute("style")->find("stroke:#0000FF;"), std::string::npos)
        << *svg[1].Attribute("style");
    // A new symbol takes the file's vector in widths of the symbol.
    EXPECT_GT(own->LeaderVectorX, 0.0F);
    EXPECT_EQ(own->LeaderVectorY, 0.0F);
}

TEST_F(CustomSymbolItemTest, RecolouringASketchPassesOverSymbolsThatKeepTheirFilesColours) {
    files["SorviPidCatalogue/Own.svg"] = Symbol(R"(KeepColor="1")");
    files["SorviPidCatalogue/Plain.svg"] = Symbol("");
    CustomSymbolItem* own = Place("SorviPidCatalogue/Own.svg");
    CustomSymbolItem* plain = Place("SorviPidCatalogue/Plain.svg", {40, 50});
    ASSERT_NE(own, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(own->KeepColor);
    const auto pathColours = [](const CustomSymbolItem& symbol) {
        std::vector<math::types::Color> out;
        for (const auto* path : symbol.GetComponentsInChildren<SorviPidLinePath>(true)) {
            if (const auto* part = path->GetComponent<SorviPidColor>()) {
                out.push_back(part->InitialColor());
            }
        }
        return out;
    };
    const auto ownBefore = pathColours(*own);
    // Guards the comparisons in the loop: two empty colour lists would be equal and prove nothing.
    ASSERT_FALSE(ownBefore.empty());
    const math::types::Color blue(0, 0, 1, 1);
    struct Change {
        std::optional<math::types::Color> Colour;
        float Opacity;
    };
    // The changes are applied one after the other to the same symbols. The first sets blue at full
    // opacity, the second gives no colour and opacity 0.5, so the plain symbol keeps the blue and
    // ends at (0, 0, 1, 0.5).
    for (const Change& change : {Change{blue, 1.0F}, Change{std::nullopt, 0.5F}}) {
        SorviPidLayerManager::SetColor(*own, change.Colour, change.Opacity);
        SorviPidLayerManager::SetColor(*plain, change.Colour, change.Opacity);
        EXPECT_EQ(own->Color, math::types::Color(1, 0, 0, 1)) << "the symbol's own colour stays";
        EXPECT_EQ(pathColours(*own), ownBefore) << "so do the file's colours";
    }
    EXPECT_EQ(plain->Color, math::types::Color(0, 0, 1, 0.5F)) << "a plain symbol takes colour and opacity";
    for (const auto& colour : pathColours(*plain)) {
        EXPECT_EQ(colour, math::types::Color(0, 0, 1, 0.5F));
    }
}

TEST_F(CustomSymbolItemTest, AnAttributeDrivesItsTextWhichStaysCentred) {
    // The reference is percent-encoded and the file is requested under that same spelling, but the
    // attribute shows a readable name: folder and extension are dropped and "%20" becomes a space,
    // which gives "Tagged Valve".
    files["SorviPidCatalogue/Tagged%20Valve.svg"] = Symbol("");
    CustomSymbolItem* symbol = Place("SorviPidCatalogue/Tagged%20Valve.svg");
    ASSERT_NE(symbol, nullptr);
    ASSERT_TRUE(symbol->Created);
    ASSERT_EQ(symbol->AttributeTexts.count("Tag"), 1U);
    const auto& attributes = symbol->AttributeStore->Attributes();
    ASSERT_NE(attributes.find("Symbol_Name"), attributes.end());
    EXPECT_EQ(attributes.find("Symbol_Name")->second->Value(), std::optional<std::string>("Tagged Valve"));
    EXPECT_TRUE(attributes.find("Symbol_Name")->second->Definition().ReadOnly);
    ASSERT_NE(attributes.find("Tag"), attributes.end());
    EXPECT_EQ(attributes.find("Tag")->second->Value(), std::optional<std::string>("T"));

    // `AttributeTexts` gives the very text object that is drawn, so the checks below see what the
    // sheet shows.
    engine::TextGraphic* text = symbol->AttributeTexts.at("Tag");
    auto* rect = text->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    const auto centre = [&] {
        // The anchored position is the text's left edge, and the preferred width is in the text's
        // own units, so it is scaled before it is halved. With a scale of 1, a text at 10 that is
        // 4 wide has its centre at 12; grown to 20 wide, it has to move to 2 to keep that centre.
        return rect->anchoredPosition().x + rect->localScale().x * text->preferredWidth() / 2;
    };
    const float before = centre();
    // Nothing is called on the symbol here: setting the value in the store is enough, since the
    // symbol watches its attributes and updates the bound text itself.
    attributes.find("Tag")->second->SetValue(std::string("PV-1001 long tag"));
    EXPECT_EQ(text->text(), "PV-1001 long tag");
    EXPECT_NEAR(centre(), before, 1e-3);
    // Another attribute changes nothing on the symbol.
    symbol->ChangeAttributeValue("Other", "x");
    EXPECT_EQ(text->text(), "PV-1001 long tag");
}

TEST_F(CustomSymbolItemTest, IsolationPointsAndRefusedOrMissingFiles) {
    // The folder is spelled in another case than `_isolationPointsFolderName`, yet the symbol must
    // still count as an isolation point.
    files["SorviPidCatalogue/ISOLATION_symbols/Lock.svg"] = Symbol("");
    CustomSymbolItem* lock = Place("SorviPidCatalogue/ISOLATION_symbols/Lock.svg");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->IsIsolationPoint());
    EXPECT_FALSE(lock->IsAddableToRouting());
    const core::Guid related = core::Guid::Parse("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    lock->AttributeStore->CreateAttribute("SketchItemDescription").SetValue(std::string("typed"));
    // The related element's identifier is written to "ConnectedItemId" as 32 upper-case hex digits
    // without dashes.
    lock->SetRelatedObjectUid(related);
    const auto& attributes = lock->AttributeStore->Attributes();
    EXPECT_EQ(attributes.find("ConnectedItemId")->second->Value(),
              std::optional<std::string>("0A1B2C3D4E5F60718293A4B5C6D7E8F9"));
    // `SetAttribute` fills gaps and does not overwrite: the description already holds "typed" and
    // stays, whereas the tag below is still empty and takes the new value.
    lock->SetAttribute("SketchItemDescription", "from the element");
    EXPECT_EQ(attributes.find("SketchItemDescription")->second->Value(), std::optional<std::string>("typed"));
    lock->SetAttribute("SketchItem_TAGID", "TAG-7");
    EXPECT_EQ(attributes.find("SketchItem_TAGID")->second->Value(), std::optional<std::string>("TAG-7"));

    // A reference outside the catalogue is never asked for; a missing file leaves the item without graphics.
    requested.clear();
    CustomSymbolItem* outside = Place("../secrets.svg");
    ASSERT_NE(outside, nullptr);
    EXPECT_TRUE(requested.empty());
    EXPECT_FALSE(outside->Created);
    CustomSymbolItem* missing = Place("SorviPidCatalogue/Missing.svg");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(requested, std::vector<std::string>{"SorviPidCatalogue/Missing.svg"});
    EXPECT_FALSE(missing->Created);
    EXPECT_EQ(missing->LinePath, nullptr);
    EXPECT_TRUE(missing->ToSvgElement(100).empty());

    // No reference at all is an argument error naming the path.
    EXPECT_THROW(SketchItemFactory::GetFactory(SketchItemType::CustomSymbol).CreateStandardItem({}),
                 base::ArgumentError);
}

// The related element's values and the symbol's own custom values arrive later, through lookups: an
// isolation point takes "B_FLOCNUMBER" and fills only what the user left empty; a saved descriptor gets
// its custom values when they come, and saving waits for that.
TEST_F(CustomSymbolItemTest, RelatedValuesAndSavedCustomValuesArriveWithTheirLookups) {
    // One lookup the symbol has asked for, kept until the test answers it. `Custom` tells a
    // request for the symbol's own custom values from one for a related element's attributes.
    struct Asked {
        ElementIdentifier Element;
        bool Custom = false;
        SketchItemServices::AttributesFound Done;
    };
    std::vector<Asked> asked;
    sheet.services->LookupAttributes = [&](const ElementIdentifier& element, bool custom, bool,
                                           SketchItemServices::AttributesFound done) {
        asked.push_back({element, custom, std::move(done)});
    };
    // Answers the waiting lookups with the same values; an empty list stands for a lookup that
    // found nothing.
    const auto answer = [&](const std::vector<std::pair<std::string, std::string>>& pairs) {
        // The list is moved out before the callbacks run, because a callback may ask for another
        // lookup. That would grow `asked` during the loop; this way it is left for the next call.
        std::vector<Asked> now = std::move(asked);
        asked.clear();
        for (Asked& a : now) {
            attributes::AttributeValues values;
            for (const auto& [key, value] : pairs) {
                values[key] = value;
            }
            a.Done(pairs.empty() ? std::nullopt : std::optional(std::move(values)));
        }
        return now.size();
    };
    files["SorviPidCatalogue/Isolation_Symbols/Lock.svg"] = Symbol("");
    CustomSymbolItem* lock = Place("SorviPidCatalogue/Isolation_Symbols/Lock.svg");
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(lock->Created);
    // Ends the lookups that creating the symbol may have started, so that those collected further
    // down come from `SetRelatedObjectUid`.
    answer({});
    const auto& attributes = lock->AttributeStore->Attributes();
    attributes.find("SketchItemDescription")->second->SetValue(std::string("typed"));

    const core::Guid line = core::Guid::Parse("11111111-1111-1111-1111-111111111111");
    const ElementIdentifier related = sheet.view->GetId(line);
    // The line belongs to the test sheet, so it has an identifier that attributes can be looked up
    // for.
    ASSERT_NE(related, ElementIdentifier::Empty);
    lock->SetRelatedObjectUid(line);
    ASSERT_FALSE(asked.empty());
    for (const Asked& a : asked) {
        EXPECT_EQ(a.Element, related);
        EXPECT_FALSE(a.Custom);
    }
    EXPECT_EQ(attributes.find("B_FLOCNUMBER")->second->Value().value_or(""), "") << "not before the answer";
    // One answer serves both kinds of copying: "B_FLOCNUMBER" is taken from the related element,
    // while the description and the tag are filled just where they are empty. The typed
    // description therefore survives and the tag becomes "T-1".
    answer(
        {{"B_FLOCNUMBER", "F-9"}, {"SketchItemDescription", "from the line"}, {"SketchItem_TAGID", "T-1"}});
    EXPECT_EQ(attributes.find("B_FLOCNUMBER")->second->Value(), std::optional<std::string>("F-9"));
    EXPECT_EQ(attributes.find("SketchItemDescription")->second->Value(), std::optional<std::string>("typed"));
    EXPECT_EQ(attributes.find("SketchItem_TAGID")->second->Value(), std::optional<std::string>("T-1"));

    // The counter is static and shared by the symbols of the whole process, so the test compares
    // with its value here and not with zero.
    const int before = CustomSymbolItem::ReceivingCustomAttributeJobs;
    // `Serialize` returns at once with a descriptor that is not complete yet. The lookup's
    // callback fills this same shared object later, which is why saving has to wait while the
    // counter is raised.
    auto saved = std::dynamic_pointer_cast<CustomSymbolDescriptor>(lock->Serialize());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(CustomSymbolItem::ReceivingCustomAttributeJobs, before + 1);
    ASSERT_EQ(asked.size(), 1U);
    // This lookup is for the symbol's own element, unlike the earlier ones, which were for the
    // related line.
    EXPECT_EQ(asked[0].Element, lock->ElementId);
    EXPECT_TRUE(asked[0].Custom);
    EXPECT_TRUE(!saved->CustomAttributes || saved->CustomAttributes->empty());
    answer({{"Colour code", "Red"}});
    EXPECT_EQ(CustomSymbolItem::ReceivingCustomAttributeJobs, before);
    ASSERT_TRUE(saved->CustomAttributes.has_value());
    ASSERT_NE(saved->CustomAttributes->Find("Colour code"), nullptr);
    EXPECT_EQ(*saved->CustomAttributes->Find("Colour code"), "Red");

    // A lookup that finds nothing still ends the wait; one answered after the symbol is gone is dropped.
    lock->Serialize();
    answer({});
    EXPECT_EQ(CustomSymbolItem::ReceivingCustomAttributeJobs, before);
    // Going to no element and back to the line leaves at least one lookup waiting when the symbol
    // is destroyed.
    lock->SetRelatedObjectUid(core::Guid());
    lock->SetRelatedObjectUid(line);
    ASSERT_FALSE(asked.empty());
    // Destroyed at once and not at the end of a frame, so the answer below reaches a callback
    // whose symbol no longer exists. `lock` must not be used after this.
    engine::DestroyImmediate(&lock->sceneObject());
    answer({{"B_FLOCNUMBER", "F-10"}});
}

// A new symbol refers to the sheet element under the pointer; a sketch item there, or nothing, leaves it
// without one.
TEST_F(CustomSymbolItemTest, ANewSymbolRefersToTheSheetElementUnderThePointer) {
    files["SorviPidCatalogue/Gate.svg"] = Symbol("");
    CustomSymbolItem* other = Place("SorviPidCatalogue/Gate.svg");
    ASSERT_NE(other, nullptr);
    const core::Guid line = core::Guid::Parse("11111111-1111-1111-1111-111111111111");
    const ElementIdentifier lineId = sheet.view->GetId(line);
    auto* highlighter = sheet.view->ElementHighlighter;
    ASSERT_NE(highlighter, nullptr);
    // The second case hovers a sketch item: it has an identifier like any other element, but a
    // symbol may refer just to elements drawn on the sheet itself, so the result is the empty
    // identifier.
    const struct {
        std::optional<ElementIdentifier> Hovered;
        core::Guid Expected;
    } cases[] = {{lineId, line}, {other->ElementId, core::Guid()}, {std::nullopt, core::Guid()}};
    for (const auto& c : cases) {
        // Each case starts with nothing under the pointer, so the hovered element of one case
        // cannot carry over to the next.
        highlighter->LastMouseOverElements.clear();
        highlighter->LastMouseOverLinePath = nullptr;
        if (c.Hovered) {
            highlighter->LastMouseOverElements.insert(*c.Hovered);
        }
        CustomSymbolDescriptor descriptor;
        CustomSymbolItem::InitializeRelatedObjectUid(descriptor);
        EXPECT_EQ(descriptor.RelatedObjectUid, c.Expected) << (c.Hovered ? c.Hovered->ToString() : "nothing");
    }
    EXPECT_TRUE(CustomSymbolItem::IsSorviPidElement(lineId));
    EXPECT_FALSE(CustomSymbolItem::IsSorviPidElement(other->ElementId))
        << "sketch items are not sheet elements";
    EXPECT_FALSE(CustomSymbolItem::IsSorviPidElement(std::nullopt));
}

TEST_F(CustomSymbolItemTest, AnOlderLocationIsSavedAsACataloguePath) {
    files["SorviPidCatalogue/Gate.svg"] = Symbol("");
    auto descriptor =
        SketchItemFactory::CreateStandardDescriptor<CustomSymbolDescriptor>(SketchItemType::CustomSymbol);
    descriptor->FileName = "D:\\Plant\\Data\\SorviPidCatalogue\\Gate.svg";
    auto* symbol = SketchItemFactory::CreateSketchItem<CustomSymbolItem>(*descriptor);
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->Created) << "read from the catalogue part of the location";
    auto saved = std::dynamic_pointer_cast<CustomSymbolDescriptor>(symbol->Serialize());
    ASSERT_NE(saved, nullptr);
    // Saving turns the older location into a path from the catalogue folder on, written with a
    // backslash, although `SafeSymbolPath` gives "/" for reading. `FileName` is then dropped, so
    // that a saved symbol has one reference.
    EXPECT_EQ(saved->Path, std::optional<std::string>("SorviPidCatalogue\\Gate.svg"));
    EXPECT_FALSE(saved->FileName.has_value());

    // This location has no catalogue folder in it, so no path can be derived and the reference is
    // saved unchanged instead of being lost.
    symbol->FileName = "D:\\Elsewhere\\Gate.svg";
    saved = std::dynamic_pointer_cast<CustomSymbolDescriptor>(symbol->Serialize());
    EXPECT_EQ(saved->FileName, symbol->FileName) << "kept as it was";
    EXPECT_FALSE(saved->Path.has_value());
}

// The leader line of a symbol whose file gives it one: it points to the related element, follows the
// symbol, is dragged by its end and saved as the vector from the symbol's leader point.
TEST_F(CustomSymbolItemTest, ALeaderLineEndsOnItsElementFollowsTheSymbolAndIsSavedAsItsVector) {
    // Both parts of the leader vector are set, so this symbol gets a leader line. The leader point
    // (0.5, 1) is given in fractions of the symbol's box: half across and at the top.
    files["SorviPidCatalogue/Tag.svg"] =
        Symbol(R"(LeaderX="0.5" LeaderY="1" LeaderVectorX="1" LeaderVectorY="1")");
    const core::Guid line = core::Guid::Parse("11111111-1111-1111-1111-111111111111");
    const ElementIdentifier lineId = sheet.view->GetId(line);
    ASSERT_NE(lineId, ElementIdentifier::Empty);
    SorviPidElementHighlighter& highlighter = *sheet.view->ElementHighlighter;
    // The sheet's line was last clicked near its right part: the leader ends there, on the line.
    highlighter.LastClickedLinePathCoordinate = {70, 56};
    SorviPidLinePath* element = sheet.view->ElementContainer->GetPath(lineId);
    ASSERT_NE(element, nullptr);
    // The click at (70, 56) need not lie on the line. The leader has to end at the nearest point
    // of the line, which keeps x = 70 and takes the line's own height.
    const float lineY = element->OriginalVertices.front().y;

    auto* symbol = dynamic_cast<CustomSymbolItem*>(SketchItemFactory::GetFactory(SketchItemType::CustomSymbol)
                                                       .CreateStandardItem([&](BaseDescriptor& d) {
                                                           d.Position = {150, 30};
                                                           auto& custom =
                                                               dynamic_cast<CustomSymbolDescriptor&>(d);
                                                           custom.Path = "SorviPidCatalogue/Tag.svg";
                                                           custom.RelatedObjectUid = line;
                                                       }));
    ASSERT_NE(symbol, nullptr);
    ASSERT_TRUE(symbol->Created);
    ASSERT_NE(symbol->LeaderLine, nullptr);
    EXPECT_TRUE(symbol->AllowSnap);
    EXPECT_FALSE(symbol->AllowRotate) << "a symbol with a leader keeps its direction";
    EXPECT_FALSE(symbol->AllowAddToRouting);

    const auto box = BaseSketchItem::GetBoundingBox(symbol->VerticesWorld());
    // Vertex 0 is the end at the element and vertex 1 the start at the symbol; the rest of the
    // test relies on that order.
    std::vector<Vector2> vertices = symbol->LeaderLine->OriginalVertices();
    ASSERT_EQ(vertices.size(), 2U);
    EXPECT_NEAR(vertices[0].x, 70, 1e-3);
    EXPECT_NEAR(vertices[0].y, lineY, 1e-3);
    // The line starts at the leader point: half across the symbol's box, at its top.
    EXPECT_NEAR(vertices[1].x, box.center.x, 1e-3);
    EXPECT_NEAR(vertices[1].y, box.max().y, 1e-3);
    ASSERT_EQ(symbol->LeaderLine->GetSnapPoints().size(), 1U) << "only the end is a handle";
    EXPECT_EQ(symbol->LeaderLine->GetSnapPoints()[0], vertices[0]);

    // Drawn as a path between the symbol's paths and its text.
    const auto svg = symbol->ToSvgElement(100);
    ASSERT_EQ(svg.size(), 4U);
    EXPECT_EQ(svg[2].Name, "path");
    EXPECT_NE(svg[2].Attribute("style")->find("fill:none;stroke:#000000;"), std::string::npos);
    EXPECT_EQ(*svg[2].Attribute("d"), BaseSketchItem::CreateSvgPathMove(vertices, 100, true));
    EXPECT_EQ(svg[3].Name, "text");

    // Moved on the sheet, the end stays on the element and the start goes along.
    symbol->SetPosition({160, 20});
    // The symbol went from (150, 30) to (160, 20), and the leader line is told the same step of
    // (10, -10). Just its start takes the step.
    SorviPidLeaderLine::DragLeaderLine(symbol->LinePath, {}, {10, -10});
    EXPECT_EQ(symbol->LeaderLine->OriginalVertices()[0], vertices[0]);
    EXPECT_NEAR(symbol->LeaderLine->OriginalVertices()[1].x, vertices[1].x + 10, 1e-3);
    EXPECT_NEAR(symbol->LeaderLine->OriginalVertices()[1].y, vertices[1].y - 10, 1e-3);
    // Read again because the start has moved; the checks on dragging compare with this position.
    vertices = symbol->LeaderLine->OriginalVertices();

    // The end's handle drags the end; dropped away from any element, the symbol refers to none.
    sheet.view->State().UpdateSelection({symbol->ElementId}, true);
    SnapController& snaps = *SnapController::GetController(sheet.view);
    // The handles are collected from the selected symbol, so they are rebuilt after the selection.
    // The single one lies on the leader's end.
    snaps.RebuildSnapPoints();
    ASSERT_EQ(snaps.SnapPoints().size(), 1U);
    EXPECT_EQ(snaps.SnapPoints()[0].Position, vertices[0]);
    highlighter.LastMouseOverElements.clear();
    // The press must hit the handle's position to take hold of it; the release then decides the
    // new related element from what is under the pointer, which is nothing here.
    snaps.Press(vertices[0]);
    snaps.Drag({120, 80});
    snaps.Release({120, 80});
    EXPECT_EQ(symbol->LeaderLine->OriginalVertices()[0], Vector2(120, 80));
    EXPECT_EQ(symbol->LeaderLine->OriginalVertices()[1], vertices[1]);
    EXPECT_TRUE(symbol->RelatedObjectUid().IsEmpty());
    // Dropped on the sheet's line, it refers to that line again.
    snaps.RebuildSnapPoints();
    // The symbol's own identifier is under the pointer as well. It is a sketch item and must be
    // passed over, so that the symbol refers to the line and not to itself.
    highlighter.LastMouseOverElements = {symbol->ElementId, lineId};
    snaps.Press({120, 80});
    snaps.Drag({40, lineY});
    snaps.Release({40, lineY});
    EXPECT_EQ(symbol->RelatedObjectUid(), line);
    EXPECT_EQ(symbol->RelatedObjectId, lineId);

    // Saved as the vector from the start to the end; a symbol made from that keeps its line.
    const auto saved = std::dynamic_pointer_cast<CustomSymbolDescriptor>(symbol->Serialize());
    ASSERT_NE(saved, nullptr);
    const std::vector<Vector2> before = symbol->LeaderLine->OriginalVertices();
    // End minus start, so adding the saved vector to the leader point gives the end again.
    EXPECT_NEAR(saved->LeaderVectorX, before[0].x - before[1].x, 1e-3);
    EXPECT_NEAR(saved->LeaderVectorY, before[0].y - before[1].y, 1e-3);
    // The first symbol is deleted and a frame run before the descriptor is used, so the second one
    // is built from the saved values alone. Its end must be where the handle was dropped, not
    // where the line was clicked at first.
    SketchController::DeleteSketchItem(*symbol, sheet.view);
    sheet.Frames(1);
    auto* again = dynamic_cast<CustomSymbolItem*>(SketchItemFactory::CreateSketchItem(*saved));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->LeaderLine, nullptr);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(again->LeaderLine->OriginalVertices()[i].x, before[i].x, 1e-3) << i;
        EXPECT_NEAR(again->LeaderLine->OriginalVertices()[i].y, before[i].y, 1e-3) << i;
    }
    EXPECT_EQ(SorviPidLeaderLine::PreviewSketchLeaderLinePosition(), Vector2())
        << "no symbol is being placed";
}

TEST_F(CustomSymbolItemTest, APreviewsLeaderLineStartsAtTheSymbolWhereverThePointerIsWhenItsFileArrives) {
    files["SorviPidCatalogue/Tag.svg"] =
        Symbol(R"(LeaderX="0.5" LeaderY="1" LeaderVectorX="1" LeaderVectorY="1")");
    // Holds the file back so that the pointer can move between the creation of the preview and the
    // arrangement of its graphics.
    deferred = true;
    engine::ScriptedInputProvider input;
    SketchController& controller = *SketchController::GetController(sheet.view);
    const auto moveTo = [&](Vector2 canvas) {
        // The scripted pointer works in screen coordinates, so the sheet position is converted
        // through the camera; the frames then let the preview follow.
        const auto screen = sheet.camera->WorldToScreenPoint(math::types::Vector3(canvas.x, canvas.y, 0));
        input.MoveMouse({screen.x, screen.y});
        sheet.Frames(2);
    };
    // The leader line starts at the leader point, half across the symbol's box at its top, and keeps
    // the vector it was made with.
    std::optional<Vector2> vector;
    const auto expectLeaderAtTheSymbol = [&](const CustomSymbolItem& symbol, Vector2 at, const char* when) {
        const auto box = BaseSketchItem::GetBoundingBox(symbol.VerticesWorld());
        // The file gives no origin, so the pivot is the box's centre and the centre must be at the
        // pointer. The tolerance is wider than for the leader line, which is compared with the box
        // itself.
        EXPECT_NEAR(box.center.x, at.x, 0.5F) << when;
        ASSERT_NE(symbol.LeaderLine, nullptr) << when;
        const std::vector<Vector2> line = symbol.LeaderLine->OriginalVertices();
        ASSERT_EQ(line.size(), 2U) << when;
        EXPECT_NEAR(line[1].x, box.center.x, 0.01F) << when;
        EXPECT_NEAR(line[1].y, box.max().y, 0.01F) << when;
        // The first call records the vector and the later ones compare with it. The length check
        // makes sure there is a real line: one of zero length would pass the other comparisons.
        if (!vector) {
            vector = line[0] - line[1];
            EXPECT_GT(vector->magnitude(), 10.0F);
        }
        EXPECT_NEAR(line[0].x - line[1].x, vector->x, 0.01F) << when;
        EXPECT_NEAR(line[0].y - line[1].y, vector->y, 0.01F) << when;
    };
    // The path is set before any frame runs with the symbol type chosen, since the preview is
    // created from it during the frames in `moveTo`.
    controller.CustomSymbolFilePath = "SorviPidCatalogue/Tag.svg";
    controller.ItemType = SketchItemType::CustomSymbol;
    moveTo({150, 20});
    auto* preview = dynamic_cast<CustomSymbolItem*>(PreviewController::PreviewItem());
    ASSERT_NE(preview, nullptr) << "the preview is made at the pointer";
    ASSERT_EQ(pending.size(), 1U) << "its file is being read";
    EXPECT_FALSE(preview->Created);

    // The pointer moves on before the file arrives: the symbol and its leader line stay with it.
    moveTo({170, 80});
    EXPECT_NEAR(preview->Position().x, 170, 0.5F);
    // The file arrives while the pointer is at (170, 80), although the preview was created at
    // (150, 20). The arrangement has to use the symbol's present position, or the leader would
    // start 20 to the left and 60 below.
    pending.front()();
    ASSERT_TRUE(preview->Created);
    expectLeaderAtTheSymbol(*preview, {170, 80}, "when the file arrives");
    sheet.Frames(2);
    expectLeaderAtTheSymbol(*preview, {170, 80}, "in the frames after");
    moveTo({120, 70});
    expectLeaderAtTheSymbol(*preview, {120, 70}, "moved on");

    // Choosing no item type ends the placement, and the preview is gone after the next frames.
    controller.ItemType = SketchItemType::None;
    sheet.Frames(2);
    EXPECT_EQ(PreviewController::PreviewItem(), nullptr);
}

}  // namespace
}  // namespace qzr::pid::sketch
