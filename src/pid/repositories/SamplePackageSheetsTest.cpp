// The sample plant's sheets and drawings, read back through the repositories and the sheet reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include <unistd.h>

#include "core/jobs/Routine.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ZipUtils.h"
#include "model/schema/DrawingMappingMessages.h"
#include "pid/repositories/DrawingController.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/vector/SvgReader.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::pid {
namespace {

namespace fs = std::filesystem;
using model::elements::ElementIdentifier;
using model::elements::ElementSource;

// Every identifier the sheet's elements carry, groups included.
void CollectUids(const Lintava::Element& element, std::set<std::string>& uids) {
    // The identifier is optional; an element without one adds nothing, but a group without one is
    // still searched for children below.
    if (element.Uid) {
        uids.insert(*element.Uid);
    }
    if (const auto* group = dynamic_cast<const Lintava::Group*>(&element)) {
        for (const auto& child : group->Children) {
            CollectUids(*child, uids);
        }
    }
}

// Follows the links from the mapping files to the sheets themselves: an element that the mapping
// names but the SVG does not draw fails here.
TEST(SamplePackageSheetsTest, RepositoriesListTheSheetsAndDrawingsAndEveryLinkedElementIsOnItsSheet) {
    // The process id keeps test runs that go on at the same time in separate folders. A failed
    // ASSERT returns from the test at once, so the folder then stays behind.
    const fs::path root = fs::temp_directory_path() / ("qzr_sample_sheets_" + std::to_string(::getpid()));
    const auto plant = testing::SamplePlant::Build();
    testing::SamplePackage::Write(plant, root);
    std::vector<core::Guid> objects;
    for (const auto& object : plant.Objects) {
        objects.push_back(object.Uid);
    }
    // The 3D storage has to know the plant's GUIDs before the mappings load, since the links are
    // expressed as its elements.
    const auto master = testsupport::MakeMaster(objects);
    const auto paths = std::make_shared<model::ModelFilePathProvider>(root.string() + "/");
    const auto downloads = std::make_shared<testsupport::FolderDownloaderFactory>();

    DrawingRepository drawings(downloads, paths, master);
    // Runs the load routine to its end on this thread; the folder downloader has its data at once,
    // so nothing is waited for.
    core::RunToCompletion(drawings.LoadDrawingMapping());
    ASSERT_EQ(drawings.GetDrawings().size(), 2U);
    const auto listed = drawings.GetDrawings();
    for (const auto& drawing : listed) {
        EXPECT_FALSE(drawings.GetObjectIds(*drawing).empty()) << *drawing->FileName;
        EXPECT_TRUE(fs::exists(root / "Data" / "drawings" / (*drawing->FileName + ".pdf")));
    }

    // Shares the registry with the test: the sheet elements that the load creates are read back
    // below from the registry's own P&ID storage.
    SorviPidRepository pids(downloads, paths, master);
    core::RunToCompletion(pids.LoadDrawingMapping());
    ASSERT_TRUE(pids.IsSorviPidEnabled());
    ASSERT_EQ(pids.GetAllDrawings().size(), 2U);
    EXPECT_FALSE(pids.GetAllLinked3DIds().empty());
    for (std::size_t i = 0; i < pids.GetAllDrawings().size(); ++i) {
        const auto sheet = pids.GetAllDrawings()[i];
        std::ifstream in(root / "Data" / "sorviPids" / (*sheet->FileName + ".svg"), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const Lintava::SvgReader reader(text, 96.0);
        // The identifiers are compared as text, the form in which the SVG carries them, hence
        // ToString on the storage's GUID below.
        std::set<std::string> uids;
        for (const auto& element : reader.Graphic->Children) {
            CollectUids(*element, uids);
        }
        int linked = 0;
        for (const ElementIdentifier& id : pids.GetElementsIn({sheet})) {
            const core::Guid uid = master->GetSorviPidElementStorage()->GetUid(id.Id());
            EXPECT_TRUE(uids.contains(uid.ToString())) << *sheet->FileName << " lacks " << uid.ToString();
            // The link has to work in the other direction too: an element listed for a sheet leads
            // to at least one 3D object.
            EXPECT_FALSE(pids.GetLinked3DUids(id).empty());
            ++linked;
        }
        // Guards the loop above, which would pass without checking anything if the sheet had no
        // elements; at least four are wanted.
        EXPECT_GT(linked, 3) << *sheet->FileName;
    }
    fs::remove_all(root);
}

// Compares the repository's links with the same file read by the general schema reader, in both
// directions and in order, then loads the file again, and last loads one in which an object
// appears twice.
TEST(SamplePackageSheetsTest, ObjectsLinkToTheElementsTheMappingFileListsAndAnObjectListedTwiceIsRefused) {
    using Mapping = model::SerializationModel::SorviPidDrawingObjectMapping;
    const fs::path root = fs::temp_directory_path() / ("qzr_sample_links_" + std::to_string(::getpid()));
    const auto plant = testing::SamplePlant::Build();
    testing::SamplePackage::Write(plant, root);
    std::vector<core::Guid> objects;
    for (const auto& object : plant.Objects) {
        objects.push_back(object.Uid);
    }
    const fs::path file = root / "Data" / "sorviPidMapping.bytes";
    std::vector<std::uint8_t> zipped;
    {
        std::ifstream in(file, std::ios::binary);
        zipped.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The file as the general schema reader sees it.
    const auto mapping = model::ZipUtils::Extract<Mapping>(zipped);
    // The checks below take the first object and its first element, so an empty mapping has to
    // stop the test here.
    ASSERT_GT(mapping.ThreeDElementToPidElement.size(), 3U);

    const auto master = testsupport::MakeMaster(objects);
    const auto paths = std::make_shared<model::ModelFilePathProvider>(root.string() + "/");
    const auto downloads = std::make_shared<testsupport::FolderDownloaderFactory>();
    SorviPidRepository pids(downloads, paths, master);
    core::RunToCompletion(pids.LoadDrawingMapping());
    ASSERT_TRUE(pids.IsSorviPidEnabled());
    std::vector<ElementIdentifier> inFileOrder;
    for (const auto& [object, elements] : mapping.ThreeDElementToPidElement) {
        ElementIdentifier id;
        // Turns the file's GUID into the element the repository uses; an object the 3D storage
        // lacks ends the test, because its links could not be compared.
        ASSERT_TRUE(master->GetThreeDElementStorage().TryGetElementStorageIdentifier(object, id));
        inFileOrder.push_back(id);
        // Sets, because here it matters which elements are linked, not their order; the order of
        // the objects is checked after the loop.
        std::set<core::Guid> linked;
        for (const ElementIdentifier& pid : pids.GetPidElementsLinkedTo(id)) {
            linked.insert(master->GetSorviPidElementStorage()->GetUid(pid.Id()));
            const auto back = pids.GetLinked3DUids(pid);
            // The reverse direction: each element linked to the object has to name that object
            // among its own.
            EXPECT_NE(std::find(back.begin(), back.end(), id), back.end()) << object.ToString();
        }
        EXPECT_EQ(linked, std::set<core::Guid>(elements.begin(), elements.end())) << object.ToString();
    }
    EXPECT_EQ(pids.GetAllLinked3DIds(), inFileOrder);

    // The file read a second time joins the links of the first: each object's elements follow its own,
    // and each element still names each object once.
    std::vector<std::vector<ElementIdentifier>> once;
    // Copies taken before the second load, to compare with what the repository holds after it.
    for (const ElementIdentifier& id : inFileOrder) {
        once.push_back(pids.GetPidElementsLinkedTo(id));
    }
    const ElementIdentifier firstElement = once.front().front();
    const std::vector<ElementIdentifier> objectsOfFirst = pids.GetLinked3DUids(firstElement);
    // Loads into the same repository, which adds to the links it has instead of replacing them.
    core::RunToCompletion(pids.LoadDrawingMapping());
    EXPECT_EQ(pids.GetAllLinked3DIds(), inFileOrder);
    for (std::size_t i = 0; i < inFileOrder.size(); ++i) {
        // An object linked to p and q has p, q, p, q after the second load.
        std::vector<ElementIdentifier> twice = once[i];
        twice.insert(twice.end(), once[i].begin(), once[i].end());
        EXPECT_EQ(pids.GetPidElementsLinkedTo(inFileOrder[i]), twice);
    }
    // The reverse lists do not grow: an object already named by the element is not added a second
    // time.
    EXPECT_EQ(pids.GetLinked3DUids(firstElement), objectsOfFirst);

    // A second entry for the first object, as a writer that appends entries would leave it.
    Mapping again;
    again.ThreeDElementToPidElement.insert(*mapping.ThreeDElementToPidElement.begin());
    std::vector<std::uint8_t> plain = model::ZipUtils::Serialize(mapping);
    const std::vector<std::uint8_t> extra = model::ZipUtils::Serialize(again);
    // Serialized messages laid end to end are read as one message, so the first object now has two
    // entries in the same mapping.
    plain.insert(plain.end(), extra.begin(), extra.end());
    EXPECT_ANY_THROW(model::ZipUtils::Extract<Mapping>(model::ZipUtils::Zip(plain)));
    {
        const std::vector<std::uint8_t> broken = model::ZipUtils::Zip(plain);
        // Replaces the package's own mapping file. The enclosing block closes the stream, which
        // puts the bytes on disk before the next repository reads them.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(broken.data()), static_cast<std::streamsize>(broken.size()));
    }
    // A new repository and a new registry, so that no link or element of the earlier loads can
    // hide the outcome.
    SorviPidRepository refused(downloads, paths, testsupport::MakeMaster(objects));
    core::RunToCompletion(refused.LoadDrawingMapping());
    // The bad file does not throw out of the load: the repository ends up ready, so nobody waits
    // for it, but disabled and without a single link.
    EXPECT_TRUE(refused.IsReady());
    EXPECT_FALSE(refused.IsSorviPidEnabled());
    EXPECT_TRUE(refused.GetAllLinked3DIds().empty());
    fs::remove_all(root);
}

// Compares two independent accounts of one drawing: the boxes its XML companion gives, and the
// places where the words stand on the PDF page.
TEST(SamplePackageSheetsTest, TheEquipmentDrawingsCompanionGivesEachPieceOfEquipmentItsClickableArea) {
    const fs::path root = fs::temp_directory_path() / ("qzr_sample_companion_" + std::to_string(::getpid()));
    const auto plant = testing::SamplePlant::Build();
    testing::SamplePackage::Write(plant, root);
    std::vector<core::Guid> objects;
    std::set<core::Guid> equipment;
    for (const auto& object : plant.Objects) {
        objects.push_back(object.Uid);
        for (const auto& attribute : object.Attributes) {
            // Equipment is recognised by its Type attribute, Vessel or Drum. A further type that
            // gets an area in the companion has to be added here, or the count of areas below no
            // longer matches.
            if (attribute.Key == "Type" && (attribute.Value == "Vessel" || attribute.Value == "Drum")) {
                equipment.insert(object.Uid);
            }
        }
    }
    ASSERT_FALSE(equipment.empty());
    std::map<core::Guid, std::string> tags;
    for (const auto& object : plant.Objects) {
        for (const auto& attribute : object.Attributes) {
            if (attribute.Key == "Tag" && equipment.contains(object.Uid)) {
                tags[object.Uid] = attribute.Value;
            }
        }
    }
    // Where poppler finds each word of the drawing's page, in points from the top left.
    std::map<std::string, std::array<float, 4>> words;
    {
        const fs::path pdf = root / "Data" / "drawings" / "GA-100.pdf";
        const fs::path boxes = root / "words.html";
        // Needs the pdftotext program on the path; the quotes keep a temporary folder with spaces
        // in its name in one piece.
        const std::string command = "pdftotext -bbox '" + pdf.string() + "' '" + boxes.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(boxes);
        const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Groups 1 to 4 are the left, top, right and bottom of the word's box, and group 5 is its
        // text.
        const std::regex word(
            R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator();
             ++it) {
            // Keyed by the text, so a word that occurs more than once on the page keeps the box of
            // its last occurrence.
            words[(*it)[5]] = {std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]),
                               std::stof((*it)[4])};
        }
    }
    const auto master = testsupport::MakeMaster(objects);
    const auto paths = std::make_shared<model::ModelFilePathProvider>(root.string() + "/");
    testsupport::FolderDownloaderFactory downloads;
    std::string xml;
    // The text arrives through the callback; an empty string afterwards means that the companion
    // was not found or held nothing.
    core::RunToCompletion(DrawingController::LoadXmlFile(paths->GetDrawingXmlFilePath("GA-100"), downloads,
                                                         [&](const std::string& text) { xml = text; }));
    ASSERT_FALSE(xml.empty());
    bool called = false;
    core::RunToCompletion(DrawingController::LoadXmlFile(paths->GetDrawingXmlFilePath("GA-200"), downloads,
                                                         [&](const std::string&) { called = true; }));
    EXPECT_FALSE(called) << "a drawing without a companion calls nothing";

    // Gives nullopt for a GUID the 3D storage does not hold, so that an unknown object is told
    // apart from a valid element.
    const ElementResolver resolve = [&](const core::Guid& uid) -> std::optional<ElementIdentifier> {
        ElementIdentifier id;
        if (master->GetThreeDElementStorage().TryGetElementStorageIdentifier(uid, id)) {
            return id;
        }
        return std::nullopt;
    };
    // Both sizes are the same 842 by 595, the units of the word boxes, so the relative rectangles
    // can be scaled back with these numbers below.
    const ClickAreaMap areas = DrawingController::HandleXMLFile(xml, {842, 595}, {842, 595}, true, resolve);
    // Together with the checks in the loop, one area with one known id for each element, this
    // means that no piece of equipment is left out.
    ASSERT_EQ(areas.size(), equipment.size());
    for (const auto& [element, list] : areas) {
        ASSERT_EQ(list.size(), 1U);
        const DrawingClickArea& area = list.front();
        ASSERT_EQ(area.ids.size(), 1U);
        const core::Guid uid = core::Guid::Parse(*area.ids.begin());
        EXPECT_TRUE(equipment.contains(uid));
        EXPECT_FALSE(area.IsLine()) << "a box on the page";
        // The box lies around the equipment's own tag as the page shows it, and around no other tag.
        const auto& r = area.RelativeBoundRect;
        const auto inside = [&](const std::array<float, 4>& w) {
            // The rectangle holds fractions of the page. With x = 0.5 and width = 0.1 it runs from
            // 421 to 505.2, so a word from 430 to 480 lies within it and one that ends at 510 does
            // not. The whole word has to fit, in both directions.
            return w[0] >= r.x * 842 && w[2] <= (r.x + r.width) * 842 && w[1] >= r.y * 595 &&
                   w[3] <= (r.y + r.height) * 595;
        };
        // pdftotext splits the page at white space, so a tag is found only if it is a single word.
        const auto found = words.find(tags[uid]);
        ASSERT_NE(found, words.end()) << tags[uid];
        EXPECT_TRUE(inside(found->second)) << tags[uid];
        for (const auto& [text, box] : words) {
            // Each word but the tag itself has to reach outside the box, which catches a box drawn
            // too large or around a neighbour.
            EXPECT_TRUE(text == tags[uid] || !inside(box)) << text << " in the box of " << tags[uid];
        }
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace qzr::pid
