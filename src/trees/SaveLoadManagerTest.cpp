/*
 * Checks that object trees survive the trip through project files, by saving to and loading from
 * real files in a temporary folder. The fixture holds one registry of object kinds, a tree, the
 * save and load manager working on that tree, and a message box service that records its errors. A
 * typical test builds a tree, saves it, loads the file into a second tree made over the same
 * registry, and compares the two as text through Describe; others parse the written container
 * directly or feed in bytes made by hand. The later tests cover drawings stored inside a project
 * and the keyed JSON values kept in the content of the outermost container. Kinds have to be
 * registered before a tree adds objects of them, and file readers before the load that needs them.
 */
#include "trees/SaveLoadManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/SerializationContainer.h"
#include "shared/containers/ZipArchiveReader.h"
#include "testing/core/CapturingLogger.h"
#include "trees/DrawingObject.h"
#include "trees/DrawingPersistenceManager.h"
#include "trees/FolderObject.h"
#include "trees/ModelObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TestObjects.h"
#include "trees/TreeManager.h"

namespace qzr::trees {
namespace {

using testing::NoteObject;

// Renders an object and its children recursively as one line, so that a whole tree can be compared
// with a string. A note adds "=" and its text, a file adds its extension and bytes, and children
// stand in brackets in their order: a folder N holding note a with text "one" gives "N[a=one]".
// Names are not escaped, so a comma or bracket in a name reads like structure.
std::string Describe(const IBaseQZRObject& o) {
    std::string text = o.Name();
    if (auto* note = dynamic_cast<const NoteObject*>(&o)) {
        text += "=" + note->Text;
    }
    // A file shows as, for example, "report.pdf(pdf:PDF)": name, extension, then the raw bytes
    // taken as characters, so a lost or changed byte shows up in the comparison.
    if (auto* file = dynamic_cast<const FileObject*>(&o)) {
        text += "(" + file->Extension + ":" +
                std::string(file->FileContent.begin(), file->FileContent.end()) + ")";
    }
    if (!o.Children().empty()) {
        text += "[";
        for (std::size_t i = 0; i < o.Children().size(); ++i) {
            text += (i ? "," : "") + Describe(*o.Children()[i]);
        }
        text += "]";
    }
    return text;
}

// Returns the bytes of a file unchanged; the stream buffer iterator does not skip white space as
// formatted reading would. A file that cannot be opened gives an empty vector and no error.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What a project file holds, without the time its zip entries were written: each entry's name and bytes
// in stored order, the nested containers (zip archives themselves) opened in turn.
std::string Entries(const std::vector<std::uint8_t>& bytes, const std::string& indent = "") {
    // Each call has a budget of its own, so a nested archive is not charged to the one of the
    // archive around it.
    shared::ZipReadBudget budget;
    shared::ZipArchiveReader zip(bytes, budget);
    std::string text;
    for (std::size_t i = 0; i < zip.EntryNames().size(); ++i) {
        const std::string& name = zip.EntryNames()[i];
        const std::vector<std::uint8_t> entry = zip.Read(i);
        text += indent + name;
        // An entry below "containers/" is itself an archive, so its bytes go back into this
        // function with two more spaces of indent. Other entries are printed as "name = bytes".
        if (name.starts_with("containers/")) {
            text += "\n" + Entries(entry, indent + "  ");
        } else {
            text += " = " + std::string(entry.begin(), entry.end()) + "\n";
        }
    }
    return text;
}

// Replaces whatever the file held. The folder must exist already: a stream that fails to open does
// not throw, and nothing would be written.
void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stands in for the message box service and keeps the error texts in the order they were shown.
// They pile up over a test, so a test that counts the boxes of one load clears the list first. A
// yes/no question is dropped without calling its callback, so code waiting for an answer gets
// none.
class RecordingBoxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string&, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult, std::function<void(platform::MessageBoxResult)>) override {}
    void ShowError(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

// Shared setting of the tests. Members are destroyed in reverse order of declaration: the manager
// for projects goes first, then the tree it refers to, then the boxes, and the registry last.
class SaveLoadManagerTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    ObjectTypeRegistry kinds;
    // Runs before each test body. The kinds are registered before the tree is made over them, and
    // the box service before any object can ask for it.
    void SetUp() override {
        RegisterBaseObjectTypes(kinds);
        testing::RegisterTestKinds(kinds);
        // Process id and test name together keep the folders of tests running at the same time
        // apart.
        folder = std::filesystem::temp_directory_path() /
                 ("qzr_trees_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        boxes = std::make_shared<RecordingBoxes>();
        // The kinds' objects (drawings) show theirs through the registered services.
        core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(boxes, false);
        manager = std::make_unique<TreeManager>("Model", kinds);
        // This manager works on the tree made in the line above, so the tree must be made before
        // it and outlive it.
        projects = std::make_unique<SaveLoadManager>(*manager, Boxes());
    }
    // The service is taken out of the global locator by the pointer it was registered with, so
    // that the next test can register its own. The folder then goes with all that the test wrote.
    void TearDown() override {
        core::InstanceLocator::UnregisterInstance<platform::IMessageBoxService>(boxes.get());
        std::filesystem::remove_all(folder);
    }

    // Model[N[a=one,report.pdf],n[b=two],c=three]
    void BuildTree() {
        // The two folders differ only in the case of their name, which forces the save to find a
        // second key, and the tree mixes notes, folders and a file so that each way of storing is
        // used.
        auto root = manager->DocumentRoot();
        auto n1 = manager->AddNewObject(root, ObjectTypes::Folder, std::string("N"));
        // AddNewObject returns the base type. The cast succeeds because the test kinds supply a
        // NoteObject for the Comment type; otherwise the next line would go through a null
        // pointer.
        auto a = std::dynamic_pointer_cast<NoteObject>(
            manager->AddNewObject(n1, ObjectTypes::Comment, std::string("a")));
        a->Text = "one";
        // A file is made on its own and joins the tree through SetParent, not through the tree
        // manager's AddNewObject.
        auto file = Make<FileObject>("pdf", std::vector<std::uint8_t>{'P', 'D', 'F'}, "report.pdf");
        file->SetParent(n1);
        auto n2 = manager->AddNewObject(root, ObjectTypes::Folder, std::string("n"));
        auto b = std::dynamic_pointer_cast<NoteObject>(
            manager->AddNewObject(n2, ObjectTypes::Comment, std::string("b")));
        b->Text = "two";
        auto c = std::dynamic_pointer_cast<NoteObject>(
            manager->AddNewObject(root, ObjectTypes::Comment, std::string("c")));
        c->Text = "three";
    }

    // Only joins the name to the test's folder; nothing is created, so a name such as
    // "missing/p.qzrf" points into a folder that does not exist.
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
    // The boxes a reader of this test shows its errors in.
    SaveLoadManager::Boxes Boxes() {
        // The box is looked up at each call through the captured fixture pointer, so the returned
        // function must not be used after the fixture is gone. Managers made inside a test body
        // end before that.
        return [this]() -> platform::IMessageBoxService* { return boxes.get(); };
    }

    std::shared_ptr<RecordingBoxes> boxes;
    std::unique_ptr<TreeManager> manager;
    std::unique_ptr<SaveLoadManager> projects;
};

TEST_F(SaveLoadManagerTest, AProjectReadBackGivesTheSameTreeAndAnUnchangedTreeTheSameEntries) {
    BuildTree();
    const std::string path = Path("p.qzrf");
    ASSERT_TRUE(projects->Save(path, manager->DocumentRoot()));
    const auto first = ReadAll(path);
    ASSERT_TRUE(projects->Save(path, manager->DocumentRoot()));
    // The entries carry the time they were written (in steps of two seconds): the same entries, in the
    // same order, with the same bytes, is the same project.
    EXPECT_EQ(Entries(ReadAll(path)), Entries(first));

    // Names equal but for case get a free key; the folder keeps its own name.
    const auto container = shared::SerializationContainer::Parse(first);
    EXPECT_EQ(container.Info->FeatureType, shared::FeatureTypes::Files);
    // "N" is written first and keeps its key, so "n" gets "n(1)". The number is part of the key
    // only: the tree read back below shows the name "n" again.
    EXPECT_TRUE(container.Dependencies.contains("n(1)"));
    EXPECT_EQ(container.Content, "{}");

    TreeManager other("Other", kinds);
    SaveLoadManager reader(other, Boxes());
    // Starts as false, so that a callback that is not called fails the check below just as a
    // reported failure would.
    bool outcome = false;
    ASSERT_TRUE(reader.Load(path, other.DocumentRoot(), [&outcome](bool ok) { outcome = ok; }));
    EXPECT_TRUE(outcome);
    // The loaded objects go below the existing root, which keeps its name "Other". In N the file
    // now stands before the note, although the tree had them the other way round: files and nested
    // containers are stored in separate maps, so their order relative to each other is not kept.
    EXPECT_EQ(Describe(*other.DocumentRoot()), "Other[N[report.pdf(pdf:PDF),a=one],n[b=two],c=three]");
    // Loading into the tree leaves no step to undo.
    EXPECT_FALSE(other.CanUndo());
    for (const auto& o : other.GetObjectList()) {
        // The root was there before the load, so the state given to loaded objects, collapsed and
        // selected, is not asked of it.
        if (o != other.DocumentRoot()) {
            EXPECT_FALSE(o->Expanded()) << o->Name();
            EXPECT_TRUE(o->Selected()) << o->Name();
        }
    }
}

TEST_F(SaveLoadManagerTest, OnlyTheTickedPartIsWritten) {
    BuildTree();
    auto n = manager->DocumentRoot()->Children()[0];
    // Unticking the folder N takes its contents out too: neither note a nor report.pdf appears in
    // the tree read back below.
    n->SetSelected(false);
    const std::string path = Path("part.qzrf");
    ASSERT_TRUE(projects->Save(path, manager->DocumentRoot()));
    TreeManager other("Other", kinds);
    SaveLoadManager reader(other, Boxes());
    ASSERT_TRUE(reader.Load(path, other.DocumentRoot()));
    EXPECT_EQ(Describe(*other.DocumentRoot()), "Other[n[b=two],c=three]");
    // The left-out folder keeps its unsaved mark; the written ones lose theirs.
    EXPECT_TRUE(n->HasPendingChanges());
    EXPECT_FALSE(manager->DocumentRoot()->Children()[1]->HasPendingChanges());
    // With the root itself unticked nothing is left to write. That is reported by false and not by
    // an exception, and no empty file is created.
    manager->DocumentRoot()->SetSelected(false);
    EXPECT_FALSE(projects->Save(Path("none.qzrf"), manager->DocumentRoot()));
    EXPECT_FALSE(std::filesystem::exists(Path("none.qzrf")));
}

TEST_F(SaveLoadManagerTest, AFailedSaveKeepsThePendingChangesAndTheOldFile) {
    BuildTree();
    EXPECT_TRUE(manager->HasPendingChanges());
    // The parent folder does not exist, so the file cannot be created. The pending marks may be
    // cleared only once the file is in place, or unsaved work would look saved.
    EXPECT_THROW(projects->Save(Path("missing/folder/p.qzrf"), manager->DocumentRoot()), base::IOError);
    EXPECT_TRUE(manager->HasPendingChanges());

    // A target that cannot be replaced (a folder of that name) keeps what is there.
    std::filesystem::create_directories(Path("busy.qzrf"));
    EXPECT_THROW(projects->Save(Path("busy.qzrf"), manager->DocumentRoot()), base::IOError);
    EXPECT_TRUE(manager->HasPendingChanges());
    // The data goes to a neighbouring file ending in ".part" before it takes the place of the
    // target; when that last step fails, the neighbour must not be left behind.
    EXPECT_FALSE(std::filesystem::exists(Path("busy.qzrf.part")));

    // The same tree with a target that can be written: the marks that survived both failures are
    // cleared now.
    ASSERT_TRUE(projects->Save(Path("p.qzrf"), manager->DocumentRoot()));
    EXPECT_FALSE(manager->HasPendingChanges());
}

// Each damaged input must give the same result: false returned, the callback told false, one
// message box naming the file, and the same tree and undo count as before.
TEST_F(SaveLoadManagerTest, DamagedAndHostileFilesAreRefusedAndTheTreeStaysAsItWas) {
    BuildTree();
    std::vector<std::uint8_t> good = projects->SaveToBytes(manager->DocumentRoot());
    // Changing c after the bytes were taken makes the tree differ from the data in good, so even a
    // partial load of the truncated file would show in Describe.
    manager->RenameObject(manager->DocumentRoot()->Children()[2], "renamed");
    const std::string before = Describe(*manager->DocumentRoot());
    const auto undoBefore = manager->UndoCount();

    // Containers nested deeper than a project may be.
    auto deep = std::make_shared<shared::SerializationContainer>();
    {
        shared::Metadata info;
        info.FeatureType = shared::FeatureTypes::Folder;
        info.Name = "d";
        deep->Info = info;
        deep->Content = "{}";
        // Each pass wraps the chain so far in a copy of itself whose only child is the previous
        // container. One container to begin with and 40 passes give a chain of 41.
        for (int i = 0; i < 40; ++i) {
            auto outer = std::make_shared<shared::SerializationContainer>(*deep);
            outer->Dependencies = {};
            outer->Dependencies.insert_or_assign("d", deep);
            deep = outer;
        }
        // The outermost container becomes a project root like that of a real file, so the refusal
        // comes from the depth and not from the kind of the root. The inner ones stay folders.
        deep->Info->FeatureType = shared::FeatureTypes::Files;
    }
    std::vector<std::uint8_t> tooDeep;
    deep->Serialize(tooDeep);
    // A root of a kind no project has.
    shared::SerializationContainer unknown;
    // Apart from its kind this container is well formed and can be serialized, so reading the
    // archive succeeds and only the kind stands in the way.
    unknown.Info = shared::Metadata{};
    unknown.Info->FeatureType = shared::FeatureTypes::Orm;
    unknown.Content = "{}";
    std::vector<std::uint8_t> unknownRoot;
    unknown.Serialize(unknownRoot);

    // The truncated case keeps the first half of a good file. A zip archive has its directory at
    // the end, so the cut removes what a reader needs to find the entries.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"empty", {}},
        {"not a zip", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated",
         std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"nested too deep", tooDeep},
        {"unknown root", unknownRoot},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = Path(name + ".qzrf");
        WriteAll(path, bytes);
        boxes->errors.clear();
        // Starts as true here, since false is the expected answer: a callback that is not called
        // would be noticed.
        bool outcome = true;
        EXPECT_FALSE(projects->Load(path, manager->DocumentRoot(), [&outcome](bool ok) { outcome = ok; }));
        EXPECT_FALSE(outcome);
        // Must be an assertion that stops the test, because the next line reads the first element.
        ASSERT_EQ(boxes->errors.size(), 1u);
        EXPECT_NE(boxes->errors[0].find(path), std::string::npos) << boxes->errors[0];
        EXPECT_EQ(Describe(*manager->DocumentRoot()), before);
        EXPECT_EQ(manager->UndoCount(), undoBefore);
    }
    // A path with no file is refused as well, and the callback may be left out.
    EXPECT_FALSE(projects->Load(Path("absent.qzrf"), manager->DocumentRoot()));
}

// Loads a container built in memory, without a file, whose first child has a kind that is not read
// here. The second child must still arrive.
TEST_F(SaveLoadManagerTest, ABrokenNestedContainerDoesNotStopTheRest) {
    shared::SerializationContainer project;
    std::optional<core::DateTime> date;
    project = *MakeGroupContainer("p", shared::FeatureTypes::Files, date);
    auto bad = MakeGroupContainer("bad", shared::FeatureTypes::Orm, date);
    auto good = MakeGroupContainer("good", shared::FeatureTypes::Folder, date);
    // The bad child is inserted first, and these maps keep the order of insertion, so the load
    // meets it before the good one.
    project.Dependencies.insert_or_assign("bad", bad);
    project.Dependencies.insert_or_assign("good", good);
    projects->Load(project, manager->DocumentRoot(), false);
    EXPECT_EQ(Describe(*manager->DocumentRoot()), "Model[good]");
}

// Follows content that has no reader here through a load and a save over the same file, and
// compares it piece by piece: kind, content, identifier, attached file, additional info members
// and additional entries.
TEST_F(SaveLoadManagerTest, WhatCouldNotBeReadIsSavedAgainUnchanged) {
    // A kind of a newer version at the top and inside a folder, beside a folder that reads.
    std::optional<core::DateTime> date;
    auto project = MakeGroupContainer("p", shared::FeatureTypes::Files, date);
    // The cast makes a value outside the named kinds. It is stored as a number, which is why the
    // log and the message box can only say "99".
    auto newer = MakeGroupContainer("newer", static_cast<shared::FeatureTypes>(99), date);
    newer->Content = R"({"secret":"the newer kind's content"})";
    newer->FileDependencies.insert_or_assign("data.bin", std::vector<std::uint8_t>{1, 2, 3});
    // A newer version's own info member and entry.
    newer->Info->OtherMembers = R"({"Layers":[1,2]})";
    newer->OtherEntries.insert_or_assign("layers/0.bin", std::vector<std::uint8_t>{4, 5});
    auto folder = MakeGroupContainer("good", shared::FeatureTypes::Folder, date);
    auto inner = MakeGroupContainer("inner", static_cast<shared::FeatureTypes>(98), date);
    folder->Dependencies.insert_or_assign("inner", inner);
    project->Dependencies.insert_or_assign("newer", newer);
    project->Dependencies.insert_or_assign("good", folder);
    std::vector<std::uint8_t> bytes;
    // The file is serialized from containers built by hand, since a tree here has no objects of
    // the kinds 98 and 99.
    project->Serialize(bytes);
    const std::string path = Path("newer.qzrf");
    WriteAll(path, bytes);

    // The capture has to exist before the load, as it is the load that logs.
    qzr::testing::ScopedLogCapture log;
    // Unread objects do not make the load fail: it returns true, shows the objects it could read,
    // and reports the rest.
    ASSERT_TRUE(projects->Load(path, manager->DocumentRoot()));
    EXPECT_EQ(Describe(*manager->DocumentRoot()), "Model[good]");
    // The message names the kind, never the content.
    EXPECT_TRUE(log->Contains("Unknown object type: 99"))
        << ::testing::PrintToString(log->Texts(core::LogLevel::Error));
    EXPECT_FALSE(log->Contains("the newer kind's content"));
    // The user is told, once, of both objects kept unread.
    ASSERT_EQ(boxes->errors.size(), 1u) << ::testing::PrintToString(boxes->errors);
    EXPECT_NE(
        boxes->errors[0].find("newer.qzrf: 2 of its objects could not be read (Unknown object type: 99"),
        std::string::npos)
        << boxes->errors[0];

    ASSERT_TRUE(projects->Save(path, manager->DocumentRoot()));
    const auto saved = shared::SerializationContainer::Parse(ReadAll(path));
    ASSERT_TRUE(saved.Dependencies.contains("newer"));
    const auto& kept = *saved.Dependencies.at("newer");
    EXPECT_EQ(static_cast<int>(kept.Info->FeatureType), 99);
    EXPECT_EQ(kept.Content, newer->Content);
    EXPECT_EQ(kept.Info->Identifier, newer->Info->Identifier);
    ASSERT_TRUE(kept.FileDependencies.contains("data.bin"));
    EXPECT_EQ(kept.FileDependencies.at("data.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(kept.Info->OtherMembers, R"({"Layers":[1,2]})");
    ASSERT_TRUE(kept.OtherEntries.contains("layers/0.bin"));
    EXPECT_EQ(kept.OtherEntries.at("layers/0.bin"), (std::vector<std::uint8_t>{4, 5}));
    ASSERT_TRUE(saved.Dependencies.contains("good"));
    const auto& good = *saved.Dependencies.at("good");
    ASSERT_TRUE(good.Dependencies.contains("inner"));
    // The unread container goes back into the folder it came from and not to the top of the
    // project.
    EXPECT_EQ(static_cast<int>(good.Dependencies.at("inner")->Info->FeatureType), 98);
}

// Replacing a file by renaming a new one over the path would turn a link into a plain file and
// could change the mode. The save must write to where the link leads and leave both as they were.
TEST_F(SaveLoadManagerTest, SavingThroughALinkWritesTheLinkedFileAndKeepsTheLinkAndItsMode) {
    BuildTree();
    std::filesystem::create_directories(folder / "real");
    const auto real = folder / "real" / "p.qzrf";
    WriteAll(real.string(), {'o', 'l', 'd'});
    // Read and write for the owner plus read for the group is mode 0640. The mode is set
    // explicitly with replace, so the check does not depend on the umask of the user who runs the
    // tests.
    std::filesystem::permissions(real,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::replace);
    // A relative link target is resolved from the folder the link is in, not from the working
    // directory, so this leads to the file written above.
    std::filesystem::create_symlink("real/p.qzrf", folder / "link.qzrf");

    ASSERT_TRUE(projects->Save(Path("link.qzrf"), manager->DocumentRoot()));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.qzrf"));
    EXPECT_EQ(ReadAll(real.string()), projects->SaveToBytes(manager->DocumentRoot()));
    EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);

    // A failure names its cause.
    try {
        projects->Save(Path("missing/p.qzrf"), manager->DocumentRoot());
        // Reached only when the save returns instead of throwing.
        FAIL() << "no error";
    } catch (const base::IOError& error) {
        // The whole text is compared: the action, the full path, then the system's own description
        // of the failure.
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file: " + Path("missing/p.qzrf") + ": No such file or directory");
    }
}

TEST_F(SaveLoadManagerTest, AReferenceToAnObjectLeftOutIsWrittenAsAFullCopy) {
    auto root = manager->DocumentRoot();
    auto note = std::dynamic_pointer_cast<NoteObject>(
        manager->AddNewObject(root, ObjectTypes::Comment, std::string("n")));
    note->Text = "body";
    manager->ReferenceObject(note, root, -1);
    // The reference stays ticked while the note it points to is left out. A bare reference in the
    // file would have nothing to point to, so the text of the note, "body", is written under the
    // reference's name.
    note->SetSelected(false);
    const auto bytes = projects->SaveToBytes(root);
    const auto container = shared::SerializationContainer::Parse(bytes);
    ASSERT_TRUE(container.Dependencies.contains("Ref of n"));
    EXPECT_EQ(container.Dependencies.at("Ref of n")->Content, "body");
}

// The open dialog offers what a load can read: project files always, the single-feature files once their
// kind's reader is installed, package files and markup collections once their file readers are, in the
// dialog's order whatever the order they came in.
TEST_F(SaveLoadManagerTest, TheOpenDialogOffersOnlyWhatALoadCanRead) {
    auto& registry = kinds;
    // With the base and test kinds alone, only the project ending is offered.
    EXPECT_EQ(projects->AllLoadableEndings(), "qzrf");
    // Registering the reader is enough to make its ending appear. The function returns null
    // because it is not called by this test.
    registry.RegisterReader(shared::FeatureTypes::SorvipidSketch,
                            [](const shared::SerializationContainer&, const ObjectPtr&) { return nullptr; });
    EXPECT_EQ(projects->AllLoadableEndings(), "qzrf|qzrip");
    const auto none = [](std::span<const std::uint8_t>, const std::string&, const ObjectPtr&) {
        return std::vector<ObjectTypeRegistry::FileObject>{};
    };
    // Registered with qzrmk first and json last, while the list expected below has json, xlsx,
    // qzrmk: the order comes from the dialog and not from the registration.
    for (const char* ending : {"qzrmk", "xlsx", "json"}) {
        registry.RegisterFileReader(ending, none);
    }
    EXPECT_EQ(projects->AllLoadableEndings(), "qzrf|qzrip|json|xlsx|qzrmk");
    // Taking the readers out again must take their endings with them, which brings the list back
    // to "qzrf".
    for (const char* ending : {"qzrmk", "xlsx", "json"}) {
        registry.UnregisterFileReader(ending);
    }
    registry.UnregisterReader(shared::FeatureTypes::SorvipidSketch);
    EXPECT_EQ(projects->AllLoadableEndings(), "qzrf");

    // What it leaves out is indeed refused by a load.
    for (const auto type : {shared::FeatureTypes::MarkupContainer, shared::FeatureTypes::Sketch}) {
        shared::SerializationContainer markups;
        markups.Info.emplace();
        markups.Info->FeatureType = type;
        markups.Content = "{}";
        std::vector<std::uint8_t> bytes;
        markups.Serialize(bytes);
        // LoadData takes the bytes and a name in place of a path, so the refusal can be checked
        // without a file.
        EXPECT_FALSE(projects->LoadData(bytes, "m", manager->DocumentRoot()));
    }
}

// A file is read by the reader of its ending. Its objects go to the model root, those of one folder name
// into one new folder there, each move a step the user can undo, and those the reader puts below an
// object of the tree go there. A file of no known ending, or one its reader refuses, is an error that
// names the file and changes nothing.
TEST_F(SaveLoadManagerTest, AFileIsReadByTheReaderOfItsEndingIntoFoldersOrBelowTheObjectsItNames) {
    BuildTree();
    auto& registry = kinds;
    // Collects one "path:bytes" text for each call of the json reader, which shows later both
    // whether it ran and what it was given.
    std::vector<std::string> read;
    registry.RegisterFileReader(
        "json", [&read](std::span<const std::uint8_t> bytes, const std::string& path, const ObjectPtr& root) {
            read.push_back(path + ":" + std::string(bytes.begin(), bytes.end()));
            // These notes keep the text they are made with, which shows up as "={}" in the
            // descriptions below.
            const auto note = [](const std::string& name) {
                auto made = Make<NoteObject>();
                made->SetName(name);
                return made;
            };
            // The comparison of names is exact, so this finds the folder "n" and not "N". Should
            // none match, the pointer stays null and p4 would count as an object without a parent
            // of its own.
            ObjectPtr below;
            for (const auto& child : root->Children()) {
                if (child->Name() == "n") {
                    below = child;
                }
            }
            // Each element holds the object, the parent to put it below or null, and the name of a
            // folder or an empty string. So p1 and p3 share one new folder, p5 gets another, p2
            // goes to the root and p4 below "n". "Plant/Area 1" is the name of a single folder;
            // its slash does not make two levels.
            return std::vector<ObjectTypeRegistry::FileObject>{{note("p1"), nullptr, "Plant/Area 1"},
                                                               {note("p2"), nullptr, ""},
                                                               {note("p3"), nullptr, "Plant/Area 1"},
                                                               {note("p4"), below, ""},
                                                               {note("p5"), nullptr, "Other"}};
        });
    registry.RegisterFileReader("xlsx",
                                [](std::span<const std::uint8_t>, const std::string&,
                                   const ObjectPtr&) -> std::vector<ObjectTypeRegistry::FileObject> {
                                    // A reader refuses a file by throwing. The load turns that
                                    // into a false result and a message box holding this text and
                                    // the path.
                                    throw base::FormatError("line 3: a condition without a type");
                                });
    const std::string before = Describe(*manager->DocumentRoot());
    const std::size_t undoBefore = manager->UndoCount();

    // Refused: the cause and the file are told, and the tree stays as it was.
    WriteAll(Path("bad.xlsx"), {'x'});
    WriteAll(Path("notes.txt"), {'x'});
    WriteAll(Path("noending"), {'x'});
    // Four ways to fail: the reader throws, the ending has no reader, there is no ending, and the
    // ending has a reader but the file does not exist.
    for (const auto& [name, cause] :
         std::vector<std::pair<std::string, std::string>>{{"bad.xlsx", "line 3: a condition without a type"},
                                                          {"notes.txt", "\".txt\""},
                                                          {"noending", "no ending"},
                                                          {"absent.json", "absent.json"}}) {
        SCOPED_TRACE(name);
        boxes->errors.clear();
        bool outcome = true;
        EXPECT_FALSE(projects->Load(Path(name), manager->DocumentRoot(), [&](bool ok) { outcome = ok; }));
        EXPECT_FALSE(outcome);
        ASSERT_EQ(boxes->errors.size(), 1U);
        EXPECT_NE(boxes->errors[0].find(Path(name)), std::string::npos) << boxes->errors[0];
        EXPECT_NE(boxes->errors[0].find(cause), std::string::npos) << boxes->errors[0];
        EXPECT_EQ(Describe(*manager->DocumentRoot()), before);
        EXPECT_EQ(manager->UndoCount(), undoBefore);
    }
    // Of the names above only "absent.json" has the json ending, and its file could not be read,
    // so the reader was not called.
    EXPECT_TRUE(read.empty());

    WriteAll(Path("packages.json"), {'{', '}'});
    boxes->errors.clear();
    bool outcome = false;
    ASSERT_TRUE(
        projects->Load(Path("packages.json"), manager->DocumentRoot(), [&](bool ok) { outcome = ok; }));
    EXPECT_TRUE(outcome);
    EXPECT_EQ(read, std::vector<std::string>{Path("packages.json") + ":{}"});
    EXPECT_TRUE(boxes->errors.empty());
    EXPECT_EQ(Describe(*manager->DocumentRoot()),
              "Model[N[a=one,report.pdf(pdf:PDF)],n[b=two,p4={}],c=three,Plant/Area "
              "1[p1={},p3={}],p2={},Other[p5={}]]");
    // Index 3 follows N, n and c, so this is the folder made for p1 and p3.
    EXPECT_EQ(manager->DocumentRoot()->Children()[3]->Type(), ObjectTypes::Folder);
    // The moves into the folders are steps of the history.
    ASSERT_EQ(manager->UndoCount(), 3U);
    // Undoes the last move alone: p5 returns to the root, in front of the folder "Other", which
    // stays there empty.
    manager->Undo();
    EXPECT_EQ(Describe(*manager->DocumentRoot()),
              "Model[N[a=one,report.pdf(pdf:PDF)],n[b=two,p4={}],c=three,Plant/Area "
              "1[p1={},p3={}],p2={},p5={},Other]");

    // Another kind keeps its container reader: the project file beside it still opens.
    registry.UnregisterFileReader("json");
    registry.UnregisterFileReader("xlsx");
    boxes->errors.clear();
    EXPECT_FALSE(projects->Load(Path("packages.json"), manager->DocumentRoot()));
    ASSERT_EQ(boxes->errors.size(), 1U);
    EXPECT_NE(boxes->errors[0].find("\".json\""), std::string::npos) << boxes->errors[0];
}

// Whatever the user names an object, the project is saved and read back with that name.
TEST_F(SaveLoadManagerTest, NamesAContainerWouldRefuseAsAKeyAreSavedAndReadBack) {
    auto root = manager->DocumentRoot();
    // These would be trouble as entry names in an archive: drive letters, absolute and network
    // paths, steps to a parent folder, a trailing slash and the empty name.
    const std::vector<std::string> names = {"A: pump P-101", "1:50", "/etc", "\\\\server\\share", "..",
                                            "a/../b",        "",     "C:",   "trailing/"};
    for (const auto& name : names) {
        auto note = std::dynamic_pointer_cast<NoteObject>(
            manager->AddNewObject(root, ObjectTypes::Comment, std::string("placeholder")));
        note->SetName(name);
        note->Text = "text of " + name;
    }
    // The file name has a slash and a colon too. Only its saving and loading without an error is
    // checked here, as the loop below collects notes alone.
    auto file = Make<FileObject>("pdf", std::vector<std::uint8_t>{'P'}, "a/b:c.pdf");
    file->SetParent(root);
    const std::string path = Path("names.qzrf");
    // The outer macro catches an exception and the inner one a false result, so either way of
    // failing ends the test here.
    ASSERT_NO_THROW(ASSERT_TRUE(projects->Save(path, root)));
    TreeManager other("Other", kinds);
    SaveLoadManager reader(other, Boxes());
    ASSERT_TRUE(reader.Load(path, other.DocumentRoot()))
        << (boxes->errors.empty() ? "" : boxes->errors.back());
    std::vector<std::string> read;
    for (const auto& child : other.DocumentRoot()->Children()) {
        if (auto* note = dynamic_cast<const NoteObject*>(child.get())) {
            read.push_back(child->Name());
            EXPECT_EQ(note->Text, "text of " + child->Name());
        }
    }
    // Compares the order as well as the spelling, so a name that came back changed, doubled or in
    // another place is found.
    EXPECT_EQ(read, names);
}

// A project nested deeper than a read accepts is not written: the save says why, and the old file stays.
TEST_F(SaveLoadManagerTest, WhatIsSavedCanBeOpenedAndTooDeepANestingIsRefusedAtSave) {
    auto at = manager->DocumentRoot();
    // Each folder is made below the one before, so after the loop "at" is the folder at exactly
    // the deepest level allowed. Saving and loading must both still work there.
    for (int level = 1; level <= SaveLoadManager::MaxNestingDepth(); ++level) {
        at = manager->AddNewObject(at, ObjectTypes::Folder, "level " + std::to_string(level));
    }
    const std::string path = Path("deep.qzrf");
    ASSERT_TRUE(projects->Save(path, manager->DocumentRoot()));
    TreeManager other("Other", kinds);
    SaveLoadManager reader(other, Boxes());
    ASSERT_TRUE(reader.Load(path, other.DocumentRoot()));
    const auto saved = ReadAll(path);

    // One level past the limit. The save has to refuse this tree, because a file written from it
    // could not be opened again.
    auto deepest = manager->AddNewObject(at, ObjectTypes::Comment, std::string("too deep"));
    try {
        projects->Save(path, manager->DocumentRoot());
        ADD_FAILURE() << "a project nested too deeply was saved";
    } catch (const base::IOError& e) {
        const std::string message = e.what();
        // The message must help the user find the place: it names the file, the object that lies
        // too deep and the limit.
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find("\"too deep\""), std::string::npos) << message;
        EXPECT_NE(message.find("at most " + std::to_string(SaveLoadManager::MaxNestingDepth())),
                  std::string::npos)
            << message;
    }
    // The refused save left the file of the earlier, successful one untouched, byte for byte.
    EXPECT_EQ(ReadAll(path), saved);
    EXPECT_TRUE(deepest->HasPendingChanges());
}

// Two files of one name below one parent: the second is numbered before its extension.
TEST_F(SaveLoadManagerTest, ASecondFileOfTheSameNameIsNumberedBeforeItsExtension) {
    auto root = manager->DocumentRoot();
    for (const char* content : {"one", "two", "three"}) {
        // Takes the first three characters of each literal, so the contents are "one", "two" and
        // "thr". They differ, but the names are the same, and the numbering goes by names.
        auto file = Make<FileObject>("pdf", std::vector<std::uint8_t>(content, content + 3), "report.pdf");
        file->SetParent(root);
    }
    Make<FileObject>("", std::vector<std::uint8_t>{'x'}, "notes")->SetParent(root);
    // Differs from "notes" only in case and has no extension, so the number goes at the end and
    // the key keeps its own capitals: "NOTES(1)".
    Make<FileObject>("", std::vector<std::uint8_t>{'y'}, "NOTES")->SetParent(root);
    const auto container = shared::SerializationContainer::Parse(projects->SaveToBytes(root));
    std::vector<std::string> keys;
    for (const auto& [key, bytes] : container.FileDependencies) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"report.pdf", "report(1).pdf", "report(2).pdf", "notes",
                                              "NOTES(1)"}));
}

TEST_F(SaveLoadManagerTest, AFilteredPartHoldsThePathsToTheWantedKinds) {
    BuildTree();
    auto root = manager->DocumentRoot();
    // A folder without a comment below it leads to nothing that was asked for, so it is missing
    // from the keys expected below.
    manager->AddNewObject(root, ObjectTypes::Folder, std::string("empty"));
    const auto container = projects->SerializeWithFilter(root, {ObjectTypes::Comment});
    ASSERT_TRUE(container);
    std::vector<std::string> keys;
    for (const auto& [key, nested] : container->Dependencies) {
        keys.push_back(key);
    }
    // The folders are kept only as the way to the comments a and b, and c stands at the top. The
    // keys are made as in a full save, hence "n(1)".
    EXPECT_EQ(keys, (std::vector<std::string>{"N", "n(1)", "c"}));
    // Files are not what was asked for.
    EXPECT_TRUE(container->Dependencies.at("N")->FileDependencies.empty());
    EXPECT_TRUE(container->Dependencies.at("N")->Dependencies.contains("a"));
}

}  // namespace
}  // namespace qzr::trees

namespace qzr::trees {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The drawing's parts in their order: type, key and bytes.
std::vector<std::tuple<int, std::string, std::string>> Parts(const Drawing& drawing) {
    // Flattens the nested maps into one list, so that a comparison covers type, key, bytes and
    // order at once.
    std::vector<std::tuple<int, std::string, std::string>> parts;
    for (const auto& [type, entries] : drawing.Content) {
        for (const auto& [key, bytes] : entries) {
            parts.emplace_back(static_cast<int>(type), key, std::string(bytes.begin(), bytes.end()));
        }
    }
    return parts;
}

// A drawing with its whole SVG and two picture parts, as the export leaves it.
std::shared_ptr<DrawingObject> AddDrawing(TreeManager& manager, const std::string& name) {
    // Returns null when the tree does not supply a drawing for this type; callers check for that
    // before they use the result.
    auto drawing = std::dynamic_pointer_cast<DrawingObject>(
        manager.AddNewObject(manager.DocumentRoot(), ObjectTypes::Drawing, name));
    if (drawing) {
        drawing->Drawing.PageWidth = 420;
        drawing->Drawing.PageHeight = 297;
        drawing->Drawing.TemplateName = "A3 two views";
        drawing->Drawing.UseColors = true;
        drawing->Drawing.Bearing = 0.25;
        drawing->Drawing.LastUpdate = "2027-01-02T09:30:00Z";
        // New identifiers on each run, so a read that made up its own or dropped them could not
        // match.
        drawing->Drawing.Objects = {core::Guid::NewGuid(), core::Guid::NewGuid()};
        drawing->Drawing.Content[DrawingSaveType::Svg].insert_or_assign(Drawing::WholePart, Bytes("<svg/>"));
        // The key of a picture part later becomes the end of its file name: "_top" of a drawing
        // written to "plan.png" gives "plan_top.png".
        drawing->Drawing.Content[DrawingSaveType::Png].insert_or_assign("_top", Bytes("top"));
        drawing->Drawing.Content[DrawingSaveType::Png].insert_or_assign("_side", Bytes("side"));
    }
    return drawing;
}

TEST_F(SaveLoadManagerTest, ADrawingTravelsInAProjectWithItsPartsAndWritesTheSameEntriesTwice) {
    const auto drawing = AddDrawing(*manager, "Plan");
    ASSERT_NE(drawing, nullptr);
    EXPECT_FALSE(drawing->ShowQuickActionPanel());
    const std::string path = Path("d.qzrf");
    ASSERT_TRUE(projects->Save(path, manager->DocumentRoot()));
    const auto first = ReadAll(path);
    ASSERT_TRUE(projects->Save(path, manager->DocumentRoot()));
    // The entries carry the time they were written (in steps of two seconds): the same entries, in the
    // same order, with the same bytes, is the same project.
    EXPECT_EQ(Entries(ReadAll(path)), Entries(first));
    const auto container = shared::SerializationContainer::Parse(first);
    ASSERT_TRUE(container.Dependencies.contains("Plan"));
    EXPECT_EQ(container.Dependencies.find("Plan")->second->Info->FeatureType, shared::FeatureTypes::Drawing);

    TreeManager other("Other", kinds);
    SaveLoadManager reader(other, Boxes());
    ASSERT_TRUE(reader.Load(path, other.DocumentRoot()));
    ASSERT_EQ(other.DocumentRoot()->Children().size(), 1U);
    // The cast shows that the container came back as a drawing object and not as some other kind
    // of that name.
    const auto read = std::dynamic_pointer_cast<DrawingObject>(other.DocumentRoot()->Children().front());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Name(), "Plan");
    EXPECT_EQ(read->Drawing.Identifier, drawing->Drawing.Identifier);
    EXPECT_EQ(read->Drawing.PageWidth, 420);
    EXPECT_EQ(read->Drawing.PageHeight, 297);
    EXPECT_EQ(read->Drawing.TemplateName, "A3 two views");
    EXPECT_TRUE(read->Drawing.UseColors);
    EXPECT_FALSE(read->Drawing.UseWholeModel);
    EXPECT_EQ(read->Drawing.Bearing, 0.25);
    EXPECT_EQ(read->Drawing.LastUpdate, "2027-01-02T09:30:00Z");
    EXPECT_EQ(read->Drawing.Objects, drawing->Drawing.Objects);
    EXPECT_EQ(Parts(read->Drawing), Parts(drawing->Drawing));
    // One SVG and two PNG parts. Without this count, two empty lists would also pass the
    // comparison above.
    EXPECT_EQ(Parts(read->Drawing).size(), 3U);
}

TEST_F(SaveLoadManagerTest, ADrawingIsWrittenOutByTheEndingOfTheChosenPath) {
    const auto drawing = AddDrawing(*manager, "Plan");
    ASSERT_NE(drawing, nullptr);
    // The whole SVG goes to the chosen path itself, and the returned list names the files written.
    EXPECT_EQ(drawing->SaveTo(Path("plan.svg")), std::vector<std::string>{Path("plan.svg")});
    EXPECT_EQ(ReadAll(Path("plan.svg")), Bytes("<svg/>"));
    // The ending is matched without regard to case and written in small letters. Each PNG part
    // becomes a file of its own, so "plan.PNG" gives two files and none of exactly that name.
    EXPECT_EQ(drawing->SaveTo(Path("plan.PNG")),
              (std::vector<std::string>{Path("plan_top.png"), Path("plan_side.png")}));
    EXPECT_EQ(ReadAll(Path("plan_top.png")), Bytes("top"));
    EXPECT_EQ(ReadAll(Path("plan_side.png")), Bytes("side"));
    // Two refusals that callers have to tell apart: pdf throws, while the unknown ending txt
    // returns an empty list.
    EXPECT_THROW(drawing->SaveTo(Path("plan.pdf")), base::NotSupportedError);
    EXPECT_FALSE(std::filesystem::exists(Path("plan.pdf")));
    EXPECT_TRUE(drawing->SaveTo(Path("plan.txt")).empty());
    EXPECT_THROW(drawing->CreateCopy(), base::NotImplementedError);

    // A drawing the export has not filled yet has nothing to show or write.
    auto empty = std::dynamic_pointer_cast<DrawingObject>(
        manager->AddNewObject(manager->DocumentRoot(), ObjectTypes::Drawing, std::string("Empty")));
    ASSERT_NE(empty, nullptr);
    // Without any parts, writing throws, whereas View tells the user in a message box. That box is
    // found through the service registered in SetUp.
    EXPECT_THROW(empty->SaveTo(Path("empty.svg")), base::InvalidOperationError);
    empty->View();
    EXPECT_EQ(boxes->errors,
              std::vector<std::string>{"SVG creation not finished yet. Please try again later"});
}

TEST_F(SaveLoadManagerTest, ADamagedDrawingContainerIsRefusedWithItsCause) {
    const auto drawing = AddDrawing(*manager, "Plan");
    ASSERT_NE(drawing, nullptr);
    std::optional<core::DateTime> created;
    core::Guid version;
    const auto good = DrawingPersistenceManager::Save(drawing->Drawing, created, version);
    // Each case damages its own copy in a single place, so a refusal can be traced to that one
    // change and good stays whole for the last check.
    auto missing = *good;
    // The content still lists the parts, but the files it refers to are gone.
    missing.FileDependencies = {};
    EXPECT_THROW(DrawingPersistenceManager::Load(missing), base::FormatError);
    auto unknown = *good;
    // The content is valid JSON, but 9 is not a type of part the loader accepts.
    unknown.Content = R"({"Parts":[{"Type":9,"Key":"All","File":"part0"}]})";
    EXPECT_THROW(DrawingPersistenceManager::Load(unknown), base::FormatError);
    auto garbage = *good;
    garbage.Content = "{not json";
    EXPECT_THROW(DrawingPersistenceManager::Load(garbage), base::FormatError);
    auto folder = *good;
    folder.Info->FeatureType = shared::FeatureTypes::Folder;
    EXPECT_THROW(DrawingPersistenceManager::Load(folder), base::FormatError);
    // The undamaged container still loads with the same parts, which shows that the cases above
    // failed by their damage alone.
    EXPECT_EQ(Parts(DrawingPersistenceManager::Load(*good)), Parts(drawing->Drawing));
}

}  // namespace
}  // namespace qzr::trees

namespace qzr::trees {
namespace {

// The parts of the scene a project keeps (the placed avatars) travel in the content of its outermost
// container: written only when a part has something, handed to the part when the project opens, and
// kept for the next save when nothing claims them, until a part of that key comes and takes them. A
// project of before (content "{}"), content that is no object or a part that cannot read its value
// leave the rest as it is.
TEST_F(SaveLoadManagerTest, TheScenesPartsTravelInTheProjectsOwnContentAndUnclaimedOnesAreKept) {
    BuildTree();
    core::OrderedJson figures = core::OrderedJson::array();
    // A part has a key, a function that gives its value at a save, and one that takes the value at
    // a load; either may be empty. This one captures figures by reference, so each save sees what
    // the array holds at that moment.
    projects->Parts.Add("Figures",
                        [&figures]() -> std::optional<core::OrderedJson> {
                            // No value means that the key is left out altogether, which keeps the
                            // content at "{}" and not at an empty "Figures" array.
                            return figures.empty() ? std::nullopt : std::optional<core::OrderedJson>(figures);
                        },
                        {});
    const std::string path = Path("parts.qzrf");
    ASSERT_TRUE(projects->Save(path, manager->DocumentRoot()));
    EXPECT_EQ(shared::SerializationContainer::Parse(ReadAll(path)).Content, "{}") << "nothing placed";
    // The nested braces make one object with one member, so the array now holds a single figure.
    figures.push_back({{"CharacterType", "Worker"}});
    ASSERT_TRUE(projects->Save(path, manager->DocumentRoot()));
    EXPECT_EQ(shared::SerializationContainer::Parse(ReadAll(path)).Content,
              R"({"Figures":[{"CharacterType":"Worker"}]})");

    // Opened where a part of that key reads it, and where none does: kept, saved again, and handed to the
    // part that comes later.
    std::vector<std::string> read;
    const auto reader = [&read](const core::OrderedJson& value) { read.push_back(value.dump()); };
    TreeManager other("Other", kinds);
    SaveLoadManager opening(other, Boxes());
    // The part is added before the load here, so its reader gets the value while the project
    // opens.
    opening.Parts.Add("Figures", {}, reader);
    ASSERT_TRUE(opening.Load(path, other.DocumentRoot()));
    EXPECT_EQ(read, std::vector<std::string>{R"([{"CharacterType":"Worker"}])"});

    TreeManager bare("Bare", kinds);
    SaveLoadManager unclaimed(bare, Boxes());
    // No part is registered in this manager, so the value has no taker and is held for the save
    // that follows.
    ASSERT_TRUE(unclaimed.Load(path, bare.DocumentRoot()));
    const std::string again = Path("again.qzrf");
    ASSERT_TRUE(unclaimed.Save(again, bare.DocumentRoot()));
    EXPECT_EQ(shared::SerializationContainer::Parse(ReadAll(again)).Content,
              R"({"Figures":[{"CharacterType":"Worker"}]})")
        << "what nothing here shows is saved again";
    read.clear();
    // Adding the part is enough to have the waiting value handed to its reader, without a second
    // load.
    unclaimed.Parts.Add("Figures", {}, reader);
    EXPECT_EQ(read, std::vector<std::string>{R"([{"CharacterType":"Worker"}])"}) << "handed over on arrival";

    // Older and broken content; a part that cannot read its value costs only itself.
    qzr::testing::ScopedLogCapture log;
    // In turn: an empty object, an array where an object is expected, text that is not JSON, and
    // an object in which the first part fails while the second can be read.
    for (const std::string& content : {std::string("{}"), std::string("[1]"), std::string("no json"),
                                       std::string(R"({"Broken": 1, "Figures": [2]})")}) {
        SCOPED_TRACE(content);
        read.clear();
        // Fresh for each content, so nothing held from one pass can reach the next.
        ProjectParts parts;
        parts.Add("Broken", {}, [](const core::OrderedJson&) { throw base::FormatError("bad value"); });
        parts.Add("Figures", {}, reader);
        parts.Read(content);
        // Only the last content has a "Figures" value. Its reader gets [2] although "Broken" threw
        // just before.
        EXPECT_EQ(read, content.starts_with("{\"Broken") ? std::vector<std::string>{"[2]"}
                                                         : std::vector<std::string>{});
        // Both keys have a part, and a part whose reader threw still counts as having claimed its
        // value. Neither part has a function to write with, so the result is an empty object.
        EXPECT_EQ(parts.Write(), "{}") << "nothing unclaimed is kept of it";
    }
    // The failure is not passed on to the caller; it shows only in the log, with the key and the
    // cause.
    EXPECT_TRUE(log->Contains("The project's \"Broken\" could not be read: bad value"));
}

}  // namespace
}  // namespace qzr::trees
