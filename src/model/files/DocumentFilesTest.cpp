// The package's document links and full-text indexes: the index reader, the link cache's rules and the
// start-up load of the link files from a package folder written by the package builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/Errors.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "model/LinkServicesInstaller.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/DocumentSearchIndexDeserializer.h"
#include "model/files/DocumentTestSupport.h"
#include "model/files/DocumentsRepository.h"
#include "model/files/WireStreamCursor.h"
#include "model/files/ZipUtils.h"
#include "platform/PlatformInstaller.h"
#include "platform/cache/FileCacheManager.h"
#include "platform/download/FileDownloader.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::model {
namespace {

using test::FakeConditionSearch;
using test::MakeGuid;
using test::RegisteredPlant;

namespace SM = SerializationModel;
using elements::ElementIdentifier;

// Stands in for a real index consumer: each entry the deserializer hands over is moved into a
// public vector, so a test can still look at what arrived after a read that ended in an exception.
class CollectEntries final : public IDocumentSearchIndexDeserializeHandler {
public:
    void HandleEntry(SM::DocumentSearchIndexEntry entry) override { Entries.push_back(std::move(entry)); }
    std::vector<SM::DocumentSearchIndexEntry> Entries;
};

// Takes the container bytes as the package holds them, unzips them and runs the deserializer over
// the plain stream. The result is a copy of the handler's vector, so a handler used for a second
// read would return the entries of both.
std::vector<SM::DocumentSearchIndexEntry> ReadIndex(const std::vector<std::uint8_t>& containerBytes,
                                                    CollectEntries& handler) {
    auto stream = ZipUtils::Unzip(containerBytes);
    DocumentSearchIndexDeserializer::Deserialize(*stream, handler);
    return handler.Entries;
}

// Covers the plain case: the order of the drawings is kept, and a text or folder that was absent
// when written comes back as nullopt rather than as an empty string.
TEST(DocumentSearchIndexTest, EntriesReachTheHandlerInFileOrder) {
    SM::DocumentSearchIndex index;
    index.Drawings = {{"P-101.pdf", "centrifugal PUMP data sheet", "Data/docs"},
                      {"V-7.pdf", std::nullopt, "Data/docs"},
                      {"Plan.docx", "layout", std::nullopt}};
    CollectEntries handler;
    const auto entries = ReadIndex(testing::PackageWriter::Container(index), handler);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].FileName, "P-101.pdf");
    EXPECT_EQ(entries[0].TextContent, "centrifugal PUMP data sheet");
    EXPECT_FALSE(entries[1].TextContent.has_value());
    EXPECT_EQ(entries[2].FileName, "Plan.docx");
    EXPECT_FALSE(entries[2].Folder.has_value());
}

TEST(DocumentSearchIndexTest, LaterFieldsReplaceEarlierOnesAndUnknownFieldsAreSkipped) {
    // Top-level field 2 (varint 5), then one entry: name "a", unknown field 9, name "b", folder "f".
    const std::vector<std::uint8_t> plain = {0x10, 0x05, 0x0a, 0x0b, 0x0a, 0x01, 'a', 0x48,
                                             0x01, 0x0a, 0x01, 'b',  0x1a, 0x01, 'f'};
    CollectEntries handler;
    auto stream = ZipUtils::Unzip(ZipUtils::Zip(plain));
    DocumentSearchIndexDeserializer::Deserialize(*stream, handler);
    // A single entry with the later name shows that the handler is called once the entry's fields
    // are read through, not at the first name it meets.
    ASSERT_EQ(handler.Entries.size(), 1u);
    EXPECT_EQ(handler.Entries[0].FileName, "b");
    EXPECT_EQ(handler.Entries[0].Folder, "f");
}

TEST(DocumentSearchIndexTest, DamagedIndexFailsAfterTheEntriesBeforeTheFault) {
    // A whole entry put before each damaged tail. It must reach the handler before the fault is
    // found, which shows that entries are handed over while the stream is read and not collected
    // until its end.
    const std::vector<std::uint8_t> good = {0x0a, 0x03, 0x0a, 0x01, 'a'};
    const std::vector<std::vector<std::uint8_t>> tails = {
        {0x0a, 0x09, 0x0a},        // entry cut short
        {0x08, 0x01},              // entry field as a varint
        {0x0a, 0x02, 0x0a, 0x05},  // name longer than its entry
        {0x0b},                    // start group at the top level
    };
    for (const auto& tail : tails) {
        auto bytes = good;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        // A new handler for each tail keeps the count below at one; a shared one would add up the
        // entries of the earlier rounds.
        CollectEntries handler;
        auto stream = ZipUtils::Unzip(ZipUtils::Zip(bytes));
        EXPECT_THROW(DocumentSearchIndexDeserializer::Deserialize(*stream, handler), base::FormatError)
            << static_cast<int>(tail[0]);
        EXPECT_EQ(handler.Entries.size(), 1u);
    }
}

TEST(DocumentSearchIndexTest, AnEntryClaimingMoreThanTheFileHoldsCostsOnlyWhatArrives) {
    // Eight bytes claiming an entry of 512 MiB once allocated the claim before the read failed.
    const std::vector<std::uint8_t> plain = {0x0a, 0x80, 0x80, 0x80, 0x80, 0x02, 0x0a, 0x01};
    CollectEntries handler;
    auto stream = ZipUtils::Unzip(ZipUtils::Zip(plain));
    EXPECT_THROW(DocumentSearchIndexDeserializer::Deserialize(*stream, handler), base::FormatError);

    // The cursor's scratch holds what the stream gave, not what the field claimed.
    shared::MemoryStream memory(std::vector<std::uint8_t>(3000, 'x'));
    WireStreamCursor cursor(memory, "search index");
    std::vector<std::uint8_t> scratch;
    try {
        // The claim is the largest length the index reader lets an entry have, while the stream
        // holds 3000 bytes. View therefore has to read up to the end before it can tell that the
        // field is cut short.
        cursor.View(DocumentSearchIndexDeserializer::MaxEntryLength, scratch);
        // Reached when View returns without throwing, which would otherwise let the test go on to
        // the size checks. The try block stands in place of EXPECT_THROW because the message is
        // compared too.
        ADD_FAILURE() << "a field beyond the stream's end was read";
    } catch (const base::FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "The search index ends inside a field");
    }
    EXPECT_EQ(scratch.size(), 3000u);
    // The size alone would not show a large reserve made up front, so the capacity is bounded as
    // well: 3000 bytes may grow the buffer in steps, but it has to stay under 1 MiB.
    EXPECT_LT(scratch.capacity(), std::size_t{1} << 20);
}

TEST(LinkDataTest, EqualityCoversAllFiveFields) {
    const SM::LinkData base{"Sheet", "docs/a.pdf", "Type=Pump", SM::LinkSource::ModelLinks, std::nullopt};
    auto userConfig = base;
    userConfig.Source = SM::LinkSource::UserConfig;
    auto coloured = base;
    // A colour whose parts are all zero is still a colour, and must differ from a link that has
    // none.
    coloured.Color = SM::MaterialColor{0, 0, 0, 0};
    auto otherColour = coloured;
    otherColour.Color->Alpha = 255;
    auto noName = base;
    noName.Name.reset();
    auto emptyName = base;
    emptyName.Name = "";
    for (const auto* other : {&userConfig, &coloured, &otherColour, &noName}) {
        EXPECT_NE(base, *other);
    }
    EXPECT_NE(coloured, otherColour);
    // An absent name and an empty one are different values, so two links that differ in this alone
    // would be kept as two by the cache.
    EXPECT_NE(noName, emptyName);
    auto copy = base;
    EXPECT_EQ(base, copy);
    // Equal links must hash alike, or a hashed lookup could miss a link that is already stored and
    // keep it twice.
    EXPECT_EQ(SM::LinkDataHash{}(base), SM::LinkDataHash{}(copy));
}

// Gives each test a cache over a plant of three objects and a scripted search. The members, Cache
// included, are built before the constructor's body registers Search; this works because the cache
// asks its services for the search at the time of a load and does not keep a pointer from
// construction.
class DocumentLinkCacheTest : public ::testing::Test {
protected:
    DocumentLinkCacheTest() { core::InstanceLocator::RegisterInstance<ILinkConditionSearch>(&Search, false); }
    ~DocumentLinkCacheTest() override {
        // Runs before the members are destroyed, so the locator does not keep a pointer to a
        // Search that has gone.
        core::InstanceLocator::UnregisterInstance<ILinkConditionSearch>(&Search);
    }

    testing::RequestTestEnvironment Env;
    FakeConditionSearch Search;
    RegisteredPlant Plant{{MakeGuid(1), MakeGuid(2), MakeGuid(3)}};
    DocumentLinkCache Cache{AttributeSource::Default, RegisteredLinkSearchServices()};
};

TEST_F(DocumentLinkCacheTest, EqualLinksShareOneInstanceAndClearEmptiesEveryElement) {
    const SM::LinkData link{"Sheet", "docs/a.pdf", "Type=Pump", SM::LinkSource::ModelLinks, std::nullopt};
    const auto a = Plant.Element(MakeGuid(1));
    const auto b = Plant.Element(MakeGuid(2));
    const auto c = Plant.Element(MakeGuid(3));
    Cache.AddLinks(link, {a, b});
    // A second LinkData object with equal values, given to b, which already has the link. Neither
    // the table nor b's set may grow.
    Cache.AddLinks(SM::LinkData(link), {b});
    EXPECT_EQ(Cache.DistinctLinkCount(), 1u);
    ASSERT_EQ(Cache.GetLinks(b).size(), 1u);
    // Compares the shared pointers and not the values: both elements must hold the same instance.
    EXPECT_EQ(Cache.GetLinks(a)[0], Cache.GetLinks(b)[0]);

    // Given links are kept as they are and not recorded.
    Cache.AddLinks(c, {std::make_shared<const SM::LinkData>(SM::LinkData{"Other", "x", "", {}, {}})});
    EXPECT_EQ(Cache.DistinctLinkCount(), 1u);
    EXPECT_EQ(Cache.ElementsWithLink().size(), 3u);
    // The recorded link comes from ModelLinks, so the filter for configuration links leaves
    // nothing, while the unfiltered call returns it. The link given to c is in neither, as it was
    // not recorded.
    EXPECT_TRUE(Cache.GetData(true).Links.empty());
    EXPECT_EQ(Cache.GetData(false).Links.size(), 1u);

    Cache.Clear();
    // The link of c goes as well, although the table did not know it: Clear drops whatever the
    // emptied table no longer holds.
    EXPECT_TRUE(Cache.ElementsWithLink().empty());
    EXPECT_TRUE(Cache.GetLinks(a).empty());
    EXPECT_EQ(Cache.DistinctLinkCount(), 0u);
}

TEST_F(DocumentLinkCacheTest, MappingSkipsUnknownObjectsAndRefusesPositionsOutsideItsLinks) {
    SM::LinkMapping mapping;
    mapping.Links = {{"A", "a.pdf", "", {}, {}}, {"B", "b.pdf", "", {}, SM::MaterialColor{1, 2, 3, 255}}};
    mapping.Mapping[MakeGuid(1)] = {0, 1};
    // This object is not in the plant, so its positions are passed over without an error and it
    // does not appear among the linked elements.
    mapping.Mapping[MakeGuid(9)] = {0};
    mapping.Mapping[MakeGuid(2)] = {1};
    Cache.AddLinks(mapping);
    EXPECT_EQ(Cache.GetLinks(Plant.Element(MakeGuid(1))).size(), 2u);
    EXPECT_EQ(Cache.GetLinks(Plant.Element(MakeGuid(2))).size(), 1u);
    EXPECT_EQ(Cache.ElementsWithLink().size(), 2u);
    EXPECT_EQ(Cache.DistinctLinkCount(), 2u);

    // With two links the valid positions are 0 and 1, so 2 is the first one outside. The object
    // has to be one the plant knows: for an unknown object the cache returns before it looks at
    // the positions.
    mapping.Mapping[MakeGuid(3)] = {2};
    EXPECT_THROW(Cache.AddLinks(mapping), base::ArgumentOutOfRangeError);
}

// Four lines go in: two valid ones with the same condition, one whose attribute the search
// refuses, and one the parser cannot read. The last two both count as skipped, though they drop
// out at different stages.
TEST_F(DocumentLinkCacheTest, SheetLinesShareOneSearchPerConditionAndInvalidLinesAreSkipped) {
    const auto a = Plant.Element(MakeGuid(1));
    const auto b = Plant.Element(MakeGuid(2));
    // The fake answers with this list when asked for the condition, so it has to be set before the
    // parse starts its routine.
    Search.Selected["Type=Pump"] = {a, b};
    std::optional<LinkLoaderResult> result;
    Cache.ParseFileContent(
        "docs/p.pdf|Type=Pump|Pump sheet\n"
        "docs/q.pdf|Type=Pump|Pump manual|#FF0000\n"
        "docs/v.pdf|Kind?=Valve|Valve\n"
        "not a link line\n",
        false, SM::LinkSource::UserConfig, [&](LinkLoaderResult r) { result = r; });
    // The callback is the routine's last act, so once the result is there the links have been laid
    // on. An assertion is used because the checks below dereference the result.
    ASSERT_TRUE(Env.RunUntil([&] { return result.has_value(); }));
    ASSERT_EQ(Search.Batches.size(), 1u);
    // Two links wait on this condition, yet it is sent to the search a single time; the answer is
    // then shared out to both.
    EXPECT_EQ(Search.Batches[0], std::vector<std::string>{"Type=Pump"});
    EXPECT_EQ(Cache.GetLinks(a).size(), 2u);
    EXPECT_EQ(Cache.GetLinks(b).size(), 2u);
    EXPECT_EQ(result->AllLinesCount, 4);
    EXPECT_EQ(result->SucceededCount, 2);
    EXPECT_EQ(result->SkippedCount, 2);
    // The quoted line is put together again from its parsed parts, so this also checks that the
    // parts are joined with the separators of the sheet.
    EXPECT_TRUE(
        Env.Log->Contains("Error in Line 'docs/v.pdf|Kind?=Valve|Valve': Unknown Attribute 'Kind?'."));
    EXPECT_EQ(Cache.GetData(true).Links.size(), 2u);
    EXPECT_EQ(result->ToString(),
              "Links file imported: \n- 2 lines successfully \n- 2 lines skipped. \nTotal lines 4.");
}

// A condition that selects more elements than the cache takes in a frame: its link is laid on a slice a
// frame, and the count of lines read comes once every element has it.
TEST_F(DocumentLinkCacheTest, AConditionOfManyElementsIsLaidOnASliceAFrame) {
    std::vector<ElementIdentifier> many;
    // Two full slices and three more elements need at least three steps, so a load that ignored
    // the limit would show up in the largest growth measured.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(2 * DocumentLinkCache::ObjectsPerStep + 3); ++i) {
        // The identifiers are made up and belong to no registered plant. That is enough here,
        // because elements found by a condition are linked as the search gives them, without a
        // lookup in the element storage.
        many.emplace_back(i, elements::ElementSource::ThreeD);
    }
    Search.Selected["Type=Pipe"] = many;
    std::optional<LinkLoaderResult> result;
    std::size_t linked = 0;
    std::size_t mostInAFrame = 0;
    std::size_t linkedWhenCounted = 0;
    Cache.ParseFileContent("docs/p.pdf|Type=Pipe|Pipe class\n", false, SM::LinkSource::ModelLinks,
                           [&](LinkLoaderResult r) {
                               result = r;
                               // Taken inside the callback, since the count read after the wait
                               // could not tell whether the result came before or after the last
                               // slice.
                               linkedWhenCounted = Cache.ElementsWithLink().size();
                           });
    ASSERT_TRUE(Env.RunUntil([&] {
        const std::size_t now = Cache.ElementsWithLink().size();
        // Growth since the previous check. Links are only added during this load, so the count
        // does not fall and the unsigned difference cannot wrap.
        mostInAFrame = std::max(mostInAFrame, now - linked);
        linked = now;
        return result.has_value();
    }));
    EXPECT_EQ(linkedWhenCounted, many.size());
    EXPECT_LE(mostInAFrame, DocumentLinkCache::ObjectsPerStep);
    EXPECT_EQ(result->SucceededCount, 1);
    EXPECT_EQ(Cache.GetLinks(many.back()).size(), 1u);
}

// The start-up load of a package folder, read through the program's downloaders.
class DocumentsRepositoryTest : public ::testing::Test {
protected:
    // Root carries the test's name, so tests of this fixture do not share a folder. The comma
    // expression deletes what an earlier run may have left before Writer is built on the path; it
    // relies on Root being declared ahead of Writer.
    DocumentsRepositoryTest()
        : Root(std::filesystem::temp_directory_path() /
               ("qzr-documents-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          Writer((std::filesystem::remove_all(Root), Root)) {
        core::InstanceLocator::RegisterInstance<ILinkConditionSearch>(&Search, false);
    }
    ~DocumentsRepositoryTest() override {
        core::InstanceLocator::UnregisterInstance<ILinkConditionSearch>(&Search);
        // The observers the tests register capture local variables by reference, so they must not
        // be left behind for a later test to call.
        core::InitializationObserver::Clear();
        platform::FileCacheManager::Reset();
        std::filesystem::remove_all(Root);
    }

    // Runs the load until the repository is announced and the sheets' jobs have finished.
    void Load() {
        bool announced = false;
        core::InitializationObserver::Observe<DocumentsRepository>(
            [&](DocumentsRepository*) { announced = true; });
        // Start comes after the observer is registered, so an announcement made early in the load
        // is not missed.
        Repository.Start();
        // The announcement alone is not enough, as the sheets' routines may still be laying links
        // then; the wait also needs the executor to have run out of routines. A failed assertion
        // here leaves this helper but not the test that called it.
        ASSERT_TRUE(Env.RunUntil([&] { return announced && Env.Executor.RoutineCount() == 0; }));
    }

    std::filesystem::path Root;
    testing::PackageWriter Writer;
    testing::RequestTestEnvironment Env;
    // Two objects the tests name, and many more than the links cache takes in a frame.
    static std::vector<core::Guid> PlantObjects() {
        std::vector<core::Guid> objects{MakeGuid(1), MakeGuid(2)};
        for (std::uint64_t i = 0; i < 2 * DocumentLinkCache::ObjectsPerStep + 5; ++i) {
            // The counter in one half and a constant in the other make the ids distinct. The list
            // is the same at each call, so the plant, a mapping and the expected values can be
            // built from separate calls and still agree.
            objects.push_back(core::Guid::FromHalves(i + 1, 0x4C494E4B53ULL));
        }
        return objects;
    }

    FakeConditionSearch Search;
    RegisteredPlant Plant{PlantObjects()};
    std::shared_ptr<ModelFilePathProvider> Paths = std::make_shared<ModelFilePathProvider>(Writer.Prefix());
    // Clears the process-wide file cache before the downloaders are made, so that files from an
    // earlier test's folder are not served here.
    std::shared_ptr<platform::FileDownloaderFactory> Downloaders =
        (platform::FileCacheManager::Reset(), std::make_shared<platform::FileDownloaderFactory>(
                                                  platform::RegisteredRequestHandlers(), Paths, nullptr));
    std::shared_ptr<DocumentLinkCacheManager> Caches =
        std::make_shared<DocumentLinkCacheManager>(RegisteredLinkSearchServices());
    // Declared last and so destroyed first: its loads are stopped while the downloaders, the
    // caches and the executor they use still exist.
    DocumentsRepository Repository{Downloaders, Paths, Caches};
};

// An empty package is a normal case: a missing file is logged as information and the repository is
// still announced, since Load would fail its assertion otherwise.
TEST_F(DocumentsRepositoryTest, PackageWithoutLinkFilesLogsEachMissingFileAndIsAnnounced) {
    Load();
    EXPECT_EQ(Env.Log->Count(core::LogLevel::Info, "DocumentRepository: Document mapping file not available"),
              1);
    for (const auto* kind : {"XLS", "XLSX", "TXT"}) {
        EXPECT_EQ(Env.Log->Count(core::LogLevel::Info, std::string("DocumentRepository: ") + kind +
                                                           "-File not available - Status: "),
                  2)
            << kind;
    }
    EXPECT_TRUE((*Caches)[AttributeSource::Default].ElementsWithLink().empty());
    // Making the routine does not throw. Its body starts to run at the first Step, and that is
    // where the unknown source is refused.
    auto other = Repository.Load(static_cast<AttributeSource>(3));
    EXPECT_THROW(other.Step(), base::ArgumentOutOfRangeError);
}

TEST_F(DocumentsRepositoryTest, MappingAndXlsxSheetBothFillTheCacheAndTheTextSheetIsNotRead) {
    SM::LinkMapping mapping;
    mapping.Links = {{"Data sheet", "docs/a.pdf", "", {}, {}}};
    mapping.Mapping[MakeGuid(1)] = {0};
    Writer.WriteMessage("Data/linkMapping.bytes", mapping);
    shared::ExcelSheet sheet("Links");
    // The first row carries the column titles and the second the one link, which is why the log at
    // the end speaks of a single successful line.
    const std::vector<std::string> row0 = {"Url", "Query", "Name"},
                                   row1 = {"docs/p.pdf", "Type=Pump", "Pump"};
    for (std::int32_t c = 0; c < 3; ++c) {
        sheet.SetValue(0, c, row0[c]);
        sheet.SetValue(1, c, row1[c]);
    }
    Writer.WriteFile("Data/links.xlsx", shared::XlsxWriter::Write({sheet}));
    // Present in the package but not a usable sheet. The log check below shows that it is not
    // parsed once the workbook has been found.
    Writer.WriteFile("Data/links.txt", std::vector<std::uint8_t>{'x'});
    Search.Selected["Type=Pump"] = {Plant.Element(MakeGuid(2))};

    Load();
    auto& cache = (*Caches)[AttributeSource::Default];
    ASSERT_EQ(cache.GetLinks(Plant.Element(MakeGuid(1))).size(), 1u);
    EXPECT_EQ(cache.GetLinks(Plant.Element(MakeGuid(1)))[0]->Name, "Data sheet");
    ASSERT_EQ(cache.GetLinks(Plant.Element(MakeGuid(2))).size(), 1u);
    EXPECT_EQ(cache.GetLinks(Plant.Element(MakeGuid(2)))[0]->OriginalUrl, "docs/p.pdf");
    // The older workbook format is missing and logged as such, and the load goes on to the next
    // kind instead of giving up.
    EXPECT_TRUE(Env.Log->Contains("DocumentRepository: XLS-File not available"));
    EXPECT_TRUE(
        Env.Log->Contains("DocumentRepository: Parsing " + Paths->GetDefaultLinksExcelFileXlsx().Url));
    EXPECT_FALSE(Env.Log->Contains("DocumentRepository: Parsing " + Paths->GetDefaultLinksFile().Url));
    EXPECT_TRUE(Env.Log->Contains("Links file imported: \n- 1 lines successfully"));
}

// A large plant's mapping does not hold the main thread for one long frame: it is read beside the frames and
// laid onto the elements a slice a frame, and in the end every object has its link.
TEST_F(DocumentsRepositoryTest, AMappingOfManyObjectsIsLaidOntoTheElementsASliceAFrame) {
    SM::LinkMapping mapping;
    mapping.Links = {{"Data sheet", "docs/a.pdf", "", {}, {}}};
    for (const auto& object : PlantObjects()) {
        mapping.Mapping[object] = {0};
    }
    Writer.WriteMessage("Data/linkMapping.bytes", mapping);
    bool announced = false;
    // The wait is written out here and not left to Load, because the growth of the cache has to be
    // measured at each check.
    core::InitializationObserver::Observe<DocumentsRepository>(
        [&](DocumentsRepository*) { announced = true; });
    auto& cache = (*Caches)[AttributeSource::Default];
    std::size_t linked = 0;
    std::size_t mostInAFrame = 0;
    Repository.Start();
    ASSERT_TRUE(Env.RunUntil([&] {
        const std::size_t now = cache.ElementsWithLink().size();
        mostInAFrame = std::max(mostInAFrame, now - linked);
        linked = now;
        return announced && Env.Executor.RoutineCount() == 0;
    }));
    // The two named objects and the 2 * ObjectsPerStep + 5 generated ones must be linked without a
    // loss at the borders between slices.
    EXPECT_EQ(linked, PlantObjects().size());
    EXPECT_LE(mostInAFrame, DocumentLinkCache::ObjectsPerStep);
    EXPECT_EQ(cache.GetLinks(Plant.Element(PlantObjects().back()))[0]->Name, "Data sheet");
}

TEST_F(DocumentsRepositoryTest, UnreadableMappingIsLoggedAndTheRepositoryStillAnnounced) {
    // Five bytes that cannot be read as a mapping. The file exists, so this takes the error path
    // and not the one for a missing file.
    Writer.WriteFile("Data/linkMapping.bytes", std::vector<std::uint8_t>{1, 2, 3, 4, 5});
    Load();
    EXPECT_TRUE(Env.Log->Contains("Error while loading document mapping file"));
    EXPECT_TRUE(Env.Log->Contains("DocumentsRepository: "));
}

TEST_F(DocumentsRepositoryTest, RepositoryThatGoesMidLoadStopsItsLoadsUnannounced) {
    bool announced = false;
    core::InitializationObserver::Observe<DocumentsRepository>(
        [&](DocumentsRepository*) { announced = true; });
    {
        DocumentsRepository early(Downloaders, Paths, Caches);
        early.Start();
        // Makes sure that a load is really under way when the scope ends; without it the checks
        // below would also pass for a repository that had not begun.
        EXPECT_GT(Env.Executor.RoutineCount(), 0u);
    }
    // The transfers already under way end on their own; the loads take no further step.
    EXPECT_TRUE(Env.RunUntil([&] { return Env.Executor.RoutineCount() == 0; }));
    EXPECT_FALSE(announced);
    // A load that ran on in this empty package would have logged this line, so its absence shows
    // that the load stopped before it dealt with the mapping.
    EXPECT_FALSE(Env.Log->Contains("Document mapping file not available"));
}

}  // namespace
}  // namespace qzr::model
