// The sketch item catalogue: the index files read once and shared by the catalogue and the offline file
// list, the folder tree, and symbol workbooks written by openpyxl read into variants, a parameter mapping
// and shapes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "core/services/InstanceLocator.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/SketchCatalogueIndex.h"
#include "platform/access/IStatusBar.h"
#include "sketches/catalogue/SketchCatalogue.h"
#include "sketches/catalogue/SymbolDesignerDefinition.h"
#include "testing/base/RunCommand.h"

namespace qzr::sketches::catalogue {
namespace {

using model::SketchCatalogueIndex;
using model::SketchCatalogueLine;

constexpr const char* kPrefix = "file:///pkg/";

// Package files by address, answered at once; every request is counted.
struct Files {
    // Keyed by full address, prefix included. An address without an entry is answered as a failed
    // download, so a test makes a file missing simply by not adding it.
    std::map<std::string, std::string> Text;
    // Counts failed requests as well as answered ones. Reading it with [] for an address nobody
    // asked for inserts a 0, so check the map's size before looking up other addresses.
    std::map<std::string, int> Requests;

    // The returned function keeps a pointer to this object, so the Files must outlive every reader
    // or cache that was given it. It calls `done` before it returns, and the tests rely on that:
    // they look at results straight after starting a read, without waiting.
    model::SketchCatalogueFetch Fetch() {
        return [this](const platform::RequestPath& path,
                      std::function<void(std::optional<std::string>, std::string)> done) {
            // Counted ahead of the lookup so that a missing file shows up too; the index test
            // expects exactly one request for "Data/missing.txt".
            ++Requests[path.Url];
            const auto found = Text.find(path.Url);
            if (found == Text.end()) {
                done(std::nullopt, "404");
            } else {
                done(found->second, {});
            }
        };
    }
    void Add(const std::string& relative, std::string text) { Text[kPrefix + relative] = std::move(text); }
};

// Works only with a fetch that answers at once: `read` is a local captured by reference, filled by
// the callback before Read returns. A null result means the callback had not run by then, which is
// why callers that check it use ASSERT_NE before dereferencing.
std::shared_ptr<const SketchCatalogueIndex> ReadIndex(
    Files& files, const std::shared_ptr<model::ModelFilePathProvider>& paths) {
    std::shared_ptr<const SketchCatalogueIndex> read;
    SketchCatalogueIndex::Read(
        paths, model::AttributeSource::Default, files.Fetch(),
        [&](std::shared_ptr<const SketchCatalogueIndex> index) { read = std::move(index); });
    return read;
}

// What a symbol's handle writes carries its unit and reaches the symbol in metres and radians; a plain
// number keeps the unit of its column.
TEST(SymbolDesignerDefinitionTest, AHandlesValueReachesTheSymbolInItsOwnUnits) {
    // Only the units "m" and "deg" are converted: "180 deg" becomes pi, while "1.235 m" just loses
    // its unit. No result at all means the text is not such a value, which covers a bare "500", a
    // non-number, another unit such as "mm", and empty text.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"1.235 m", "1.235"},  {"-0.5 m", "-0.5"},      {"180 deg", "3.141592653589793"}, {"0 deg", "0"},
        {"500", std::nullopt}, {"abc m", std::nullopt}, {"1.5 mm", std::nullopt},         {"", std::nullopt},
    };
    for (const auto& [value, base] : cases) {
        EXPECT_EQ(SymbolDesignerDefinition::HandleValueInBase(value), base) << value;
    }
}

TEST(SketchCatalogueIndexTest, LinesAreReadAsTheCatalogueReadsThem) {
    // The first case has a byte order mark, which is dropped, and ends lines with "\r\n", a lone
    // "\r" and "\n". Its literal is split after \xBF because the "a" of "a.obj" would otherwise be
    // read as another hex digit. A "*" makes a comment only in the first column; with a blank
    // before it the line is an item. "-include" is matched in any case and the one character after
    // it is skipped whatever it is, so "-Include_x.txt" includes "x.txt"; with nothing after it,
    // no line results.
    const struct {
        const char* Text;
        std::vector<SketchCatalogueLine> Lines;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "a.obj\r\nb.obj\rc.obj\n",
         {{false, "a.obj"}, {false, "b.obj"}, {false, "c.obj"}}},
        {"*comment\n *not a comment\n\n   \n", {{false, "*not a comment"}}},
        {"-include sub.txt\n-INCLUDE\tother.txt\n-Include_x.txt\n-include\n",
         {{true, "sub.txt"}, {true, "other.txt"}, {true, "x.txt"}}},
        {"  Pump.obj  \n", {{false, "Pump.obj"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SketchCatalogueIndex::Parse(c.Text), c.Lines) << c.Text;
    }
}

TEST(SketchCatalogueIndexTest, TheIndexIsReadOnceAndTheOfflineListIsMadeFromIt) {
    Files files;
    // The item and the include of sub.txt are both repeated, and the index includes itself. None
    // of these may add an entry, a second request or a problem: two entries remain, Pump.obj and
    // the workbook from sub.txt, and the one problem is the missing file.
    files.Add("Data/qzrsketchitemindex.txt",
              "Data/cat/Pump.obj\n-include Data/sub.txt\n-include Data/sub.txt\nData/cat/Pump.obj\n"
              "-include Data/qzrsketchitemindex.txt\n");
    files.Add("Data/sub.txt", "Data/cat/Valve.DN50.xlsx\n-include Data/missing.txt\n");
    // Pump has a jpg and a png, the workbook only a png, so the list below shows both the
    // preferred picture and the fallback.
    files.Add("Data/cat/Pump.jpg", "jpg");
    files.Add("Data/cat/Pump.png", "png");
    files.Add("Data/cat/Valve.DN50.png", "png");
    auto paths = std::make_shared<model::ModelFilePathProvider>(kPrefix);
    const auto index = ReadIndex(files, paths);
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->RootFound);
    ASSERT_EQ(index->Entries.size(), 2u);
    EXPECT_EQ(index->Entries[0].Location, "file:///pkg/Data/cat/Pump.obj");
    EXPECT_TRUE(index->Entries[1].Workbook);
    ASSERT_EQ(index->Problems.size(), 1u);
    EXPECT_NE(index->Problems[0].find("missing.txt"), std::string::npos);

    // The catalogue and the offline list are made from the same reading: no index file is asked twice.
    SketchCatalogue catalogue;
    catalogue.Build(*index);
    std::vector<platform::RequestPath> list;
    // The lambda's parameter `files` is the resulting list and hides the outer Files inside its
    // body only; the `files.Fetch()` argument beside it still means the outer object.
    model::CacheCatalogue::CatalogueIntitialiser(index, paths, files.Fetch(),
                                                 [&](auto files) { list = std::move(files); });
    // These counts cover the first reading, the catalogue and the offline list together.
    // Missing.txt must also stay at 1: a failed index file is not tried again.
    for (const char* file : {"Data/qzrsketchitemindex.txt", "Data/sub.txt", "Data/missing.txt"}) {
        EXPECT_EQ(files.Requests[kPrefix + std::string(file)], 1) << file;
    }
    std::vector<std::string> urls;
    // The prefix is cut off so that the expected list can be written as package paths. Order
    // matters in the comparison: the index files come first in the order they were met, the
    // missing one included, then the items, each followed by its picture.
    for (const auto& path : list) {
        urls.push_back(path.Url.substr(std::string(kPrefix).size()));
    }
    // Files reached through an include are listed; the first icon found (jpg before png) is taken.
    EXPECT_EQ(urls, (std::vector<std::string>{"Data/qzrsketchitemindex.txt", "Data/sub.txt",
                                              "Data/missing.txt", "Data/cat/Pump.obj", "Data/cat/Pump.jpg",
                                              "Data/cat/Valve.DN50.xlsx", "Data/cat/Valve.DN50.png"}));
}

TEST(SketchCatalogueIndexTest, LinesThatLeaveThePackageAreRefusedWithTheirCause) {
    Files files;
    // Six lines are refused: a parent path, a web address, an absolute path, a drive letter, a
    // file address outside the prefix, and an include that climbs out. They give six problems, and
    // reading goes on to the one good line after them.
    files.Add("Data/qzrsketchitemindex.txt",
              "../outside.obj\nhttp://elsewhere.example/x.obj\n/etc/passwd\nC:\\x.obj\nfile:///etc/x.obj\n"
              "-include ../../index.txt\nData/ok.obj\n");
    const auto index = ReadIndex(files, std::make_shared<model::ModelFilePathProvider>(kPrefix));
    ASSERT_EQ(index->Entries.size(), 1u);
    EXPECT_EQ(index->Entries[0].OriginalPath, "Data/ok.obj");
    EXPECT_EQ(index->Problems.size(), 6u);
    // The size counts distinct addresses, so 1 means that only the root index was requested; the
    // refused include did not reach the fetch.
    EXPECT_EQ(files.Requests.size(), 1u) << "nothing outside the package is asked for";
}

TEST(SketchCatalogueIndexTest, IncludesNestOnlySoDeep) {
    Files files;
    files.Add("Data/qzrsketchitemindex.txt", "-include Data/i0.txt\n");
    // Each file holds one item and includes the next, so the depth reached can be read off the
    // counts. The root counts as a level but has no item: with a limit of 3, the root, i0 and i1
    // would be read, giving two items. The chain has to stay longer than MaxIncludeDepth, or the
    // limit is not what ends the reading.
    for (int i = 0; i < 40; ++i) {
        files.Add(
            "Data/i" + std::to_string(i) + ".txt",
            "Data/item" + std::to_string(i) + ".obj\n-include Data/i" + std::to_string(i + 1) + ".txt\n");
    }
    const auto index = ReadIndex(files, std::make_shared<model::ModelFilePathProvider>(kPrefix));
    EXPECT_EQ(index->IndexFiles.size(), SketchCatalogueIndex::MaxIncludeDepth);
    EXPECT_EQ(index->Entries.size(), SketchCatalogueIndex::MaxIncludeDepth - 1);
    // The include at which reading stops is reported as a problem instead of being dropped
    // silently.
    EXPECT_FALSE(index->Problems.empty());
}

TEST(SketchCatalogueImageLoaderTest, PictureNamesFollowTheItemsFile) {
    using model::SketchCatalogueImageLoader;
    // The last four characters are replaced, not whatever follows the last dot: ".obj" goes and
    // ".jpg" is put on.
    EXPECT_EQ(SketchCatalogueImageLoader::PrepareImagePath("Catalogue/Pump.obj", "jpg"),
              "Catalogue/Pump.jpg");
    EXPECT_EQ(SketchCatalogueImageLoader::PrepareHelpMediaPath("Catalogue/Pump.obj", "png"),
              "Catalogue/Pump_media.png");
    // A workbook's ending is recognised in any case and is five characters long, so all of ".XLSX"
    // is replaced.
    EXPECT_EQ(SketchCatalogueImageLoader::PrepareImagePath("Valves.XLSX", "png"), "Valves.png");
    // "Model.step" is no workbook, so four characters go: "step" is cut, "Model." stays, and
    // adding ".jpg" gives two dots. Passing the name through AsWorkbookLocation first, as below,
    // makes five characters go and yields "Model.jpg".
    EXPECT_EQ(SketchCatalogueImageLoader::PrepareImagePath("Model.step", "jpg"), "Model..jpg");
    EXPECT_EQ(SketchCatalogueImageLoader::PrepareImagePath(
                  SketchCatalogueImageLoader::AsWorkbookLocation("Model.step"), "jpg"),
              "Model.jpg");
    // A name of just four characters would have nothing left in front of the ending, so it comes
    // back unchanged.
    EXPECT_EQ(SketchCatalogueImageLoader::PrepareImagePath("a.ob", "jpg"), "a.ob");
}

// Names of the shown entries.
std::vector<std::string> Names(SketchCatalogue& catalogue) {
    std::vector<std::string> names;
    // The order is that of Shown(): "Back" first when the current folder has a parent, then the
    // entries by key. Tests therefore reach the first real entry at index 1.
    for (auto* entry : catalogue.Shown()) {
        names.push_back(entry->Name);
    }
    return names;
}

TEST(SketchCatalogueTest, AFileIsNamedByItsLastSegmentOrItsVariant) {
    // A case without a variant uses the constructor that derives the name from the location; one
    // with a variant takes that name as it is. Both "/" and "\" separate segments, whichever comes
    // last, and the name ends at the first dot, so "Valve.DN50.obj" gives "Valve". "%20" is kept
    // here, unlike in an entry's shown name.
    struct Case {
        std::string location;
        std::optional<std::string> variant;
        std::string name;
    };
    for (const Case& c : std::vector<Case>{
             {"Data/lib/Valve.DN50.obj", std::nullopt, "Valve"},
             {"Data/lib\\sub/Big%20Pump.obj", std::nullopt, "Big%20Pump"},
             {"Data/lib/sub\\Pump.obj", std::nullopt, "Pump"},
             {"Pump", std::nullopt, "Pump"},
             {"Data/lib/Gate.xlsx", "DN 50", "DN 50"},
         }) {
        const SketchCatalogueFile file =
            c.variant ? SketchCatalogueFile(c.location, SketchCatalogueFileType::ExcelFile, *c.variant)
                      : SketchCatalogueFile(c.location, SketchCatalogueFileType::ObjFile);
        EXPECT_EQ(file.FileName, c.name) << c.location;
        // The location is stored untouched, mixed separators and "%20" included.
        EXPECT_EQ(file.FilePath, c.location);
    }
}

TEST(SketchCatalogueTest, ItemsBecomeAFolderTreeThatOpensAtItsFirstChoice) {
    Files files;
    // "Data" leads only to "lib", which is the first folder with a choice: "pumps" with two items
    // and "valves" with a single workbook. The two shapes exercise both a normal folder and one
    // that is passed through.
    files.Add("Data/qzrsketchitemindex.txt",
              "Data/lib/pumps/Valve.DN50.obj\nData/lib/pumps/Big%20Pump.obj\nData/lib/valves/Only.xlsx\n");
    const auto index = ReadIndex(files, std::make_shared<model::ModelFilePathProvider>(kPrefix));
    SketchCatalogue catalogue;
    catalogue.Build(*index);
    // The chain of single folders down to "lib" is passed through; the back entry leads up from there.
    ASSERT_NE(catalogue.CurrentFolder(), nullptr);
    EXPECT_EQ(catalogue.CurrentFolder()->Name, "lib");
    EXPECT_EQ(Names(catalogue), (std::vector<std::string>{"Back", "pumps", "valves"}));
    // A press runs the entry's click action: a folder opens, the back entry goes back, an item has none.
    SketchCatalogueBaseItem& pumps = *catalogue.Shown()[1];
    // The references taken from Shown() stay usable while folders are opened and left, because the
    // catalogue owns its entries and Shown() hands out plain pointers to them.
    ASSERT_TRUE(pumps.ClickAction);
    // Null means there is nothing to read: a plain folder just opens, and only a workbook folder
    // opened for the first time is returned to the caller.
    EXPECT_EQ(pumps.ClickAction(pumps), nullptr);
    EXPECT_EQ(Names(catalogue), (std::vector<std::string>{"Back", "Big Pump", "Valve"}));
    EXPECT_FALSE(catalogue.Shown()[1]->ClickAction);
    // A workbook alone in its folder opens with it and is to be read.
    SketchCatalogueBaseItem& back = *catalogue.Shown()[0];
    ASSERT_TRUE(back.ClickAction);
    back.ClickAction(back);
    EXPECT_EQ(catalogue.CurrentFolder()->Name, "lib");
    // Index 2 is "valves". It holds nothing but the workbook, so opening it goes straight on into
    // "Only", which is both returned and made the current folder.
    SketchCatalogueFolderItem* workbook = catalogue.FolderAction(*catalogue.Shown()[2]);
    ASSERT_NE(workbook, nullptr);
    EXPECT_EQ(workbook->Name, "Only");
    EXPECT_EQ(catalogue.CurrentFolder(), workbook);
    EXPECT_TRUE(workbook->Loading);
    // Stands for a workbook whose reading failed: it has an Error and no variants. AddVariants
    // must still be called for it, since that is what ends the loading state and carries the cause
    // over to the folder's Problem.
    SymbolDesignerDefinition unreadable("Data/lib/valves/Only.xlsx");
    unreadable.Error = "Can't open XLSX File";
    catalogue.AddVariants(*workbook, unreadable);
    EXPECT_FALSE(workbook->Loading);
    EXPECT_EQ(workbook->Problem, "Can't open XLSX File");

    // A pick starts create mode with its index line; picking it again ends it.
    catalogue.BackFolderAction();
    // The step back has left the workbook and passed by "valves", which holds only that one
    // folder, to land in "lib". Index 1 is therefore "pumps" again; stopping in "valves" would
    // make this open something else.
    catalogue.FolderAction(*catalogue.Shown()[1]);
    // Folders come before items whatever their names.
    EXPECT_LT(catalogue.Shown()[0]->CompareTo(*catalogue.Shown()[1]), 0);
    // AsItem() gives null for a folder, so this guards the dereference in the next statement.
    ASSERT_NE(catalogue.Shown()[1]->AsItem(), nullptr);
    SketchCatalogueItem& pump = *catalogue.Shown()[1]->AsItem();
    EXPECT_LT(pump.CompareTo(*catalogue.Shown()[2]), 0);
    EXPECT_EQ(pump.CompareTo(pump), 0);
    const SketchCataloguePick pick = catalogue.SelectItem(pump);
    EXPECT_EQ(pick.CreateType, items::SketchItemType::CustomObj);
    // The pick carries the index line with "%20" intact, although the entry is shown as "Big
    // Pump". The line is what the file is looked up by, so the shown name cannot replace it.
    EXPECT_EQ(pick.CustomItemToLoadPath, "Data/lib/pumps/Big%20Pump.obj");
    EXPECT_TRUE(pump.Selected());
    // Whether a pick starts or ends create mode depends on the item's own selected flag: the first
    // pick set it, the second finds it set, clears it and asks for the end.
    EXPECT_TRUE(catalogue.SelectItem(pump).EndCreateMode);
    EXPECT_FALSE(pump.Selected());
}

// A symbol workbook: a box sized by L1 (millimetres through the configuration's attribute), variants
// Small, Large and a repeated "small", and the engineering row.
constexpr const char* kWorkbookScript = R"(
import sys, openpyxl
def p(name, value, kind='Parameter', quantity='length'):
    return '<node Name="%s" Type="%s" Value="%s" Quantity="%s" Visible="-1"/>' % (name, kind, value, quantity)
def g(name, kind, children, value=''):
    return '<node Name="%s" Type="%s" Value="%s" Visible="-1">%s</node>' % (name, kind, value, children)
box = g('Box', 'Box', g('Geometry', 'Geometry', p('L1', 'L1') + p('L2', 'L1') + p('L3', 'L1')), '1')
xml = g('Project', 'Project', g('Settings', 'Settings', g('Description', 'Description', p('Name', "'x", 'Text', ''))) +
        g('Symbol', 'Symbol', g('Parameters', 'Parameters', p('L1', '0') + p('Twice', 'L1*2', 'WritebackParameter')) +
          g('Geometry', 'Geometry', box)))
wb = openpyxl.Workbook()
ws = wb.active; ws.title = 'Code'
ws['A1'] = 'Version'; ws['A2'] = 17; ws['A3'] = xml
ws = wb.create_sheet('Symbol')
ws['A1'] = 'Start'
ws.append([None, 'Name', 'L1', 'Colour'])
ws.append([None, 'Small', 500, 'red'])
ws.append([None, 'Large', 1000, 'blue'])
ws.append([None, 'small', 200, 'green'])
ws.append(['Mapping', 'SmartPlant 3D', 'oa:IJUAValve:x:LenM', 'IJText:y:Colour'])
ws.append(['End'])
wb.save(sys.argv[1])
)";

// Follows one real workbook from bytes to variants, mapping and shapes, then runs the same load on
// bytes that are no workbook. In the script the "Mapping" row is matched by column: its third cell
// belongs to L1 and its fourth to Colour.
TEST(SymbolDesignerDefinitionTest, AWorkbookGivesItsVariantsMappingAndShapes) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("qzr_symbol_definition_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python is started on it.
    std::ofstream(dir / "script.py") << kWorkbookScript;
    int status = 0;
    // Error output is merged into the captured text so that a failing script, such as one without
    // openpyxl, shows its cause in the assertion below.
    const auto output = testing::RunCommand(
        "/usr/bin/python3 '" + (dir / "script.py").string() + "' '" + (dir / "v.xlsx").string() + "' 2>&1",
        status);
    ASSERT_EQ(status, 0) << output;
    std::ifstream in(dir / "v.xlsx", std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named `bytes`.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);

    std::vector<std::string> repeated;
    // There is no fetch function because the bytes are handed to Load directly. The callback
    // collects the variant names that were turned down as repeats.
    SketchParametricSymbolExcelCache cache({}, [&](const std::string& v) { repeated.push_back(v); });
    auto definition = cache.Load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                                 "Data/v.xlsx");
    ASSERT_TRUE(definition->Error.empty()) << definition->Error;
    ASSERT_NE(definition->Symbol(), nullptr);
    ASSERT_EQ(definition->Variants.size(), 2u) << "the repeated name and the engineering row are no variants";
    // Names are compared without regard to case and the first one wins: "small" with 200 is
    // reported and dropped, "Small" with 500 stays.
    EXPECT_EQ(repeated, std::vector<std::string>{"small"});
    EXPECT_EQ(definition->Variants[0].Name, "Small");
    // The key is found despite its lower-case prefix, and the value is the cell's number as text,
    // still in the unit of its column. This differs from the cache's keys, which must match
    // exactly.
    EXPECT_EQ(*definition->Variants[1].PredefinedParameterValues.Find("symbol attributes/L1"), "1000");
    EXPECT_EQ(definition->FindVariant("LARGE"), &definition->Variants[1]);
    // "oa:" with four parts is editable; three parts without it read-only; "Name" has no mapping.
    const auto& mapping = definition->ParameterMapping.KeyToDefinition;
    EXPECT_FALSE(mapping.at("Symbol Attributes/L1").ReadOnly);
    EXPECT_TRUE(mapping.at("Symbol Attributes/Colour").ReadOnly);
    EXPECT_EQ(mapping.at("Symbol Attributes/Name").DisplayName, "Name");
    // The "Small" variant has no piping ports, so it cannot be a piping symbol.
    EXPECT_FALSE(SymbolDesignerDefinition::CheckPipingSymbol(definition->Variants[0]));
    EXPECT_EQ(cache.Get("Data/v.xlsx"), definition);
    EXPECT_EQ(cache.Get("data/v.xlsx"), nullptr) << "keys compare exactly";

    const auto shapes = definition->GetShapes(
        SymbolDesignerDefinition::RemovePrefix(definition->Variants[1].PredefinedParameterValues));
    ASSERT_EQ(shapes.size(), 1u);
    // The command is joined from its lines first, so the check does not depend on how the text is
    // divided.
    std::string command;
    for (const auto& line : shapes[0]->CommandString()) {
        command += line;
    }
    EXPECT_NE(command.find("PlaceBox"), std::string::npos) << command;

    // With a store, the value the symbol computes is a read-only attribute there, not saved with the item.
    attributes::ChangeableAttributeRepository repository(
        std::make_shared<attributes::CustomAttributeStore>(attributes::AttributeSource::Default));
    attributes::ElementAttributeStore store(repository, {});
    // The returned shapes are ignored; this second run matters for what it writes into the store.
    // The run above had no store and had to work without one.
    definition->GetShapes(
        SymbolDesignerDefinition::RemovePrefix(definition->Variants[1].PredefinedParameterValues), &store);
    // Looked up by hand because at() throws for a missing key, whereas a null pointer lets the
    // assertion below report it.
    const attributes::IAttributeValueProvider* twice =
        store.Attributes().contains("Symbol Attributes/Twice")
            ? store.Attributes().at("Symbol Attributes/Twice").get()
            : nullptr;
    ASSERT_NE(twice, nullptr);
    // "Twice" is L1*2; the Large variant has L1 = 1000, so the result is 2000, shown with three
    // decimals and the unit.
    EXPECT_EQ(twice->Value().value_or(""), "2000.000 m") << "the row's display value";
    EXPECT_TRUE(twice->Definition().ReadOnly);
    EXPECT_TRUE(twice->SerializeDisabled());
    EXPECT_FALSE(store.Attributes().contains("Symbol Attributes/L1")) << "the parameters stay the caller's";

    // Bytes that are no workbook: no symbol, no variants, the cause.
    const std::string junk = "not a workbook";
    // Load hands back a definition even when it cannot read the bytes, so callers must look at
    // Error rather than test for null.
    auto broken =
        cache.Load(std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()), "junk.xls");
    EXPECT_EQ(broken->Symbol(), nullptr);
    EXPECT_TRUE(broken->Variants.empty());
    EXPECT_FALSE(broken->Error.empty());
    EXPECT_TRUE(broken->GetShapes({}).empty());
}

TEST(SymbolDesignerDefinitionTest, APipingSymbolHasTwoPortsAWholeNumberNameAndItsLength) {
    // Puts the symbol attribute prefix before each name, since CheckPipingSymbol expects the
    // variant's values keyed the way a workbook's are.
    const auto variant = [](std::vector<std::pair<std::string, std::string>> values) {
        Variant v;
        for (auto& [k, value] : values) {
            v.PredefinedParameterValues.Set(std::string(kSymbolAttributes) + k, value);
        }
        return v;
    };
    // A set that just passes. The cases below each change one thing on a fresh copy, so a failure
    // points at a single rule: a name that is no whole number, then a third port.
    const std::vector<std::pair<std::string, std::string>> fits = {
        {"Name", "50"}, {"PipingPort1", "1"}, {"PipingPort2", "1"}, {"parFacetoFace", "0.2"}};
    EXPECT_TRUE(SymbolDesignerDefinition::CheckPipingSymbol(variant(fits)));
    auto named = fits;
    named[0].second = "DN50";
    EXPECT_FALSE(SymbolDesignerDefinition::CheckPipingSymbol(variant(named)));
    auto third = fits;
    third.emplace_back("PipingPort3", "1");
    EXPECT_FALSE(SymbolDesignerDefinition::CheckPipingSymbol(variant(third)));
    // Blanks around the name are ignored and the number may have several digits, but anything
    // after the number, such as ".Diameter", makes it another parameter and not a port.
    EXPECT_TRUE(SymbolDesignerDefinition::IsPipingPort(" PipingPort12 "));
    EXPECT_FALSE(SymbolDesignerDefinition::IsPipingPort("PipingPort1.Diameter"));
}

}  // namespace
}  // namespace qzr::sketches::catalogue

namespace qzr::sketches::catalogue {
namespace {

// Records errors in the order they are shown, with their fade time, so a test can tell a repeated
// message from a single one. Plain messages are dropped and do not affect the counts.
struct StatusBarErrors final : platform::IStatusBar {
    std::vector<std::pair<std::string, double>> Errors;
    void ShowError(const std::string& text, double fadeSeconds) override {
        Errors.emplace_back(text, fadeSeconds);
    }
    void ShowMessage(const std::string&, double) override {}
};

// A workbook that cannot be fetched: the status bar says so with its address when the download fails and
// again whenever the symbol's shapes are asked for; the definition, without symbol and variants, is cached
// and handed over all the same, so a second request fetches nothing.
TEST(SymbolDesignerDefinitionTest, AWorkbookThatCannotBeFetchedIsReportedInTheStatusBar) {
    auto statusBar = std::make_shared<StatusBarErrors>();
    Files files;
    // The cache receives a function that yields the status bar, not the bar itself. The lambda
    // refers to the local `statusBar`, which is declared first and so outlives the cache and the
    // definitions obtained from it.
    SketchParametricSymbolExcelCache cache(files.Fetch(), {}, [&statusBar] { return statusBar.get(); });
    const auto paths = std::make_shared<model::ModelFilePathProvider>(kPrefix);
    const platform::RequestPath request = paths->AsOptionalConfig("Data/Missing.xlsx");
    std::shared_ptr<SymbolDesignerDefinition> delivered;
    // The callback has run by the time Download returns, because Files answers at once; the checks
    // that follow depend on it.
    cache.Download(request, "Data/Missing.xlsx", [&](auto definition) { delivered = std::move(definition); });
    ASSERT_NE(delivered, nullptr);
    EXPECT_EQ(delivered->Symbol(), nullptr);
    EXPECT_TRUE(delivered->Variants.empty());
    const std::string message = "Catalogue download failed [" + request.Url + "]";
    ASSERT_EQ(statusBar->Errors.size(), 1U);
    EXPECT_EQ(statusBar->Errors[0].first, message);
    EXPECT_EQ(statusBar->Errors[0].second, 15.0);
    // Asking for shapes is harmless without a symbol: the list is empty and the same message is
    // shown a second time.
    EXPECT_TRUE(delivered->GetShapes({}).empty());
    ASSERT_EQ(statusBar->Errors.size(), 2U);
    EXPECT_EQ(statusBar->Errors[1].first, message);

    std::shared_ptr<SymbolDesignerDefinition> again;
    cache.Download(request, "Data/Missing.xlsx", [&](auto definition) { again = std::move(definition); });
    // The same object is delivered, not an equal one, and the request count of 1 shows that a
    // failed download is remembered under its key like a successful one.
    EXPECT_EQ(again, delivered);
    EXPECT_EQ(files.Requests[request.Url], 1);
    // A workbook that was fetched but cannot be read is no download failure.
    SymbolDesignerDefinition unreadable("Data/Broken.xlsx");
    const std::string junk = "no workbook";
    // Here the bytes did arrive, so the cause goes into Error alone. The count of status bar
    // errors must stay at 2 even after its shapes are asked for.
    unreadable.StoreExcelInformation(
        std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()));
    EXPECT_FALSE(unreadable.Error.empty());
    EXPECT_TRUE(unreadable.GetShapes({}).empty());
    EXPECT_EQ(statusBar->Errors.size(), 2U);
}

}  // namespace
}  // namespace qzr::sketches::catalogue
