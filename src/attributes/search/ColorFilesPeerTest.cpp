// Colour files as people make them, applied to the demo plant through the real attribute search: a
// workbook written by openpyxl, the same workbook saved as legacy XLS by LibreOffice, and a text file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "attributes/search/DocumentLinkConditionSearch.h"
#include "model/LinkServicesInstaller.h"
#include "model/meshes/AspectController.h"
#include "model/projects/SmallDataModels.h"
#include "model/render/ColorLoader.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "testing/base/RunCommand.h"

namespace qzr::attributes {
namespace {

namespace fs = std::filesystem;
using math::types::Color32;
using model::render::ColorLoader;
using model::render::ColorLoaderResult;

// The demo plant is written to disk once for the whole suite, and each test opens its own package
// on it. The condition search and the aspect controller are registered in the InstanceLocator for
// the duration of one test, so both must be unregistered again in TearDown.
class ColorFilesPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes that run at the same time out of each other's
        // directory; the removal that follows clears what an earlier process with the same id may
        // have left.
        root = new fs::path(fs::temp_directory_path() / ("qzr_color_files_" + std::to_string(::getpid())));
        fs::remove_all(*root);
        testing::SamplePackage::Write(testing::SamplePlant::Build(), *root);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root);
        delete root;
    }

    void SetUp() override {
        package.emplace(*root, testing::PackageWriter(*root).Prefix());
        package->LoadKeys();
        // The queries are fetched through the callback at each use, so the search must not be
        // asked anything once the package is gone.
        search = std::make_shared<DocumentLinkConditionSearch>(package->Env.Executor,
                                                               [this] { return package->Queries(); });
        // Registered under its interface, so it has to be unregistered under the same interface
        // type.
        core::InstanceLocator::RegisterInstance<model::ILinkConditionSearch>(search, false);
        aspects = std::make_shared<model::meshes::AspectController>(package->Octree, nullptr);
        core::InstanceLocator::RegisterInstance(aspects, false);
    }
    // The search and the aspect controller were built on the package's executor and octree, so
    // they leave the locator before the package is destroyed.
    void TearDown() override {
        core::InstanceLocator::UnregisterInstance(aspects.get());
        core::InstanceLocator::UnregisterInstance<model::ILinkConditionSearch>(search.get());
        package.reset();
    }

    // Writes a workbook with openpyxl from the rows of sheet "QZR" given as Python lists; with `asXls`
    // LibreOffice saves it again as legacy XLS, which is what is read.
    std::shared_ptr<shared::IExcelElement> Workbook(const std::string& rows, bool asXls) {
        const fs::path dir = *root / "books";
        fs::create_directories(dir);
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before the command below runs it. The rows go to the second sheet,
        // behind "Notes", so a reader that simply took the first sheet would find none of them.
        std::ofstream(dir / "make.py") << "import sys, openpyxl\n"
                                          "wb = openpyxl.Workbook()\n"
                                          "wb.active.title = 'Notes'\n"
                                          "ws = wb.create_sheet('QZR')\n"
                                          "ws.append(['Color', 'Condition', 'Aspect', 'GroupName'])\n"
                                       << rows << "wb.save(sys.argv[1])\n";
        // An old colours.xls is deleted first; otherwise a conversion that wrote nothing could go
        // unnoticed and the book of an earlier call would be read.
        std::string command =
            "cd '" + dir.string() + "' && rm -f colours.xls && /usr/bin/python3 make.py colours.xlsx";
        // LibreOffice gets a user profile of its own inside the directory, so the conversion does
        // not depend on the user's profile or collide with an instance that has it open.
        if (asXls) {
            command += " && soffice --headless -env:UserInstallation=file://" + dir.string() +
                       "/lo --convert-to xls colours.xlsx";
        }
        int status = 0;
        const std::string output = testing::RunCommand(command + " 2>&1", status);
        // EXPECT_ rather than ASSERT_, because the fatal macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(status, 0) << output;
        const fs::path book = dir / (asXls ? "colours.xls" : "colours.xlsx");
        std::ifstream in(book, std::ios::binary);
        return shared::ExcelWrapper::Open(in, book.string());
    }

    // Runs a loader to its end and returns what its callback delivered. The result travels through
    // `lastResult`, so the loader must have been created with Keep(); without a callback the value
    // of an earlier run would be returned.
    ColorLoaderResult Run(const std::shared_ptr<ColorLoader>& loader) {
        package->Env.Executor.EnqueueJob(loader);
        EXPECT_TRUE(package->Env.RunUntil([&] { return loader->IsFinished(); }));
        // An entry at error level fails the test even when the counts are right, so the lines a
        // loader skips must not be logged as errors.
        for (const std::string& error : package->Env.Log->Texts(core::LogLevel::Error)) {
            ADD_FAILURE() << error;
        }
        return lastResult;
    }
    ColorLoader::Callback Keep() {
        return [this](ColorLoaderResult result) { lastResult = std::move(result); };
    }

    // The first element of the demo plant of each type, with its parts' colours by aspect.
    model::elements::ElementProperties First(const std::string& type) {
        // The plant description supplies the type and the Uid, the loaded package the properties.
        // This needs Build() to give the same Uids as the plant that SetUpTestSuite wrote.
        for (const auto& object : testing::SamplePlant::Build().Objects) {
            for (const auto& attribute : object.Attributes) {
                if (attribute.Key == "Type" && attribute.Value == type) {
                    model::elements::ElementProperties properties;
                    EXPECT_TRUE(package->Storage().TryGetElementProperties(object.Uid, properties));
                    return properties;
                }
            }
        }
        // A type the plant lacks fails the test but does not stop it; the caller goes on with
        // empty properties.
        ADD_FAILURE() << type;
        return {};
    }

    static fs::path* root;
    // Optional, so that SetUp and TearDown decide when the package is created and destroyed.
    std::optional<test::AttributePackage> package;
    std::shared_ptr<DocumentLinkConditionSearch> search;
    std::shared_ptr<model::meshes::AspectController> aspects;
    // Written by the callback from Keep() and not cleared between two runs of the same test.
    ColorLoaderResult lastResult;
};

fs::path* ColorFilesPeerTest::root = nullptr;

// One overridden part is enough, so a false result means that no part has taken a colour.
bool Coloured(const model::elements::ElementProperties& element) {
    return element.GetExtendedFilledColor().IsAnyPartOverridden;
}

constexpr Color32 Red(255, 0, 0, 255);
constexpr Color32 Green(0, 255, 0, 255);
constexpr Color32 Blue(0, 0, 255, 255);

// Vessels: two lines with the same condition, the first wins. Beams: the structure aspect from one line,
// the rest from a later line without aspects. Unknown aspects, an unknown attribute and an unreadable
// colour are skipped.
constexpr const char* kRows =
    "ws.append(['#FF0000', 'Type=Vessel', None, None])\n"
    "ws.append(['#00FF00', 'Type=Vessel', None, None])\n"
    "ws.append(['#0000FF', 'Type=Beam', 'Structure,Nonsense', None])\n"
    "ws.append(['#00FF00', 'Type=Beam', None, None])\n"
    "ws.append(['#00FF00', 'Type=Drum', 'Nonsense', None])\n"
    "ws.append(['#00FF00', 'NoSuchKey=1', None, None])\n"
    "ws.append(['purple', 'Type=Drum', None, None])\n";

// The expectations shared by the workbook tests and the text file test, whose inputs hold the same
// seven lines. The element lookup is passed in as a function because First is a protected member
// of the fixture.
void ExpectAppliedRows(const ColorLoaderResult& result,
                       const std::function<model::elements::ElementProperties(const std::string&)>& first) {
    EXPECT_EQ(result.AllLinesCount, 7);
    // Two vessel lines and two beam lines make four; the second vessel line counts although the
    // first had already coloured its elements. The three skipped ones are the drum line with only
    // an unknown aspect, the unknown attribute and the unreadable colour.
    EXPECT_EQ(result.SucceededCount, 4);
    EXPECT_EQ(result.SkippedCount, 3);
    EXPECT_FALSE(result.RelatedSorvipids.has_value());
    const auto vessel = first("Vessel");
    EXPECT_EQ(vessel.GetFilledColor(), Red);
    const auto beam = first("Beam");
    bool structure = false;
    for (std::int32_t part = 0; part < beam.PartsCount(); ++part) {
        // The third line claims the structure parts for Blue, which leaves only the other parts to
        // the Green of the fourth.
        const bool isStructure = beam.GetPartAspect(part) == testing::SamplePlant::StructureAspect;
        structure = structure || isStructure;
        EXPECT_EQ(beam.GetOverriddenPartColor(part), isStructure ? Blue : Green) << part;
    }
    // Without a structure part the loop above would pass without ever having compared with Blue.
    EXPECT_TRUE(structure);
    EXPECT_FALSE(Coloured(first("Drum"))) << "the drum lines were skipped";
}

TEST_F(ColorFilesPeerTest, AWorkbookFromOpenpyxlColoursTheModelEarliestLineFirst) {
    const auto result =
        Run(std::make_shared<ColorLoader>(model::RegisteredColorLoaderServices(), Workbook(kRows, false),
                                          model::AttributeSource::Default, Keep()));
    ExpectAppliedRows(result, [this](const std::string& type) { return First(type); });
    // Compared as a whole, including the blanks before the line breaks.
    EXPECT_EQ(result.ToString(),
              "Display styles imported: \n- 4 lines successfully \n- 3 lines skipped. \nTotal lines 7.");
}

// Rows and expectations are those of the openpyxl test, so a failure here alone points to the
// legacy format or its conversion.
TEST_F(ColorFilesPeerTest, TheSameWorkbookSavedAsXlsByLibreOffice) {
    const auto result =
        Run(std::make_shared<ColorLoader>(model::RegisteredColorLoaderServices(), Workbook(kRows, true),
                                          model::AttributeSource::Default, Keep()));
    ExpectAppliedRows(result, [this](const std::string& type) { return First(type); });
}

// The text form puts the colour first, then the aspects, each after a semicolon, then the
// condition after "|" or "?". The text has eight lines, but the empty one is not counted, which
// gives the seven that ExpectAppliedRows wants.
TEST_F(ColorFilesPeerTest, ATextColourFile) {
    const std::string text =
        "#FF0000|Type=Vessel\n"
        "\n"
        "#00FF00|Type=Vessel\n"
        "#0000FF;Structure;Nonsense|Type=Beam\n"
        "#00FF00?Type=Beam\n"
        "#00FF00;Nonsense|Type=Drum\n"
        "#00FF00|NoSuchKey=1\n"
        "purple|Type=Drum\n";
    const auto result = Run(std::make_shared<ColorLoader>(model::RegisteredColorLoaderServices(), text,
                                                          model::AttributeSource::Default, Keep()));
    ExpectAppliedRows(result, [this](const std::string& type) { return First(type); });
}

TEST_F(ColorFilesPeerTest, ALineWithoutAspectsFirstColoursTheWholeElementAndLaterAspectLinesChangeNothing) {
    const std::string text =
        "#FF0000|Type=Beam\n"
        "#0000FF;structure|Type=Beam\n";
    const auto result = Run(std::make_shared<ColorLoader>(model::RegisteredColorLoaderServices(), text,
                                                          model::AttributeSource::Default, Keep()));
    // Both lines count: the second names a known aspect, in lower case, and succeeds even though
    // the Red of the first stays on every part.
    EXPECT_EQ(result.SucceededCount, 2);
    EXPECT_EQ(First("Beam").GetFilledColor(), Red);
}

// Takes the place of the group dialog: it records the groups it is offered and answers at once
// with `Answer`, where none means closed without confirming.
class ConfirmGroups final : public model::render::IColorGroupSelection {
public:
    void SelectGroups(const std::vector<std::string>& groups,
                      std::function<void(std::optional<std::vector<std::string>>)> onClosed) override {
        Offered = groups;
        // Called before SelectGroups returns, so the loader must cope with an answer that arrives
        // during its own call.
        onClosed(Answer);
    }
    std::vector<std::string> Offered;
    std::optional<std::vector<std::string>> Answer;
};

TEST_F(ColorFilesPeerTest, GroupsOfAWorkbookAreOfferedAndOnlyTheConfirmedOnesApply) {
    constexpr const char* rows =
        "ws.append(['#FF0000', 'Type=Vessel', None, 'North'])\n"
        "ws.append(['#00FF00', 'Type=Drum', None, 'South'])\n"
        "ws.append(['#0000FF', 'Type=Beam', None, None])\n";
    auto dialog = std::make_shared<ConfirmGroups>();
    core::InstanceLocator::RegisterInstance<model::render::IColorGroupSelection>(dialog, false);
    // Lower case on purpose: the offered group is "North", and the confirmed name has to match it
    // in any letter case.
    dialog->Answer = std::vector<std::string>{"north"};
    auto result =
        Run(std::make_shared<ColorLoader>(model::RegisteredColorLoaderServices(), Workbook(rows, false),
                                          model::AttributeSource::Default, Keep()));
    // The empty name stands for the beam line, which has no group.
    EXPECT_EQ(dialog->Offered, (std::vector<std::string>{"North", "South", ""}));
    EXPECT_EQ(result.SucceededCount, 1);
    // Lines of groups that were not confirmed still belong to the total: three lines, one of them
    // applied.
    EXPECT_EQ(result.AllLinesCount, 3);
    EXPECT_EQ(First("Vessel").GetFilledColor(), Red);
    EXPECT_FALSE(Coloured(First("Drum")));
    EXPECT_FALSE(Coloured(First("Beam"))) << "lines without group are not confirmed";

    // Closed without confirming: zeros, and nothing changes.
    dialog->Answer.reset();
    lastResult = ColorLoaderResult();
    // A value no loader delivers, so the zero expected below can only come from the callback of
    // the second run.
    lastResult.AllLinesCount = -1;
    result = Run(std::make_shared<ColorLoader>(model::RegisteredColorLoaderServices(), Workbook(rows, false),
                                               model::AttributeSource::Default, Keep()));
    EXPECT_EQ(result.AllLinesCount, 0);
    EXPECT_EQ(result.SucceededCount, 0);
    // The Red of the first run is still there; the cancelled run neither removed nor replaced it.
    EXPECT_EQ(First("Vessel").GetFilledColor(), Red);
    // TearDown knows nothing of this registration, so the test removes it itself.
    core::InstanceLocator::UnregisterInstance<model::render::IColorGroupSelection>(dialog.get());
}

// The state a view stores of an element coloured part by part, and that state applied to another element.
TEST_F(ColorFilesPeerTest, AnElementsStateKeepsItsAspectColoursAndAppliesOnlyKnownAspects) {
    namespace M = model::ElementPropertiesDataModel;
    model::elements::ElementProperties beam = First("Beam");
    model::ElementState state;
    EXPECT_FALSE(M::ToElementState(beam, state, aspects.get()))
        << "a visible element without colours stores nothing";

    // Hiding the element is reason enough to store a state, and that state then holds no colour.
    beam.SetEnabled(false);
    EXPECT_TRUE(M::ToElementState(beam, state, aspects.get()));
    EXPECT_EQ(state.CheckState, false);
    EXPECT_FALSE(state.Color.has_value());
    beam.SetEnabled(true);

    // An element of several parts in two colours: the demo plant's elements keep their parts in one
    // aspect, so the later part's colour is the aspect's.
    std::optional<model::elements::ElementProperties> parts;
    for (const auto& id : package->Elements->AllThreeDElements()) {
        if (const auto element = package->Storage().GetElementProperties(id); element.PartsCount() >= 2) {
            parts = element;
            break;
        }
    }
    // Fatal, because the optional is dereferenced from here on.
    ASSERT_TRUE(parts.has_value());
    parts->SetPartColor(0, Red);
    parts->SetPartColor(1, Blue);
    ASSERT_TRUE(M::ToElementState(*parts, state, aspects.get()));
    EXPECT_FALSE(state.Color.has_value()) << "the parts differ";
    ASSERT_TRUE(state.AspectColors.has_value());
    const std::string aspect = aspects->GetAspectName(parts->GetPartAspect(1));
    EXPECT_EQ(state.AspectColors->size(), 1U);
    EXPECT_EQ(state.AspectColors->at(aspect), Blue);

    // Applied with a name the model does not know: the known aspect takes its colour, nothing fails.
    state.AspectColors->emplace("NoSuchAspect", Green);
    // The colours are cleared first, so the Blue expected below can only come from the applied
    // state.
    parts->SetFilledColor(std::nullopt);
    M::ApplyElementState(*parts, state, aspects.get());
    // The state has no colour for the whole element, so Blue arrives through the aspect; the Green
    // of the unknown name must not show.
    EXPECT_EQ(parts->GetFilledColor(), Blue);
}

}  // namespace
}  // namespace qzr::attributes
