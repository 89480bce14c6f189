// Project files checked against Python's zipfile module: what we write it reads as nested containers, and
// a project it writes we read into the tree; a package on a web server (nginx) sends its project file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/services/InstanceLocator.h"
#include "platform/PlatformInstaller.h"
#include "platform/download/FileDownloader.h"
#include "testing/base/RunCommand.h"
#include "testing/core/NginxServer.h"
#include "testing/platform/RequestTestEnvironment.h"
#include "trees/FolderObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::trees {
namespace {

using qzr::testing::RunCommand;

// Each test gets its own scratch directory and the same registry of base kinds, and checks the
// project format from both sides. In one test SaveLoadManager writes a file that a Python script
// opens, in another a script writes a file that Load reads, and in the last the bytes travel
// through a local nginx server and LoadDownloaded. The trees are locals of the test bodies, so
// they are gone before the fixture's registry is destroyed.
class SaveLoadManagerPeerTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    ObjectTypeRegistry kinds;
    void SetUp() override {
        RegisterBaseObjectTypes(kinds);
        // The process id keeps test processes running at the same time out of each other's
        // directory; tests within one process reuse the name, which works because TearDown removes
        // the directory after each.
        dir = std::filesystem::temp_directory_path() / ("qzr_trees_peer_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs `script` with `argument` as its sys.argv[1] and returns the output; `status` receives
    // the outcome. Both paths are put between single quotes for the shell, so spaces are fine but
    // `argument` must not contain a single quote.
    std::string RunPython(const std::string& script, const std::string& argument, int& status) {
        const auto scriptPath = dir / "script.py";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before Python opens it.
        std::ofstream(scriptPath) << script;
        return RunCommand("/usr/bin/python3 '" + scriptPath.string() + "' '" + argument + "'", status);
    }

    std::filesystem::path dir;
};

// Goes down two levels: each nested container is itself a complete zip stored as one entry, so the
// script reopens the bytes of "containers/Area 1" and then those of "containers/Pumps" inside it.
TEST_F(SaveLoadManagerPeerTest, ZipfileReadsOurProjectAsNestedContainers) {
    TreeManager manager("Plant", kinds);
    auto folder = manager.AddNewObject(manager.DocumentRoot(), ObjectTypes::Folder, std::string("Area 1"));
    manager.AddNewObject(folder, ObjectTypes::Folder, std::string("Pumps"));
    auto file = Make<FileObject>("pdf", std::vector<std::uint8_t>{'%', 'P', 'D', 'F'}, "report.pdf");
    // Setting the parent is what puts the file into the tree; it is then expected as
    // "files/report.pdf" in the container of "Area 1", not as a container of its own.
    file->SetParent(folder);
    SaveLoadManager projects(manager);
    const auto path = (dir / "project.qzrf").string();
    ASSERT_TRUE(projects.Save(path, manager.DocumentRoot()));

    int status = 0;
    const auto output = RunPython(
        "import sys, zipfile, io, json\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "info = json.loads(z.read('info.json'))\n"
        "assert info['FeatureType'] == 21 and info['Name'] == 'Plant', info\n"
        "assert info['MajorVersion'] == 1 and info['MinorVersion'] == 0, info\n"
        "assert z.read('content.json') == b'{}'\n"
        "a = zipfile.ZipFile(io.BytesIO(z.read('containers/Area 1')))\n"
        "assert json.loads(a.read('info.json'))['FeatureType'] == 14\n"
        "assert a.read('files/report.pdf') == b'%PDF'\n"
        "p = zipfile.ZipFile(io.BytesIO(a.read('containers/Pumps')))\n"
        "assert json.loads(p.read('info.json'))['Name'] == 'Pumps'\n"
        "print(sorted(i.filename for i in a.infolist()))\n",
        path, status);
    // A failed assert in the script ends Python with a nonzero status, so this one check covers
    // all of them.
    EXPECT_EQ(status, 0) << output;
    // The whole sorted list is compared, so an additional entry in the folder's container fails
    // the test as well as a missing one.
    EXPECT_NE(output.find("['containers/Pumps', 'content.json', 'files/report.pdf', 'info.json']"),
              std::string::npos)
        << output;
}

TEST_F(SaveLoadManagerPeerTest, AProjectWrittenByZipfileIsReadIntoTheTree) {
    const auto path = (dir / "other.qzrf").string();
    int status = 0;
    const auto output = RunPython(
        "import sys, zipfile, io, json\n"
        "def container(name, kind, files=(), nested=()):\n"
        "    b = io.BytesIO()\n"
        "    with zipfile.ZipFile(b, 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "        z.writestr('info.json', json.dumps({'Name': name, 'FeatureType': kind,\n"
        "                   'MajorVersion': 1, 'MinorVersion': 0}))\n"
        "        z.writestr('content.json', '{}')\n"
        "        for n, data in files: z.writestr('files/' + n, data)\n"
        "        for n, data in nested: z.writestr('containers/' + n, data)\n"
        "    return b.getvalue()\n"
        "docs = container('Docs', 14, files=[('notes.txt', b'hi')])\n"
        "open(sys.argv[1], 'wb').write(container('p', 21, files=[('a.png', b'png')], nested=[('Docs', "
        "docs)]))\n",
        path, status);
    ASSERT_EQ(status, 0) << output;

    TreeManager manager("Plant", kinds);
    SaveLoadManager projects(manager);
    ASSERT_TRUE(projects.Load(path, manager.DocumentRoot()));
    const auto& children = manager.DocumentRoot()->Children();
    // One file and one nested folder give 2: the outer container "p" adds no node of its own, its
    // entries land directly under the existing root. The assertion also guards the indexing below.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->Name(), "a.png");
    EXPECT_EQ(std::dynamic_pointer_cast<FileObject>(children[0])->Extension, "png");
    EXPECT_EQ(children[1]->Name(), "Docs");
    ASSERT_EQ(children[1]->Children().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<FileObject>(children[1]->Children()[0])->FileContent,
              (std::vector<std::uint8_t>{'h', 'i'}));
}

TEST_F(SaveLoadManagerPeerTest, APackageOnAWebServerSendsItsProjectFileIntoTheTree) {
    // The check sits in this test rather than in SetUp, so the two zipfile tests still run on a
    // machine without nginx.
    if (!testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    testing::NginxServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    // A separate tree produces the file, so whatever is later found in `manager` can only have
    // come through the download.
    TreeManager written("Plant", kinds);
    auto area = written.AddNewObject(written.DocumentRoot(), ObjectTypes::Folder, std::string("Area 7"));
    written.AddNewObject(area, ObjectTypes::Folder, std::string("Pumps"));
    SaveLoadManager writer(written);
    const auto bytes = writer.SaveToBytes(written.DocumentRoot());
    server.WriteFile("Data/default.qzrf", std::string(bytes.begin(), bytes.end()));

    testing::RequestTestEnvironment env;
    TreeManager manager("Plant", kinds);
    // Errors shown to the user end up in the environment's message boxes, where the test can count
    // them.
    SaveLoadManager projects(manager,
                             [&env]() -> platform::IMessageBoxService* { return &env.MessageBoxes; });
    auto factory = std::make_shared<platform::FileDownloaderFactory>(platform::RegisteredRequestHandlers(),
                                                                     nullptr, nullptr);
    const auto downloaders = [&factory]() -> platform::IFileDownloaderFactory* { return factory.get(); };
    const auto files = [&projects] { return &projects; };

    // Empty means the callback has not run yet, which a plain bool could not tell apart from a
    // reported failure. It is reset before each further download so that RunUntil waits for the
    // new outcome.
    std::optional<bool> loaded;
    core::ExecutionController::StartStepRoutine(SaveLoadManager::LoadDownloaded(
        downloaders, files, platform::RequestPath(server.BaseUrl() + "/Data/default.qzrf"),
        [&](bool ok) { loaded = ok; }));
    ASSERT_TRUE(env.RunUntil([&] { return loaded.has_value(); }));
    EXPECT_TRUE(*loaded);
    const auto folder = manager.FindInTree("Area 7", ObjectTypes::Folder);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Parent(), manager.DocumentRoot());
    EXPECT_NE(manager.FindInTree("Pumps", ObjectTypes::Folder), nullptr);

    // A package without default files: the outcome is told, the tree stays as it is, nobody is asked.
    loaded.reset();
    platform::RequestPath missing(server.BaseUrl() + "/Data/none.qzrf");
    missing.IsOptionalFile = true;
    core::ExecutionController::StartStepRoutine(
        SaveLoadManager::LoadDownloaded(downloaders, files, missing, [&](bool ok) { loaded = ok; }));
    ASSERT_TRUE(env.RunUntil([&] { return loaded.has_value(); }));
    EXPECT_FALSE(*loaded);
    // The one child is "Area 7" from the first download; "Pumps" lies below it and is not counted.
    EXPECT_EQ(manager.DocumentRoot()->Children().size(), 1U);
    EXPECT_TRUE(env.MessageBoxes.Errors.empty());

    // The model was closed while the file came: it is told, and no tree is touched.
    loaded.reset();
    // The address is the one that loaded successfully above, so the failure expected here comes
    // from the null manager and not from the download.
    core::ExecutionController::StartStepRoutine(SaveLoadManager::LoadDownloaded(
        downloaders, [] { return static_cast<SaveLoadManager*>(nullptr); },
        platform::RequestPath(server.BaseUrl() + "/Data/default.qzrf"), [&](bool ok) { loaded = ok; }));
    ASSERT_TRUE(env.RunUntil([&] { return loaded.has_value(); }));
    EXPECT_FALSE(*loaded);
    EXPECT_EQ(manager.DocumentRoot()->Children().size(), 1U);
    core::InstanceLocator::ClearAll();
}

}  // namespace
}  // namespace qzr::trees
