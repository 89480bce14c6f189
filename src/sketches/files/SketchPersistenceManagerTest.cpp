/*
 * Runs the sketch persistence manager end to end against an in-memory workspace, with items built
 * in a real scene and files written to a temporary folder. The fixture is itself the workspace the
 * manager calls back into: it opens sketches, holds back workbook answers and logs what the boxes,
 * loading screen and status bar were told. Saved files are checked with command-line tools as well
 * as by loading them again. The step-by-step tests drive the returned routine by hand, so they can
 * look at the state, close a sketch or give an answer between two frames.
 */
#include "sketches/files/SketchPersistenceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/mesh/PseudoMesh.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "model/meshes/MeshCache.h"
#include "platform/access/IMessageBoxService.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/files/SketchExport.h"
#include "sketches/importing/CustomObjects.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchShapeItems.h"
#include "testing/base/RunCommand.h"
#include "testing/core/FileFaults.h"
#include "testing/core/TempFolder.h"
#include "testing/model/ShapeExportRecording.h"

namespace qzr::sketches::files {
namespace {

namespace fs = std::filesystem;
using math::types::Color;
using qzr::testing::CommandOutput;

using RecordingBoxes = qzr::testing::RecordingMessageBoxes;
using RecordingHost = qzr::testing::RecordingShapeExportHost;

// Declared ahead because the sketch holds a reference to the fixture while the fixture owns the
// sketches. The sketch members that reach into the fixture are therefore defined after both
// classes.
class PersistenceFixture;

// One sketch on a scene object of its own, building items of a few kinds from their records the way the
// factories do.
class FakeSketch final : public ISketchDocument {
public:
    FakeSketch(PersistenceFixture& fixture, std::string name, core::Guid identifier);

    core::Guid SketchIdentifier() const override { return identifier; }
    void SetSketchIdentifier(const core::Guid& value) override { identifier = value; }
    std::string SketchName() const override { return name; }
    items::SketchItemsController* SketchItems() const override { return controller; }
    std::int32_t CreateCounter() const override { return counter; }
    void SetCreateCounter(std::int32_t value) override { counter = value; }
    std::vector<core::Guid> HiddenObjectUids() const override { return hidden; }
    void HideObjects(const std::vector<core::Guid>& uids) override { hidden = uids; }
    std::optional<std::vector<std::uint8_t>> Screenshot() override { return screenshot; }
    void ClearDirty() override { dirty = false; }
    items::SketchItem* CreateSketchItem(const descriptors::BaseDescriptor& descriptor) override;
    void DeleteInternal(items::SketchItem& item) override { item.DeleteItem(); }
    // Keeps just the number of items handed over, which is enough to tell top-level items from the
    // larger total that includes children.
    void RecordLoadedItems(const std::vector<items::SketchItem*>& loaded) override {
        recorded = loaded.size();
    }

    // Gives an item the identity it needs to be found again. A record's own identifier is kept,
    // while an empty one is replaced by a new one, so callers pass {} for an item that has no
    // history. The element number always moves on, starting at 1 in each sketch, even when the
    // identifier is an old one.
    items::SketchItem* Register(items::SketchItem* item, const core::Guid& uid) {
        item->Uid = uid.IsEmpty() ? core::Guid::NewGuid() : uid;
        item->ElementId =
            model::elements::ElementIdentifier(++nextId, model::elements::ElementSource::Sketch);
        return item;
    }

    PersistenceFixture& fixture;
    std::string name;
    core::Guid identifier;
    // Both pointers are plain because the fixture's scene owns what they point to. The scene has
    // to outlive the sketch.
    engine::SceneObject* root;
    items::SketchItemsController* controller;
    std::int32_t counter = 0;
    std::vector<core::Guid> hidden;
    std::optional<std::vector<std::uint8_t>> screenshot;
    // Starts set and is cleared only through ClearDirty, so a test can tell from it whether the
    // manager counted a save as done.
    bool dirty = true;
    std::size_t recorded = 0;
    int nextId = 0;
};

// Test base and workspace in one object. GoogleTest builds a new one for each test, so the logs,
// counters and open sketches start empty every time.
class PersistenceFixture : public ::testing::Test, public ISketchWorkspace {
public:
    // The sketch created last counts as the current one, and there is none until the first is
    // created.
    ISketchDocument* CurrentSketch() override { return sketches.empty() ? nullptr : sketches.back().get(); }
    ISketchDocument& CreateNewSketch(const std::string& name, const core::Guid& identifier) override {
        // Each sketch lives on the heap, so a reference a test holds stays good when a later load
        // adds another sketch and the vector moves its elements.
        sketches.push_back(std::make_unique<FakeSketch>(*this, name, identifier));
        return *sketches.back();
    }
    SketchCamera Camera() const override { return camera; }
    void SetCamera(const SketchCamera& value, bool) override { camera = value; }
    // A sketch counts as open unless a test points closed at it, so closing one between two steps
    // takes a single assignment.
    bool IsOpen(const ISketchDocument& sketch) const override { return &sketch != closed; }
    const ISketchDocument* closed = nullptr;
    // Symbol workbooks asked for; each read ends when the test calls its answer.
    void ReadSymbolWorkbook(const std::string& path, std::function<void()> done) override {
        workbooksAsked.push_back(path);
        // The answer is stored and not called, which leaves the read pending until the test calls
        // Answer.
        unanswered.push_back(std::move(done));
    }
    std::vector<std::string> workbooksAsked;
    std::vector<std::function<void()>> unanswered;
    std::size_t answered = 0;
    // Answers the oldest pending read. The counter moves on before the callback runs, so code
    // reached from the callback already sees this read as answered. Calling it with nothing
    // pending throws from at() and fails the test.
    void Answer() { unanswered.at(answered++)(); }
    // Each symbol made, with the number of workbook reads not yet answered then.
    std::vector<std::string> symbolsMade;
    // At each imported item made: the names of the imported records still waiting, and the boxes shown.
    std::vector<std::string> importsWaiting;

    // Members are built in the order they stand here and destroyed in reverse. The scene comes
    // before the sketches that point into it, and the storage, boxes and host come before the
    // cache and the manager that take them in their initializers.
    engine::Scene scene;
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    RecordingBoxes boxes;
    // The window's DGN writer (none unless a test hands one).
    shell::IDgnShapeWriter* dgnWriter = nullptr;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::vector<std::unique_ptr<FakeSketch>> sketches;
    SketchCamera camera{{0, 0, 45}, {1, 2, 3}, {4, 5, 6}};
    // What the loading screen was told, in order: texts, "shown"/"hidden", and progress as "%" lines.
    std::vector<std::string> screen;
    // The callbacks capture the fixture and read its members when called, so a test can set the
    // DGN writer long after the manager was built. The text lookup returns what follows the last
    // slash of a term; without a slash rfind gives npos, npos + 1 wraps to 0 and the whole term
    // comes back. That is why the boxes show keys such as TXT_LoadFailed. Progress is cut to whole
    // percents: a share of 2/3 becomes 66.
    SketchPersistenceManager manager{
        *this,
        &boxes,
        std::make_shared<QzrcExporter>(host, &boxes),
        [this] { return dgnWriter; },
        [](std::string_view term) { return std::string(term.substr(term.rfind('/') + 1)); },
        SketchLoadingScreen{[this](const std::string& text) { screen.push_back(text); },
                            [this](float share) { screen.push_back(std::to_string(int(share * 100)) + "%"); },
                            [this](bool shown) { screen.push_back(shown ? "shown" : "hidden"); },
                            [this](const std::string& text) -> std::function<void()> {
                                // Logs the message at once and returns the function that ends it,
                                // so the list shows both that a message appeared and that it was
                                // taken away, in that order.
                                status.push_back(text);
                                return [this, text] { status.push_back("expired " + text); };
                            }}};
    // The status bar messages registered and expired, in order.
    std::vector<std::string> status;
    qzr::testing::TempFolder folder{"qzr-sketch-persistence-"};

    FakeSketch& First() { return *sketches.front(); }
    // Builds a kit bound to the given sketch's controller, so items made with it belong to that
    // sketch even when another one is current.
    items::SketchItemKit Kit(FakeSketch& sketch) {
        return items::SketchItemKit{items::SketchRenderServices{&cache, nullptr}, sketch.controller};
    }
};

FakeSketch::FakeSketch(PersistenceFixture& f, std::string n, core::Guid id)
    : fixture(f), name(std::move(n)), identifier(id) {
    // The object has to exist first, since the controller is a component attached to it. Items are
    // later created under the same object.
    root = fixture.scene.CreateObject(name);
    controller = root->AddComponent<items::SketchItemsController>();
}

// Picks the item to build from the record's dynamic type, and each branch ends in Register so that
// the record's identifier survives the load. A record that matches no branch ends in an exception,
// which the manager has to handle.
items::SketchItem* FakeSketch::CreateSketchItem(const descriptors::BaseDescriptor& descriptor) {
    auto kit = fixture.Kit(*this);
    // Record positions are narrowed to float for the scene. The second part of the placement keeps
    // its default value, so nothing but the position is carried over.
    const items::ItemPlacement place{math::types::Vector3(static_cast<float>(descriptor.Position.X),
                                                          static_cast<float>(descriptor.Position.Y),
                                                          static_cast<float>(descriptor.Position.Z)),
                                     {}};
    if (const auto* box = dynamic_cast<const descriptors::BoxDescriptor*>(&descriptor)) {
        return Register(kit.CreateBox(root, descriptor.Type,
                                      {static_cast<float>(box->LengthX), static_cast<float>(box->LengthY),
                                       static_cast<float>(box->LengthZ)},
                                      place, descriptor.Color),
                        descriptor.ObjectId);
    }
    if (const auto* sphere = dynamic_cast<const descriptors::SphereDescriptor*>(&descriptor)) {
        return Register(kit.CreateSphere(root, static_cast<float>(sphere->Diameter), place, descriptor.Color),
                        descriptor.ObjectId);
    }
    if (const auto* container = dynamic_cast<const descriptors::ContainerDescriptor*>(&descriptor)) {
        auto* group = kit.CreateContainer(root, descriptor.Name);
        // A record without a child list gives an empty group. value_or returns a temporary list,
        // which the range-for keeps alive for the whole loop. Children are built by the same
        // method and registered before their group, so in a fresh sketch a group with one sphere
        // gets number 2 and the sphere number 1.
        for (const auto& child : container->ChildItems.value_or(descriptors::DescriptorList{})) {
            if (auto* item = CreateSketchItem(*child)) {
                group->Add(*item);
            }
        }
        return Register(group, descriptor.ObjectId);
    }
    if (const auto* custom = dynamic_cast<const descriptors::CustomObjDescriptor*>(&descriptor)) {
        // Notes the state on entry, before anything can throw, so an import that fails is logged
        // too. With P1 and P2 waiting and no box shown, the first entry reads "P1 P2 0 boxes" and
        // the second "P2 0 boxes".
        std::string waiting;
        for (const auto& record : fixture.manager.CustomObjectsToLoad()) {
            waiting += record->Name + " ";
        }
        fixture.importsWaiting.push_back(waiting + std::to_string(fixture.boxes.shown.size()) + " boxes");
        // The embedded file of the sketch being loaded.
        const auto* loading = fixture.manager.CurrentLoadingSketch();
        if (loading == nullptr || !custom->Path || !loading->FileDependencies.contains(*custom->Path)) {
            throw base::IOError("no embedded file " + custom->Path.value_or(""));
        }
        const auto& bytes = loading->FileDependencies.at(*custom->Path);
        // This item is put together by hand and not by one of the kit's create calls, so it has to
        // be added to the controller explicitly further down, or it would be absent from the
        // sketch's item list.
        auto* item =
            fixture.scene.CreateObject(descriptor.Name, root)->AddComponent<items::SketchCustomOBJ>();
        item->Clone = custom->Clone;
        item->Type = items::SketchItemType::CustomObj;
        importing::AddCustomObjMeshes(
            kit, *item,
            importing::ObjImporter::Import(std::string(bytes.begin(), bytes.end()), *custom->Path), false);
        controller->Add(*item);
        return Register(item, descriptor.ObjectId);
    }
    if (const auto* symbol = dynamic_cast<const descriptors::ParametricSymbolDescriptor*>(&descriptor)) {
        // Logs how many workbook reads were still pending when the symbol was made: those asked
        // for less those answered. Two asked and two answered gives "with 0 unread". The item
        // itself is a plain sphere, as the tests look at the order and the count and not at its
        // shape.
        fixture.symbolsMade.push_back(symbol->ExcelPath.value_or("") + " with " +
                                      std::to_string(fixture.unanswered.size() - fixture.answered) +
                                      " unread");
        return Register(kit.CreateSphere(root, 1.0F, place, descriptor.Color), descriptor.ObjectId);
    }
    throw base::NotSupportedError("no factory in this test");
}

// The smallest mesh that can be exported and imported again: three points and one face that uses
// them in order.
std::shared_ptr<const math::ShapeDefinition> Triangle() {
    auto mesh = std::make_shared<const math::PseudoMesh>(
        std::vector<math::Vector3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<std::int32_t>{0, 1, 2},
        std::vector<math::Vector3D>{}, math::types::Color32(10, 20, 30, 255));
    return std::make_shared<math::PlyShapeDefinition>(1, mesh);
}

// The archive is first read with unzip and jq, so a mistake shared by the manager's writer and
// reader cannot hide. Those tools must be on the path of the machine that runs the tests.
TEST_F(PersistenceFixture, ASavedSketchIsAFileOthersReadAndLoadsBackAsItWas) {
    auto& sketch = static_cast<FakeSketch&>(CreateNewSketch("Pumps", core::Guid::NewGuid()));
    sketch.counter = 7;
    sketch.hidden = {core::Guid::Parse("0c1d2e3f-0000-4000-8000-000000000001")};
    auto kit = Kit(sketch);
    auto* cube = sketch.Register(kit.CreateBox(sketch.root, items::SketchItemType::Cube, {1, 2, 3},
                                               {{2, 0, 0}, {}}, Color(1, 0, 0, 1)),
                                 {});
    auto* group = kit.CreateContainer(sketch.root, "Group");
    sketch.Register(group, {});
    auto* sphere = sketch.Register(kit.CreateSphere(sketch.root, 2, {{0, 3, 0}, {}}, Color(0, 0, 1, 1)), {});
    // Moving the sphere into the group leaves three top-level items: the cube, the group and the
    // custom object. The file therefore lists the types 100, 3002 and 9999, and the sphere's 1050
    // appears only among the group's children.
    group->Add(*sphere);
    auto* copy = sketch.Register(
        kit.CreateCustomObj(sketch.root, Triangle(), "", {{5, 0, 0}, {}}, Color(0, 1, 1, 1)), {});
    // The mark has to be set before saving. The record then names an embedded file, from which the
    // loader rebuilds the mesh.
    static_cast<items::SketchCustomOBJ*>(copy)->Clone = true;
    (void)cube;

    const auto file = folder / "Pumps.qzrsk";
    ASSERT_TRUE(manager.SaveSketch(sketch, file.string())) << (boxes.shown.empty() ? "" : boxes.shown[0]);
    EXPECT_FALSE(sketch.dirty);
    EXPECT_TRUE(boxes.shown.empty());

    const std::string path = "'" + file.string() + "'";
    EXPECT_NE(CommandOutput("unzip -t " + path).find("No errors detected"), std::string::npos);
    EXPECT_EQ(CommandOutput("unzip -p " + path + " content.json | jq -c '[.SketchItems[].Type]'"),
              "[100,3002,9999]\n");
    EXPECT_EQ(
        CommandOutput("unzip -p " + path +
                      " content.json | jq -c "
                      "'[.SketchItems[1].ChildItems[0].Type, .SketchItems[2].Path, .SketchViewCreateCounter, "
                      "(.AffectedArea | length)]'"),
        "[1050,\"customObj_0.obj\",7,1]\n");
    // Embedded files are numbered by themselves from 0 and not by item position: the custom object
    // is the third item, yet its file is number 0.
    EXPECT_EQ(CommandOutput("unzip -Z1 " + path + " | grep files/"), "files/customObj_0.obj\n");

    ASSERT_TRUE(manager.LoadSketch(file)) << (boxes.shown.empty() ? "" : boxes.shown[0]);
    ASSERT_EQ(sketches.size(), 2U);
    auto& loaded = *sketches.back();
    EXPECT_EQ(loaded.name, "Pumps");
    EXPECT_EQ(loaded.identifier, sketch.identifier);
    EXPECT_EQ(loaded.counter, 7);
    EXPECT_EQ(loaded.hidden, sketch.hidden);
    EXPECT_EQ(loaded.recorded, 3U) << "the top-level items start the history";
    // Cube, group, sphere and the imported copy, its mesh from the embedded file.
    EXPECT_EQ(loaded.controller->Items().size(), 4U);
    EXPECT_EQ(manager.LastLoadedPath(), file);
    // The loading sketch is set only while items are being made. Left set, it would let a later
    // item look up files of a load that is over.
    EXPECT_EQ(manager.CurrentLoadingSketch(), nullptr);
}

// Loads and saves are step routines: frames pass between their steps, and the loading screen tells the
// user what is being done, hidden again at the end.
TEST_F(PersistenceFixture, SavingAndLoadingRunFrameByFrameBehindTheLoadingScreen) {
    auto& sketch = static_cast<FakeSketch&>(CreateNewSketch("Pumps", core::Guid::NewGuid()));
    auto kit = Kit(sketch);
    sketch
        .Register(kit.CreateBox(sketch.root, items::SketchItemType::Cube, {1, 1, 1}, {}, Color(1, 0, 0, 1)),
                  {})
        ->setName("Cube");
    // Two embedded objects are the fewest that show progress moving between them. Their names are
    // set because the loading screen texts quote them.
    for (const char* name : {"Left", "Right"}) {
        auto* copy = sketch.Register(
            kit.CreateCustomObj(sketch.root, Triangle(), "", {{5, 0, 0}, {}}, Color(0, 1, 1, 1)), {});
        copy->setName(name);
        static_cast<items::SketchCustomOBJ*>(copy)->Clone = true;
    }
    // A picture the sketch hands over: a real JPEG made by an independent encoder.
    const auto ppm = folder / "view.ppm";
    // The header announces 4 by 2 pixels, so 4 * 2 * 3 = 24 bytes of colour follow. The stream is
    // a temporary that closes at the end of the statement, so the file is complete before cjpeg
    // reads it.
    std::ofstream(ppm, std::ios::binary) << "P6 4 2 255\n" << std::string(4 * 2 * 3, '\x80');
    const std::string jpeg = CommandOutput("cjpeg '" + ppm.string() + "'");
    sketch.screenshot = std::vector<std::uint8_t>(jpeg.begin(), jpeg.end());

    const auto file = folder / "Pumps.qzrsk";
    // Empty means the callback has not run, which a plain bool could not tell apart from a save
    // that failed.
    std::optional<bool> saved;
    core::Routine save = manager.SaveSketchSteps(sketch, file.string(), {}, [&](bool ok) { saved = ok; });
    int steps = 0;
    // Step returns true as long as work is left. The loop plays the part of the frame loop and
    // counts the frames the save lets pass.
    while (save.Step()) {
        ++steps;
    }
    ASSERT_EQ(saved, true) << (boxes.shown.empty() ? "" : boxes.shown[0]);
    EXPECT_GE(steps, 3) << "one step for the screen, one for each embedded object";
    // The cube needs no embedded file and so gets no line here. Progress is the share of embedded
    // objects done: 0 of 2, then 1 of 2 as 50%, then all.
    EXPECT_EQ(screen,
              (std::vector<std::string>{"shown", "0%", "Exporting custom sketch item: Left (1/2)", "50%",
                                        "Exporting custom sketch item: Right (2/2)", "100%", "hidden"}));
    const std::string path = "'" + file.string() + "'";
    // Filtering on the slash leaves out the entries at the top of the archive, and sorting makes
    // the check independent of the order in which entries were written.
    EXPECT_EQ(CommandOutput("unzip -Z1 " + path + " | grep / | sort"),
              "files/customObj_0.obj\nfiles/customObj_1.obj\npreviews/default.jpg\n");
    // The decoded picture starts with its format and size. "P6", a line break, "4 2" and another
    // line break are exactly 7 bytes, so the check covers the size and leaves out the pixels,
    // which JPEG may alter.
    EXPECT_EQ(CommandOutput("unzip -p " + path + " previews/default.jpg | djpeg -pnm | head -c 7"),
              "P6\n4 2\n");
    EXPECT_EQ(CommandOutput("unzip -p " + path + " content.json | jq -c '[.SketchItems[].Path]'"),
              "[null,\"customObj_0.obj\",\"customObj_1.obj\"]\n");

    screen.clear();
    std::optional<bool> loaded;
    core::Routine load =
        manager.LoadSketchSteps(file, std::string("Pumps again"), [&](bool ok) { loaded = ok; });
    // The first step only puts up the loading screen. The sketch must not exist yet, so that the
    // user sees the screen before the heavier work starts.
    ASSERT_TRUE(load.Step());
    EXPECT_EQ(screen, (std::vector<std::string>{"shown", "Loading sketch...", "0%"}));
    EXPECT_EQ(sketches.size(), 1U) << "the sketch opens in a later frame";
    // One sketch file loads at a time: a load that cannot wait says so.
    EXPECT_THROW(manager.LoadSketch(file), base::InvalidOperationError);
    while (load.Step()) {
    }
    ASSERT_EQ(loaded, true) << (boxes.shown.empty() ? "" : boxes.shown[0]);
    ASSERT_EQ(sketches.size(), 2U);
    EXPECT_EQ(sketches.back()->name, "Pumps again");
    EXPECT_EQ(sketches.back()->controller->Items().size(), 3U);
    // Drops the lines before the items phase and compares the rest exactly. Each item is announced
    // before it is made, so the progress beside it counts the items already finished: 0 of 3, 1 of
    // 3 as 33% and 2 of 3 as 66%.
    const std::vector<std::string> items(std::find(screen.begin(), screen.end(), "Loading sketch items..."),
                                         screen.end());
    EXPECT_EQ(items,
              (std::vector<std::string>{"Loading sketch items...", "Creating sketch item: Cube (1/3)", "0%",
                                        "Creating sketch item: Left (2/3)", "33%",
                                        "Creating sketch item: Right (3/3)", "66%", "100%", "hidden"}));

    // A sketch closed while it is being saved is not written, and the user hears why.
    screen.clear();
    // The earlier save left true in here. Without the reset, a callback that never ran would look
    // like a success.
    saved.reset();
    const auto second = folder / "closed.qzrsk";
    core::Routine closing =
        manager.SaveSketchSteps(sketch, second.string(), {}, [&](bool ok) { saved = ok; });
    ASSERT_TRUE(closing.Step());
    // The sketch closes between two frames, after the save has begun, so a check made only at the
    // start would miss it. The pointer is put back once the routine ends, because the fixture
    // would otherwise go on reporting this sketch as closed.
    closed = &sketch;
    while (closing.Step()) {
    }
    closed = nullptr;
    EXPECT_EQ(saved, false);
    EXPECT_FALSE(fs::exists(second));
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_NE(boxes.shown.back().find("closed while it was being saved"), std::string::npos)
        << boxes.shown.back();
}

// Two symbols with different workbooks show both halves of the rule: the reads go out one after
// another, and no item is made until the last one is answered. The plain cube comes first in the
// list, so opening the sketch early for its sake would be noticed as well.
TEST_F(PersistenceFixture, TheSymbolWorkbooksOfASketchAreReadBeforeAnyOfItsItemsIsMade) {
    const std::string items =
        R"({"Type": 100, "Name": "A", "LengthX": 1, "LengthY": 1, "LengthZ": 1},
           {"Type": 3001, "Name": "V", "ExcelPath": "Symbols/Valve.xlsx"},
           {"Type": 3001, "Name": "T", "ExcelPath": "Symbols/Tee.xlsx"})";
    const std::string content =
        R"({"FileVersionMajor": 6, "FileVersionMinor": 1, "SketchItems": [)" + items + "]}";
    const auto file = folder / "symbols.json";
    // The bare JSON content is written without an archive around it, and the loader accepts it in
    // that form too.
    std::ofstream(file) << content;

    std::optional<bool> loaded;
    core::Routine load = manager.LoadSketchSteps(file, {}, [&](bool ok) { loaded = ok; });
    // Steps the load until the condition holds, the routine ends or 1000 steps have passed. The
    // cap turns a load that never moves on into a failed check and not a hang. The condition is
    // tested once more at the end, so a last step that both meets it and finishes the routine
    // still counts.
    const auto stepUntil = [&](const std::function<bool()>& condition) {
        for (int step = 0; step < 1000 && !condition(); ++step) {
            if (!load.Step()) {
                break;
            }
        }
        return condition();
    };
    ASSERT_TRUE(stepUntil([&] { return workbooksAsked.size() == 1; }));
    EXPECT_TRUE(sketches.empty()) << "asked before the sketch opens";
    // While the answer is awaited, the load waits: a few more frames change nothing.
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(load.Step());
    }
    EXPECT_EQ(workbooksAsked.size(), 1U);
    EXPECT_TRUE(sketches.empty());
    Answer();
    ASSERT_TRUE(stepUntil([&] { return workbooksAsked.size() == 2; }));
    EXPECT_TRUE(sketches.empty());
    Answer();
    ASSERT_TRUE(stepUntil([&] { return loaded.has_value(); }));
    EXPECT_EQ(loaded, true);
    // Each workbook is asked for once, in the order of the records.
    EXPECT_EQ(workbooksAsked, (std::vector<std::string>{"Symbols/Valve.xlsx", "Symbols/Tee.xlsx"}));
    EXPECT_EQ(symbolsMade, (std::vector<std::string>{"Symbols/Valve.xlsx with 0 unread",
                                                     "Symbols/Tee.xlsx with 0 unread"}));
    const auto first = std::find(screen.begin(), screen.end(), "Loading parametric symbols...");
    ASSERT_NE(first, screen.end());
    EXPECT_EQ(std::vector<std::string>(first, first + 4),
              (std::vector<std::string>{"Loading parametric symbols...", "0%",
                                        "Loading parametric symbols...", "50%"}));
    EXPECT_LT(first - screen.begin(),
              std::find(screen.begin(), screen.end(), "Loading sketch items...") - screen.begin());

    // A load run to its end at once (a project's sketch) asks but cannot wait: its items are made anyway.
    shared::SerializationContainer container;
    shared::Metadata info;
    info.FeatureType = shared::FeatureTypes::Sketch;
    info.MajorVersion = 6;
    info.MinorVersion = 1;
    container.Info = info;
    container.Content = content;
    // Emptied so that the count below covers this load alone. The load adds two more requests,
    // making four, and nobody answers them; its two symbols are made with both still pending.
    symbolsMade.clear();
    ASSERT_NE(manager.LoadSketch(container, nullptr), nullptr);
    EXPECT_EQ(workbooksAsked.size(), 4U);
    EXPECT_EQ(symbolsMade.size(), 2U);
    EXPECT_EQ(sketches.back()->controller->Items().size(), 3U);
}

// A project's sketch opened frame by frame: a big one says so in the status bar while it loads, and one that
// cannot be loaded ends with the error box whatever the cause.
TEST_F(PersistenceFixture, AContainerLoadsFrameByFrameAndABigOneSaysSoInTheStatusBar) {
    // Builds a container with the wanted number of unit cubes, putting a comma before each record
    // except the first. The version goes only into the metadata while the content always says 6.1,
    // so a refusal must come from the metadata.
    const auto container = [](int version, int cubes) {
        std::string items;
        for (int i = 0; i < cubes; ++i) {
            items += std::string(i == 0 ? "" : ",") + R"({"Type": 100, "Name": "C)" + std::to_string(i) +
                     R"(", "LengthX": 1, "LengthY": 1, "LengthZ": 1})";
        }
        auto made = std::make_shared<shared::SerializationContainer>();
        shared::Metadata info;
        info.FeatureType = shared::FeatureTypes::Sketch;
        info.MajorVersion = version;
        info.MinorVersion = 1;
        info.Name = "Site";
        made->Info = info;
        made->Content = R"({"FileVersionMajor": 6, "FileVersionMinor": 1, "SketchItems": [)" + items + "]}";
        return made;
    };
    struct Case {
        int version;
        int cubes;
        bool loads;
        std::vector<std::string> status;
    };
    // 99 and 100 cubes sit on either side of the point where the message starts to appear. The
    // refused container has 150, which shows that the message goes up before the version is
    // checked and still has to be taken down.
    const std::vector<Case> cases{
        {6, 99, true, {}},
        {6, 100, true, {"TXT_SketchLoading"}},
        {7, 150, false, {"TXT_SketchLoading"}},  // a newer version is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cubes) + " cubes, version " + std::to_string(c.version));
        status.clear();
        boxes.shown.clear();
        // The outer optional tells whether the callback ran and the inner one holds what it
        // reported. A load that reports an empty result still fills the outer one.
        std::optional<std::optional<SuccessObject>> reported;
        core::Routine load = manager.LoadSketchSteps(container(c.version, c.cubes), nullptr,
                                                     [&](std::optional<SuccessObject> r) { reported = r; });
        // A refused version ends in its first step; a sketch that loads lets frames pass.
        const bool goesOn = load.Step();
        EXPECT_EQ(goesOn, c.loads);
        if (goesOn) {
            EXPECT_EQ(status, c.status) << "shown while the sketch loads";
            while (load.Step()) {
            }
        }
        ASSERT_TRUE(reported.has_value());
        EXPECT_EQ(reported->has_value() && (*reported)->Success, c.loads);
        // Expects each message followed by its expiry. For 100 cubes that is "TXT_SketchLoading"
        // and then "expired TXT_SketchLoading"; for 99 cubes the list stays empty.
        std::vector<std::string> after = c.status;
        for (const std::string& text : c.status) {
            after.push_back("expired " + text);
        }
        EXPECT_EQ(status, after) << "the message goes when the load ends";
        if (c.loads) {
            EXPECT_EQ((*reported)->Target, sketches.back().get());
            EXPECT_EQ(sketches.back()->controller->Items().size(), static_cast<std::size_t>(c.cubes));
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_FALSE(boxes.shown.empty());
            EXPECT_NE(boxes.shown.back().find("TXT_LoadFailed"), std::string::npos) << boxes.shown.back();
        }
    }
}

TEST_F(PersistenceFixture, SavesThatCannotBeDoneSayWhyAndLeaveTheSketchUnsaved) {
    auto& sketch = static_cast<FakeSketch&>(CreateNewSketch("Empty", core::Guid::NewGuid()));
    // With a path, an empty sketch is refused with a box, since there would be nothing in the
    // file. The container callback below is the exception to this.
    EXPECT_FALSE(manager.SaveSketch(sketch, (folder / "a.qzrsk").string()));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"TXT_NothingToSave: TXT_NoSketchItemsFound"});
    // With a container callback an empty sketch still gives a container.
    std::shared_ptr<shared::SerializationContainer> given;
    EXPECT_TRUE(manager.SaveSketch(sketch, std::nullopt, [&](auto container) { given = container; }));
    ASSERT_TRUE(given);
    EXPECT_EQ(given->Info->Name, "Empty");

    auto kit = Kit(sketch);
    sketch.Register(kit.CreateBox(sketch.root, items::SketchItemType::Cube, {1, 1, 1}, {}, Color(1, 0, 0, 1)),
                    {});
    // One path for each way a save can go. The upper-case ending shows that letter case does not
    // matter, and the DGN path fails here because the fixture has no writer set. For the missing
    // folder only the start of the text is given, as the cause that follows depends on the system.
    const struct {
        std::string path;
        bool saved;
        std::string shown;  // empty: nothing
    } cases[] = {
        {(folder / "plant.QZRC").string(), true, ""},
        {"https://example.com/plant.qzrc", false,
         "TXT_ErrorWhileSaving: TXT_UnableToSaveFile\nNot supported"},
        {(folder / "plant.dgn").string(), false, "TXT_ErrorWhileSaving: TXT_UnableToSaveFile\nNot supported"},
        {(folder / "missing/folder/plant.qzrsk").string(), false,
         "TXT_ErrorWhileSaving: TXT_UnableToSaveFile\n"},
    };
    for (const auto& c : cases) {
        boxes.shown.clear();
        // Set again for every case, so a flag cleared by one save cannot affect the check on the
        // next. Even the exchange file, which is saved with success, must leave it set.
        sketch.dirty = true;
        EXPECT_EQ(manager.SaveSketch(sketch, c.path), c.saved) << c.path;
        if (c.shown.empty()) {
            EXPECT_TRUE(boxes.shown.empty()) << c.path;
        } else {
            ASSERT_EQ(boxes.shown.size(), 1U) << c.path;
            EXPECT_EQ(boxes.shown[0].substr(0, c.shown.size()), c.shown) << c.path;
        }
        EXPECT_TRUE(sketch.dirty) << "only a written sketch file counts as saved: " << c.path;
    }
    EXPECT_EQ(host->messages.size(), 1U) << "the exchange file went to the host";

    // A write that fails part way, as on a full disk, keeps the old file whole and names the cause.
    const auto kept = folder / "kept.qzrsk";
    // The old content is far longer than the limit used below, so a file that was cut short or
    // partly overwritten would differ from it.
    const std::string old(50000, 'o');
    qzr::testing::WriteTextFile(kept, old);
    boxes.shown.clear();
    {
        // The limit is tied to this block and ends with it, before the checks that follow.
        qzr::testing::ScopedFileSizeLimit limit(200);
        EXPECT_FALSE(manager.SaveSketch(sketch, kept.string()));
    }
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_NE(boxes.shown[0].find("Cannot write file: " + kept.string() + ": File too large"),
              std::string::npos)
        << boxes.shown[0];
    EXPECT_EQ(qzr::testing::ReadTextFile(kept), old);
    // A failed write must leave no partial file beside the old one.
    EXPECT_FALSE(std::filesystem::exists(kept.string() + ".part"));
}

// Stands for the output library's DGN writer; `failure` makes it throw instead.
class RecordingDgnWriter final : public shell::IDgnShapeWriter {
public:
    // The failure is thrown before anything is recorded, so the lists hold successful writes only.
    // Paths pile up over the calls, while the objects are those of the last call.
    std::vector<std::string> WriteDgn(const std::string& path, const std::vector<Object>& objects) override {
        if (failure) {
            failure();
        }
        paths.push_back(path);
        written = objects;
        return {path};
    }
    std::vector<std::string> paths;
    std::vector<Object> written;
    std::function<void()> failure;
};

TEST_F(PersistenceFixture, ADgnPathHandsTheSketchsObjectsToTheDgnWriter) {
    auto& sketch = static_cast<FakeSketch&>(CreateNewSketch("Plant", core::Guid::NewGuid()));
    auto kit = Kit(sketch);
    sketch.Register(kit.CreateBox(sketch.root, items::SketchItemType::Cube, {1, 1, 1}, {}, Color(1, 0, 0, 1)),
                    {});
    auto writer = std::make_shared<RecordingDgnWriter>();
    // The fixture keeps a plain pointer while the writer belongs to this test. It is set back to
    // null before the writer goes away, because the fixture outlives it.
    dgnWriter = writer.get();
    const std::string path = (folder / "plant.DGN").string();
    EXPECT_TRUE(manager.SaveSketch(sketch, path));
    // The same file given as a file URL. The writer must see the plain path both times, so the
    // prefix has to be removed on the way.
    EXPECT_TRUE(manager.SaveSketch(sketch, "file://" + path));
    dgnWriter = nullptr;
    EXPECT_EQ(writer->paths, (std::vector<std::string>{path, path}));
    ASSERT_EQ(writer->written.size(), 1U);
    // The colour comes first among an object's shapes, ahead of the geometry.
    EXPECT_EQ(writer->written[0].front()->ShapeType(), math::ShapeType::Color);
    EXPECT_TRUE(boxes.shown.empty());
}

// A DGN file that cannot be written says so in the DGN export's own box, the one for a file that cannot be
// written adding that another program may hold it open; the save is not counted as done.
TEST_F(PersistenceFixture, ADgnFileThatCannotBeWrittenSaysWhyInTheDgnExportsBox) {
    auto& sketch = static_cast<FakeSketch&>(CreateNewSketch("Plant", core::Guid::NewGuid()));
    auto kit = Kit(sketch);
    sketch.Register(kit.CreateBox(sketch.root, items::SketchItemType::Cube, {1, 1, 1}, {}, Color(1, 0, 0, 1)),
                    {});
    auto writer = std::make_shared<RecordingDgnWriter>();
    dgnWriter = writer.get();
    // The two exceptions differ in kind. The I/O error adds the line about the file being in use,
    // whereas the format error goes straight to its cause, since closing another program would not
    // help there.
    const struct {
        std::function<void()> failure;
        std::string shown;
    } cases[] = {
        {[] { throw base::IOError("plant.dgn: Permission denied"); },
         "TXT_ErrorWhileSaving: TXT_UnableToSaveFile\r\nTXT_TargetFileMightBeInUse\r\nplant.dgn: Permission "
         "denied"},
        {[] { throw base::FormatError("a cell holds more than 65535 words"); },
         "TXT_ErrorWhileSaving: TXT_UnableToSaveFile\r\na cell holds more than 65535 words"},
    };
    for (const auto& c : cases) {
        boxes.shown.clear();
        writer->failure = c.failure;
        EXPECT_FALSE(manager.SaveSketch(sketch, (folder / "plant.dgn").string()));
        EXPECT_EQ(boxes.shown, std::vector<std::string>{c.shown});
    }
    dgnWriter = nullptr;
}

// A sketch file lists its items in the order they joined the sketch: an item replaced from a record keeps
// its identifier but comes after those that were there before it.
TEST_F(PersistenceFixture, ItemsAreSavedInTheOrderTheyJoinedTheSketch) {
    auto& sketch = static_cast<FakeSketch&>(CreateNewSketch("Plant", core::Guid::NewGuid()));
    auto kit = Kit(sketch);
    auto* cube = sketch.Register(
        kit.CreateBox(sketch.root, items::SketchItemType::Cube, {1, 1, 1}, {}, Color(1, 0, 0, 1)), {});
    sketch.Register(kit.CreateSphere(sketch.root, 1, {}, Color(0, 0, 1, 1)), {});
    auto record = std::make_shared<descriptors::BoxDescriptor>();
    record->Type = items::SketchItemType::Cube;
    // The shared identifier is what makes this record a replacement of the cube and not a new
    // item.
    record->ObjectId = cube->Uid;
    record->LengthX = record->LengthY = record->LengthZ = 2;
    // The result is keyed by element identifier. Register hands out a fresh number for every item
    // it sees, so the manager itself has to carry the cube's old number over to the replacement.
    const auto updated = manager.UpdateView({record}, sketch);
    ASSERT_EQ(updated.size(), 1U);
    EXPECT_EQ(updated.begin()->first, cube->ElementId) << "the cube kept its identifier";
    const auto file = folder / "order.qzrsk";
    ASSERT_TRUE(manager.SaveSketch(sketch, file.string()));
    // The sphere now comes first: the cube was created before it, but its replacement joined the
    // sketch afterwards.
    EXPECT_EQ(CommandOutput("unzip -p '" + file.string() + "' content.json | jq -c '[.SketchItems[].Type]'"),
              "[1050,100]\n");
}

TEST_F(PersistenceFixture, RefusedVersionsAndBadRecordsCostOnlyWhatTheyMust) {
    // Writes a real archive with the given version and item records and returns its path. The
    // metadata gets no name, which the check on the default sketch name relies on. The stream
    // closes at the end of its statement, so the file is complete when the caller loads it.
    const auto write = [&](const std::string& name, int major, const std::string& items) {
        shared::SerializationContainer container;
        shared::Metadata info;
        info.FeatureType = shared::FeatureTypes::Sketch;
        info.MajorVersion = major;
        info.MinorVersion = 0;
        container.Info = info;
        container.Content =
            "{\"FileVersionMajor\": " + std::to_string(major) + ", \"SketchItems\": [" + items + "]}";
        std::vector<std::uint8_t> bytes;
        container.Serialize(bytes);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return folder / name;
    };
    // A refused version shows why, then that the load failed.
    EXPECT_FALSE(manager.LoadSketch(write("new.qzrsk", 7, "")));
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{
                               "Incompatible Version: The file you are trying to load was saved with a more "
                               "recent version of the Skelvane.",
                               "TXT_LoadFailedTitle: TXT_LoadFailed"}));
    boxes.shown.clear();
    EXPECT_FALSE(manager.LoadSketch(write("old.qzrsk", 1, "")));
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{
                               "Incompatible Version: Files below version 2 are not supported anymore.",
                               "TXT_LoadFailedTitle: TXT_LoadFailed"}));
    EXPECT_TRUE(sketches.empty()) << "a refused file opens no sketch";
    // So does one that holds more than its size allows, saying which limit it broke.
    boxes.shown.clear();
    // Makes 300,001 empty records in about 900 KB of text: a small file that asks for a great many
    // objects. The version is a supported one, so only the limit can stop it.
    std::string empties = "{}";
    for (int i = 0; i < 300'000; ++i) {
        empties += ",{}";
    }
    EXPECT_FALSE(manager.LoadSketch(write("empties.qzrsk", 6, empties)));
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_NE(boxes.shown[0].find("TXT_LoadFailed\n" + (folder / "empties.qzrsk").string() +
                                  ": The sketch model holds more than"),
              std::string::npos)
        << boxes.shown[0];
    EXPECT_TRUE(sketches.empty());

    boxes.shown.clear();
    const auto uid = core::Guid::NewGuid().ToString();
    // Of the four records one has no type and one has a type without usable data. Both are dropped
    // without a box, and the cube and the sphere around them still load.
    ASSERT_TRUE(manager.LoadSketch(
        write("mixed.qzrsk", 6,
              R"({"Type": 100, "Name": "A", "LengthX": 1, "LengthY": 1, "LengthZ": 1, "ObjectId": ")" + uid +
                  R"("}, {"Name": "no type"}, {"Type": 3000}, {"Type": 1050, "Name": "B", "Diameter": 1})")));
    EXPECT_TRUE(boxes.shown.empty());
    auto& sketch = *sketches.back();
    // The file name, mixed, is not used as a name either.
    EXPECT_EQ(sketch.name, "TXT_Sketch") << "a sketch without a name gets the default one";
    EXPECT_EQ(sketch.controller->Items().size(), 2U) << "the two readable records";

    // Imported items whose files are missing are told of in one box, naming each cause; the rest loads.
    boxes.shown.clear();
    importsWaiting.clear();
    ASSERT_TRUE(manager.LoadSketch(write("missing.qzrsk", 6,
                                         R"({"Type": 9999, "Name": "P1", "Path": "a.obj", "Clone": true},
                                            {"Type": 9999, "Name": "P2", "Path": "b.obj", "Clone": true},
                                            {"Type": 1050, "Name": "C", "Diameter": 1})")));
    // Both missing files share one box, one line each in record order, so a sketch with many lost
    // imports does not bring up a row of boxes.
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"TXT_FilesNotFound\n"
                                                    "no embedded file a.obj\nno embedded file b.obj"});
    EXPECT_EQ(sketches.back()->controller->Items().size(), 1U);
    // Each imported record waits until its item has had its turn; the box comes after the last.
    EXPECT_EQ(importsWaiting, (std::vector<std::string>{"P1 P2 0 boxes", "P2 0 boxes"}));
    EXPECT_TRUE(manager.CustomObjectsToLoad().empty());

    // A record of an item the sketch holds replaces it and keeps its identifier.
    items::SketchItem* first = nullptr;
    // Finds the cube by the identifier written into its record, which also shows that the load
    // kept that identifier.
    for (auto* item : sketch.controller->Items()) {
        if (item->Uid.ToString() == uid) {
            first = item;
        }
    }
    ASSERT_NE(first, nullptr);
    // Copied before the update, because the item it is read from is about to be replaced.
    const auto id = first->ElementId;
    auto record = std::make_shared<descriptors::BoxDescriptor>();
    record->Type = items::SketchItemType::Cube;
    record->ObjectId = first->Uid;
    record->LengthX = record->LengthY = record->LengthZ = 2;
    // The target sketch is passed explicitly, and it is no longer the current one, since another
    // was loaded after it.
    const auto updated = manager.UpdateView({record}, sketch);
    ASSERT_EQ(updated.size(), 1U);
    EXPECT_EQ(updated.begin()->first, id);
    EXPECT_TRUE(first->Deleted());
    // Still two items: the old cube is marked as deleted and has left the list, and the new one
    // has taken its place.
    EXPECT_EQ(sketch.controller->Items().size(), 2U);
}

}  // namespace
}  // namespace qzr::sketches::files
