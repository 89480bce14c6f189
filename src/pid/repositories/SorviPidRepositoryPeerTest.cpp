/*
 * Generates P&ID and drawing mapping files with a Python script, then loads them through the C++
 * repositories, so the reader is tested against bytes that another implementation wrote. Each test
 * gets a fresh package folder and element storage from the fixture, builds a repository on them
 * and runs its load routine to the end before querying it. Expected ids and counts depend on the
 * order and content of the records the script writes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/jobs/Routine.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidRepository.h"

namespace qzr::pid {
namespace {

namespace fs = std::filesystem;
using model::elements::ElementIdentifier;
using model::elements::ElementSource;

const fs::path kFixtures = fs::path(QZR_SOURCE_DIR) / "testing" / "fixtures";

core::Guid G(const char* text) {
    return core::Guid::Parse(text);
}

class SorviPidRepositoryPeer : public ::testing::Test {
protected:
    // The order matters: protoc first puts the Python message module into the temporary folder,
    // which the writer script then receives as its first argument, with the package folder as its
    // second. A failed command ends the setup, and GoogleTest then skips the test body but still
    // runs TearDown.
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        _dir = fs::temp_directory_path() / ("qzr_pid_peer_" + std::to_string(::getpid()));
        fs::create_directories(_dir);
        const auto quote = [](const fs::path& p) { return "'" + p.string() + "'"; };
        ASSERT_EQ(std::system(("protoc --python_out=" + quote(_dir) + " -I " + quote(kFixtures) + " " +
                               quote(kFixtures / "qzr_drawings.proto"))
                                  .c_str()),
                  0);
        ASSERT_EQ(std::system(("/usr/bin/python3 " + quote(kFixtures / "write_drawing_mappings.py") + " " +
                               quote(_dir) + " " + quote(_dir / "package"))
                                  .c_str()),
                  0);
        _paths = std::make_shared<model::ModelFilePathProvider>((_dir / "package").string() + "/");
        // The tests address these two objects as 3D elements 0 and 1.
        _master = testsupport::MakeMaster(
            {G("00000000-0000-0000-0000-00000000000a"), G("00000000-0000-0000-0000-00000000000b")});
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path _dir;
    std::shared_ptr<model::ModelFilePathProvider> _paths;
    std::shared_ptr<model::elements::MasterElementStorage> _master;
};

TEST_F(SorviPidRepositoryPeer, DrawingMappingWrittenByPythonReadsBack) {
    DrawingRepository repository(std::make_shared<testsupport::FolderDownloaderFactory>(), _paths, _master);
    core::RunToCompletion(repository.LoadDrawingMapping());
    ASSERT_TRUE(repository.IsReady());
    ASSERT_EQ(repository.GetDrawings().size(), 2U);
    EXPECT_EQ(repository.GetDrawings()[1]->DisplayName, "P-100(2).sha");
    EXPECT_TRUE(repository.GetDrawings()[1]->HideInTree);
    const ElementIdentifier a(0, ElementSource::ThreeD);
    // Mapped twice to the first sheet: listed once.
    EXPECT_EQ(repository.GetDrawingsForUid(a).size(), 2U);
    // An index outside the list is skipped.
    EXPECT_TRUE(repository.GetDrawingsForUid(ElementIdentifier(1, ElementSource::ThreeD)).empty());
    EXPECT_EQ(repository.GetObjectIds(*repository.GetDrawings()[0]), (std::vector<ElementIdentifier>{a}));
    // Both sheets answer to the bare lower-case name, including the one displayed as
    // "P-100(2).sha".
    EXPECT_EQ(repository.GetSheetsForDrawing("p-100").size(), 2U);
    EXPECT_EQ(repository.GetAllObjectsWithDrawings().size(), 2U);
}

TEST_F(SorviPidRepositoryPeer, PidMappingWrittenByPythonGivesElementsLinksAndStates) {
    SorviPidRepository repository(std::make_shared<testsupport::FolderDownloaderFactory>(), _paths, _master);
    // Nothing is listed until a mapping has been applied, which is what sets the enabled flag.
    EXPECT_TRUE(repository.GetAllLinked3DIds().empty());
    core::RunToCompletion(repository.LoadDrawingMapping());
    ASSERT_TRUE(repository.IsSorviPidEnabled());
    ASSERT_EQ(repository.GetAllDrawings().size(), 2U);
    auto* storage = _master->GetSorviPidElementStorage();
    // The valve on both sheets is two elements; the line's sheet 9 does not exist and is dropped.
    int count = 0;
    for (const auto& id : storage->Ids()) {
        (void)id;
        ++count;
    }
    // The valve's records take numbers 0 and 1, one for each sheet, and the line's remaining
    // record takes 2.
    EXPECT_EQ(count, 3);
    const ElementIdentifier valveOnFirst(0, ElementSource::SorviPid);
    // The lookup goes through the element's GUID, so element 0 also brings in the sheet of element
    // 1.
    EXPECT_EQ(repository.GetRelatedDrawings(valveOnFirst).size(), 2U);

    const ElementIdentifier a(0, ElementSource::ThreeD);
    const ElementIdentifier b(1, ElementSource::ThreeD);
    EXPECT_EQ(repository.GetPidElementsLinkedTo(a).size(), 3U);
    EXPECT_EQ(repository.GetPidElementsLinkedTo(a, repository.GetAllDrawings()[0]).size(), 1U);
    // Object b is listed although it has no P&ID element: its row is recorded before its links are
    // resolved.
    EXPECT_EQ(repository.GetAllLinked3DIds(), (std::vector<ElementIdentifier>{a, b}));
    EXPECT_TRUE(repository.GetDrawingsForUid(b).empty());
    EXPECT_EQ(repository.GetDrawingsForUid(a).size(), 2U);
    EXPECT_EQ(repository.GetLinked3DUids(valveOnFirst), (std::vector<ElementIdentifier>{a}));

    EXPECT_EQ(repository.GetDrawing("unit/area\\pid-1"), repository.GetAllDrawings()[0]);
    EXPECT_EQ(repository.GetDrawingByDisplayPath("Unit/Area/PID 1"), repository.GetAllDrawings()[0]);
    EXPECT_EQ(repository.GetDrawingByName("pid 2"), repository.GetAllDrawings()[1]);
    EXPECT_EQ(repository.GetDrawing(DrawingSerializationModel{"Unit/Area", "PID 1"}),
              repository.GetAllDrawings()[0]);
    // A saved reference is compared exactly, so the lower-case folder finds nothing, unlike the
    // lookups by path and name above.
    EXPECT_EQ(repository.GetDrawing(DrawingSerializationModel{"unit/area", "PID 1"}), nullptr);
    EXPECT_EQ(repository.States().size(), 2U);

    // A selection spanning both sheets reaches both states.
    repository.SetSelection(
        std::vector<ElementIdentifier>{valveOnFirst, ElementIdentifier(1, ElementSource::SorviPid)});
    for (auto& [sheet, states] : repository.States()) {
        // Elements 0 and 1 are grouped by sheet first, so each state receives just its own one.
        EXPECT_EQ(states.at(0)->CurrentSelection()->size(), 1U);
    }
    std::vector<ElementIdentifier> inSecond;
    for (const auto& id : repository.GetElementsIn({repository.GetAllDrawings()[1]})) {
        inSecond.push_back(id);
    }
    // These are elements 1 and 2, the valve's second record and the line.
    EXPECT_EQ(inSecond.size(), 2U);
    // With no sheets given, the coroutine returns before its first yield, so begin already equals
    // end.
    EXPECT_TRUE(repository.GetElementsIn({}).begin() == repository.GetElementsIn({}).end());
}

TEST_F(SorviPidRepositoryPeer, MissingAndBrokenFilesLeaveAnEmptyReadyRepository) {
    fs::remove(_dir / "package" / "Data" / "sorviPidMapping.bytes");
    SorviPidRepository missing(std::make_shared<testsupport::FolderDownloaderFactory>(), _paths, _master);
    core::RunToCompletion(missing.LoadDrawingMapping());
    EXPECT_TRUE(missing.IsReady());
    EXPECT_FALSE(missing.IsSorviPidEnabled());

    {
        // Opening the stream truncates the generated file, and the enclosing block closes it, so
        // the bytes are flushed before the load reads them.
        std::ofstream broken(_dir / "package" / "Data" / "drawingMapping.bytes", std::ios::binary);
        broken << "\x01\x40\x05garbage";
    }
    DrawingRepository drawings(std::make_shared<testsupport::FolderDownloaderFactory>(), _paths, _master);
    // Here the error leaves the load routine, yet the repository must still end up ready and
    // empty.
    EXPECT_ANY_THROW(core::RunToCompletion(drawings.LoadDrawingMapping()));
    EXPECT_TRUE(drawings.IsReady());
    EXPECT_TRUE(drawings.GetDrawings().empty());
}

}  // namespace
}  // namespace qzr::pid
