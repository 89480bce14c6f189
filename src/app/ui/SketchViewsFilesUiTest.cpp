// A sketch's files and life as a user meets them: saved to a file and opened again, exported, told to the
// tree, kept while its tab is closed, and loaded with word in the status bar.

#include "app/ui/SketchViewsUiTestSupport.h"

namespace qzr::app {
namespace {

using namespace sketch_views_ui;

// A closed sketch of the object tree read from a sketch file of version 6.1 named `name` whose items are
// the JSON records `items` (separated by commas), opening in the sketch workspace `views`.
std::shared_ptr<sketches::SketchObject> ClosedSketch(const std::string& name, const std::string& items,
                                                     sketches::SketchViewsController& views) {
    shared::SerializationContainer container;
    shared::Metadata info;
    info.FeatureType = shared::FeatureTypes::Sketch;
    info.MajorVersion = 6;
    info.MinorVersion = 1;
    info.Name = name;
    info.Identifier = core::Guid::NewGuid();
    container.Info = info;
    container.Content = R"({"FileVersionMajor": 6, "FileVersionMinor": 1, "SketchItems": [)" + items + "]}";
    return std::dynamic_pointer_cast<sketches::SketchObject>(
        sketches::SketchObject::FromContainer(container, views.ObjectServices()));
}

// The sketch's file commands on its tool bar: an empty sketch has nothing to save; a placed cube is saved to
// a file the save dialog names, that file opens again in a tab of its name with its cube, and a file of a
// newer version opens nothing and says why.
TEST_F(SketchViewsUiTest, ASketchIsSavedToAFileAndOpenedAgainFromIt) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    const auto box = [&] { return AnswerBox("OkButton"); };
    const auto dialog = [&](const char* command, const std::string& name) {
        Click(command);
        shell::FileBrowser* browser = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            browser = files->CurrentFileBrowser();
            return browser != nullptr && browser->FilenameInput->isVisible();
        })) << command;
        const auto found = browser->fileContent->findItems(QString::fromStdString(name), Qt::MatchExactly);
        if (found.size() == 1) {
            // An existing file is picked from the list.
            QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                              browser->fileContent->visualItemRect(found[0]).center());
            QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
        } else {
            browser->FilenameInput->clear();
            QTest::keyClicks(browser->FilenameInput, QString::fromStdString(name));
            QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
        }
        run.Frames(2);
    };
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());

    Click("SaveSketch");
    EXPECT_EQ(box(), "No sketch objects found.");
    EXPECT_EQ(files->CurrentFileBrowser(), nullptr) << "no dialog for nothing";

    sketches::SketchView& first = *views->Current();
    Click("SketchCreateCube");
    ASSERT_TRUE(run.RunUntil([&] { return first.ItemsController()->Items().size() == 1; }));
    const core::Guid cube = (*first.ItemsController()->Items().begin())->Uid;
    const auto file = run.Root / "pumps.qzrsk";
    dialog("SaveSketch", "pumps.qzrsk");
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(file); }));
    EXPECT_FALSE(first.UnReDoManager.IsDirty()) << "saved";
    // The file keeps a picture of the view, taken for the save: a JPEG of the screenshot's size.
    EXPECT_NE(testing::CommandOutput("unzip -t '" + file.string() + "'").find("No errors detected"),
              std::string::npos);
    EXPECT_EQ(
        testing::CommandOutput("unzip -p '" + file.string() +
                               "' previews/default.jpg | djpeg -pnm | head -c 15 | head -n 2 | tr '\\n' ' '"),
        "P6 1500 1061 ");

    // Opened again while it is open: a tab of a new sketch's name, its cube built from the file.
    // The file loads frame by frame behind the loading screen, which goes when the sketch is there.
    auto* loading = core::InstanceLocator::Resolve<shell::ILoadingScreen>();
    ASSERT_NE(loading, nullptr);
    dialog("LoadSketch", "pumps.qzrsk");
    ASSERT_TRUE(run.RunUntil([&] {
        return views->OpenViews().size() == 2 && views->Current() != &first &&
               views->Current()->ItemsController()->Items().size() == 1 && !loading->Enabled();
    }));
    sketches::SketchView& second = *views->Current();
    EXPECT_EQ(FrontSketch(), "Sketch (2)") << "a tab of its own name beside the open sketch";
    ASSERT_EQ(second.ItemsController()->Items().size(), 1U);
    EXPECT_EQ((*second.ItemsController()->Items().begin())->Uid, cube);
    EXPECT_FALSE(second.UnReDoManager.CanUndo()) << "a loaded sketch starts its history";

    // An OBJ file picked in the import dialog becomes an item at the centre of the view, one undo step.
    std::ofstream(run.Root / "pump.obj") << "o Pump\nv 0 0 0\nv 1 0 0\nv 0 2 1\nf 1 2 3\n";
    dialog("SketchImportObj", "pump.obj");
    ASSERT_TRUE(run.RunUntil([&] { return second.ItemsController()->Items().size() == 2; }));
    EXPECT_TRUE(second.UnReDoManager.CanUndo());

    // Saved, the imported mesh travels in the sketch file, and the file opens with it without the OBJ file.
    const auto withObj = run.Root / "with-obj.qzrsk";
    dialog("SaveSketch", "with-obj.qzrsk");
    ASSERT_TRUE(run.RunUntil([&] { return std::filesystem::exists(withObj); }));
    std::filesystem::remove(run.Root / "pump.obj");
    dialog("LoadSketch", "with-obj.qzrsk");
    ASSERT_TRUE(run.RunUntil([&] {
        return views->OpenViews().size() == 3 && views->Current()->ItemsController()->Items().size() == 2 &&
               !loading->Enabled();
    }));
    sketches::SketchView& third = *views->Current();
    ASSERT_EQ(third.ItemsController()->Items().size(), 2U);
    std::size_t solids = 0;
    for (auto* item : third.ItemsController()->Items()) {
        solids += item->sceneObject().GetComponentsInChildren<sketches::items::PlyRenderInformation>().size();
    }
    EXPECT_EQ(solids, 1U) << "the imported mesh, from the file's own copy";

    // A file of a newer version opens nothing and says why.
    {
        shared::SerializationContainer container;
        shared::Metadata info;
        info.FeatureType = shared::FeatureTypes::Sketch;
        info.MajorVersion = 7;
        info.Name = "Future";
        container.Info = info;
        container.Content = "{}";
        std::vector<std::uint8_t> bytes;
        container.Serialize(bytes);
        std::ofstream(run.Root / "future.qzrsk", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    dialog("LoadSketch", "future.qzrsk");
    const std::string why = box();
    const std::string failed = box();
    EXPECT_EQ((std::set<std::string>{why, failed}),
              (std::set<std::string>{
                  "The file you are trying to load was saved with a more recent version of the Skelvane.",
                  "An error occured"}))
        << "why, and that the load failed";
    EXPECT_EQ(views->OpenViews().size(), 3U);
}

// The sketch's Export command asks for a "dgn" or "qzrc" destination without suggesting a name; a ".DGN"
// path goes to the DGN writer, a ".qzrc" path to the shape exchange export, which has no host framework
// here and says so in the failed save's box, writing nothing. A save given its path asks for none.
TEST_F(SketchViewsUiTest, TheExportCommandHandsTheSketchToTheWriterItsExtensionNames) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    sketches::SketchView& sketch = *views->Current();
    Click("SketchCreateCube");
    ASSERT_TRUE(run.RunUntil([&] { return sketch.ItemsController()->Items().size() == 1; }));
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    const auto exportTo = [&](const std::string& name) {
        Click("SketchExport");
        QStringList offered;
        shell::FileBrowser* browser = run.WaitForFileBrowser(&offered);
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(offered.contains("*.dgn") && offered.contains("*.qzrc") && !offered.contains("*.qzrsk"))
            << offered.join(",").toStdString();
        EXPECT_TRUE(browser->FilenameInput->text().isEmpty()) << "no name suggested";
        QTest::keyClicks(browser->FilenameInput, QString::fromStdString(name));
        QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    };

    exportTo("plant.DGN");
    const auto dgn = run.Root / "plant.DGN";
    ASSERT_TRUE(
        run.RunUntil([&] { return std::filesystem::exists(dgn) && std::filesystem::file_size(dgn) > 0; }));

    exportTo("plant.qzrc");
    EXPECT_NE(AnswerBox("OkButton").find("ExternalFramework is not available on this platform."),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(run.Root / "plant.qzrc"));
    EXPECT_EQ(sketch.ItemsController()->Items().size(), 1U) << "an export changes nothing";

    // A save given its path asks nothing and writes the sketch file.
    const auto direct = run.Root / "direct.qzrsk";
    views->StartSaveSketch(direct.string());
    ASSERT_TRUE(
        run.RunUntil([&] { return std::filesystem::exists(direct) && !sketch.UnReDoManager.IsDirty(); }));
    EXPECT_EQ(files->CurrentFileBrowser(), nullptr);
}

// The workspace tells of each new sketch before its tab is added and of each closed one before it goes;
// each sketch tells when its tab comes to the front or goes behind, so that the sketch tree follows.
TEST_F(SketchViewsUiTest, SketchesTellTheirCreationTheirTabsComingAndGoingAndTheirRemoval) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    std::vector<std::string> told;
    std::vector<std::pair<core::Guid, std::uint64_t>> statusTokens;
    const auto follow = [&](sketches::SketchView& view) {
        statusTokens.emplace_back(view.Identifier, view.StatusChanged.Subscribe([&told, &view](bool front) {
            told.push_back(view.DisplayName + (front ? " in front" : " behind"));
        }));
    };
    follow(*views->Current());
    const auto created = views->SketchCreated.Subscribe([&](sketches::SketchView& view) {
        told.push_back("created " + view.DisplayName);
        EXPECT_NE(FrontSketch(), view.DisplayName) << "told before its tab is in front";
        follow(view);
    });
    const auto removed = views->SketchRemoved.Subscribe([&](sketches::SketchView& view) {
        told.push_back("removed " + view.DisplayName);
        EXPECT_NE(views->Get(view.Identifier), nullptr) << "told while the workspace still holds it";
    });
    const std::string first = views->Current()->DisplayName;
    Click("SketchMenuOpenSketchMode");
    ASSERT_TRUE(run.RunUntil([&] { return views->OpenViews().size() == 2U && FrontSketch() != first; }));
    sketches::SketchView& second = *views->Current();
    ASSERT_TRUE(run.RunUntil([&] { return told.size() >= 3U; }));
    EXPECT_EQ(told, (std::vector<std::string>{"created " + second.DisplayName, first + " behind",
                                              second.DisplayName + " in front"}));
    told.clear();
    const std::string secondName = second.DisplayName;
    shell::TabButtonController::Instance()->CloseTab(second.GetTabInfo());
    ASSERT_TRUE(run.RunUntil([&] { return views->OpenViews().size() == 1U; }));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), secondName + " behind");
    EXPECT_NE(std::find(told.begin(), told.end(), "removed " + secondName), told.end());
    for (const auto& [identifier, token] : statusTokens) {
        if (const auto view = views->Get(identifier)) {
            view->StatusChanged.Unsubscribe(token);
        }
    }
    views->SketchCreated.Unsubscribe(created);
    views->SketchRemoved.Unsubscribe(removed);
}

// The object tree's sketch: a new one opens an empty sketch tab; closing the tab keeps the sketch in the
// object's container, viewing it opens it again with its items, and a closed sketch is renamed in its
// container, which is what project files save.
TEST_F(SketchViewsUiTest, TheTreesSketchObjectKeepsTheSketchWhileItsTabIsClosed) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    auto object = trees::Make<sketches::SketchObject>(views->ObjectServices());
    object->SetName("Pumps");
    object->CreateNewInstance(nullptr);
    ASSERT_TRUE(object->CreatedSuccessfully());
    ASSERT_TRUE(object->IsOpen());
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Pumps"; })) << FrontSketch();
    const core::Guid identifier = object->GetIdentifier();
    Click("SketchCreateCube");
    ASSERT_TRUE(run.RunUntil([&] { return object->Sketch()->ItemsController()->Items().size() == 1; }));
    // Renamed while open, the sketch and its tab take the new name.
    object->Rename("Pumps 1");
    EXPECT_EQ(FrontSketch(), "Pumps 1");
    EXPECT_EQ(object->Sketch()->DisplayName, "Pumps 1");

    shell::TabButtonController::Instance()->CloseTab(object->Sketch()->GetTabInfo());
    ASSERT_TRUE(run.RunUntil([&] { return !object->IsOpen(); }));
    ASSERT_NE(object->Container(), nullptr);
    EXPECT_EQ(object->GetIdentifier(), identifier);
    EXPECT_NE(object->Container()->Content->find("\"Type\": 100"), std::string::npos);
    object->Rename("Pumps 2");
    EXPECT_EQ(object->Container()->Info->Name, "Pumps 2");

    const std::size_t tabs = views->OpenViews().size();
    object->View();
    EXPECT_TRUE(object->IsOpening()) << "the sketch loads frame by frame";
    object->View();  // a second View while it loads opens no second tab
    ASSERT_TRUE(run.RunUntil([&] { return object->IsOpen(); }));
    EXPECT_FALSE(object->IsOpening());
    EXPECT_EQ(views->OpenViews().size(), tabs + 1);
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Pumps 2"; })) << FrontSketch();
    EXPECT_EQ(object->Sketch()->ItemsController()->Items().size(), 1U);
    EXPECT_EQ(object->GetIdentifier(), identifier);

    // A project file gets the open sketch as a container; a copy is a closed sketch of its own name.
    trees::ContainerPtr saved;
    core::RunToCompletion(object->ToContainer([&](trees::ContainerPtr c) { saved = std::move(c); }));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Info->FeatureType, shared::FeatureTypes::Sketch);
    // With the picture of the sketch in front, as djpeg reads it.
    ASSERT_TRUE(saved->PreviewFiles.contains("default.jpg"));
    const auto& picture = saved->PreviewFiles.at("default.jpg");
    const auto preview = run.Root / "tree-preview.jpg";
    std::ofstream(preview, std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    EXPECT_EQ(testing::CommandOutput("djpeg -pnm '" + preview.string() + "' | head -c 2"), "P6");
    auto copy = std::dynamic_pointer_cast<sketches::SketchObject>(object->CreateCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsOpen());
    EXPECT_EQ(copy->Container()->Info->Name, "Copy of Pumps 2");
    EXPECT_EQ(copy->GetIdentifier(), identifier);
    object->Dispose();
    ASSERT_TRUE(run.RunUntil([&] { return !object->IsOpen(); }));
}

// A closed sketch of many items loads frame by frame, saying so in the status bar until its tab is there.
TEST_F(SketchViewsUiTest, ABigClosedSketchSaysItIsLoadingInTheStatusBarWhileItOpens) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    std::string items;
    for (int i = 0; i < 120; ++i) {
        items += std::string(i == 0 ? "" : ",") + R"({"Type": 100, "Name": "C)" + std::to_string(i) +
                 R"(", "Position": {"X": )" + std::to_string(i) + R"(, "Y": 0, "Z": 0},)" +
                 R"( "LengthX": 0.5, "LengthY": 0.5, "LengthZ": 0.5})";
    }
    auto object = ClosedSketch("Yard", items, *views);
    ASSERT_NE(object, nullptr);
    const auto loadingShown = [] {
        for (const std::string& message : shell::Statusbar::GetMessages(false)) {
            if (message == "Loading sketch…") {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(loadingShown());
    object->View();
    ASSERT_TRUE(object->IsOpening());
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(run.RunUntil([&] { return object->IsOpen(); }));
    EXPECT_FALSE(loadingShown()) << "the message goes with the load";
    EXPECT_EQ(object->Sketch()->ItemsController()->Items().size(), 120U);
    ASSERT_TRUE(run.RunUntil([&] { return FrontSketch() == "Yard"; })) << FrontSketch();
    object->Dispose();
    ASSERT_TRUE(run.RunUntil([&] { return !object->IsOpen(); }));
}

// Items of a sketch file that store no colour are drawn in their kind's colour, opaque, as the menu makes
// them, inside a container too; a stored colour is drawn as stored, a transparent one included.
TEST_F(SketchViewsUiTest, AnItemWithoutAStoredColourIsDrawnInItsKindsColour) {
    sketches::SketchViewsController* views = OpenSketch();
    ASSERT_NE(views, nullptr);
    const auto item = [](const char* name, int type, const char* extra) {
        return std::string(R"({"Type": )") + std::to_string(type) + R"(, "Name": ")" + name +
               R"(", "LengthX": 1, "LengthY": 1, "LengthZ": 1, "Diameter": 1, "Length": 2)" + extra + "}";
    };
    const std::string items = item("Cube", 100, "") + "," + item("Sphere", 1050, R"(, "Color": null)") + "," +
                              item("Tank", 102, "") + "," + item("Beam", 320, "") + "," +
                              item("Green", 100, R"(, "Color": "#00FF0080")") + "," +
                              item("Clear", 100, R"(, "color": "#00000000")") +
                              R"(, {"Type": 3002, "Name": "Group", "ChildItems": [)" +
                              item("Inner", 100, "") + "]}";
    auto object = ClosedSketch("Colours", items, *views);
    ASSERT_NE(object, nullptr);
    object->View();
    ASSERT_TRUE(run.RunUntil([&] { return object->IsOpen(); }));
    std::map<std::string, math::types::Color> drawn;
    for (auto* each : object->Sketch()
                          ->ItemsController()
                          ->sceneObject()
                          .GetComponentsInChildren<sketches::items::SketchItem>()) {
        drawn[each->Name()] = each->GetColor();
    }
    const auto rgb = [](int r, int g, int b) {
        return math::types::Color(static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F,
                                  static_cast<float>(b) / 255.0F, 1.0F);
    };
    for (const auto& [name, expected] : std::vector<std::pair<std::string, math::types::Color>>{
             {"Cube", rgb(166, 190, 193)},
             {"Sphere", rgb(255, 0, 0)},
             {"Tank", rgb(79, 20, 17)},
             {"Beam", rgb(79, 8, 11)},
             {"Green", math::types::Color(0, 1, 0, 128.0F / 255.0F)},
             {"Clear", math::types::Color(0, 0, 0, 0)},
             {"Inner", rgb(166, 190, 193)}}) {
        ASSERT_TRUE(drawn.contains(name)) << name;
        const math::types::Color got = drawn[name];
        EXPECT_NEAR(got.r, expected.r, 1e-3F) << name;
        EXPECT_NEAR(got.g, expected.g, 1e-3F) << name;
        EXPECT_NEAR(got.b, expected.b, 1e-3F) << name;
        EXPECT_NEAR(got.a, expected.a, 1e-3F) << name;
    }
    object->Dispose();
    ASSERT_TRUE(run.RunUntil([&] { return !object->IsOpen(); }));
}

}  // namespace
}  // namespace qzr::app
