// The centre-of-gravity report as openpyxl reads it, written by the whole export: results of the controller,
// the chosen file, the additional attributes loaded for it.

#include "tools/cog/COGExporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/jobs/ExecutionController.h"
#include "core/state/GuiStateHandler.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "testing/base/RunCommand.h"
#include "testing/core/FrameDriver.h"
#include "tools/cog/CenterOfGravityController.h"

namespace qzr::tools {
namespace {

using math::types::Bounds;
using math::types::Vector3;

// Supplies a zero translation, so coordinates in the attribute texts come out in the report
// unchanged.
class NoTranslation final : public math::IGeometryTranslationProvider {
public:
    std::optional<math::Vector3D> GeometryTranslation() const override { return math::Vector3D(); }
};

class COGExporterPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        math::Extensions::SetGeometryTranslationProvider(_translation);
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        _dir = std::filesystem::temp_directory_path() / ("qzr_cog_peer_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override {
        // The provider is global, so it is taken back to keep it from reaching later tests.
        math::Extensions::SetGeometryTranslationProvider(nullptr);
        std::filesystem::remove_all(_dir);
    }

    static ElementIdentifier Element(std::int32_t id) { return {id, model::elements::ElementSource::ThreeD}; }

    // The controller over elements 0..n-1, each in a 10 m box at the origin; `values` are what the
    // attribute loading delivers (the calculation's and the report's requests alike).
    CenterOfGravityEnvironment Environment(std::size_t count) {
        CenterOfGravityEnvironment env;
        env.Executor = [this] { return &executor; };
        env.ShownElements = [count] {
            std::vector<ElementIdentifier> shown;
            for (std::size_t i = 0; i < count; ++i) {
                shown.push_back(Element(static_cast<std::int32_t>(i)));
            }
            return shown;
        };
        // The first vector is the centre: every element's box is centred on the origin, so an
        // element placed by its box adds weight to the approximated result but nothing to its
        // coordinates.
        env.Bounds = [](const ElementIdentifier&) {
            return std::optional(Bounds(Vector3(0, 0, 0), Vector3(20, 20, 20)));
        };
        // Answers within the call and ignores the requested names. The exporter therefore has its
        // attributes before the file chooser is even asked.
        env.LoadAttributes = [this](std::vector<std::string>,
                                    std::function<void(ElementAttributeTexts)> done) { done(values); };
        env.ShowMessage = [this](const std::string& text, const std::string&) { messages.push_back(text); };
        return env;
    }

    // An empty `path` plays the user who cancels. The choice is also answered within the call, so
    // a cancelled export is over when Export returns.
    COGExportUserInterface Interface(std::optional<std::string> path) {
        COGExportUserInterface ui;
        ui.ChooseSaveFile = [path](const std::string& extension,
                                   std::function<void(std::optional<std::string>)> chosen) {
            EXPECT_EQ(extension, "xlsx");
            chosen(path);
        };
        // Calls that hide the display are left out. Finish hides it with a progress of 1, which
        // would otherwise be the last recorded value.
        ui.Progress = [this](bool shown, const std::string&, float progress) {
            if (shown) {
                progresses.push_back(progress);
            }
        };
        ui.ShowMessage = [this](const std::string& text, const std::string&) { messages.push_back(text); };
        return ui;
    }

    // Prints one line per filled cell: coordinate, kind and value. Numbers go through float so
    // that 1 and 1.0 read the same, and bool is excluded first because Python counts it as an int.
    std::string Openpyxl(const std::string& workbook) {
        const auto script = _dir / "read.py";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before Python starts.
        std::ofstream(script) << "import sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print(ws.title)\n"
                                 "for row in ws.iter_rows():\n"
                                 "    for c in row:\n"
                                 "        v = c.value\n"
                                 "        if v is None: continue\n"
                                 "        number = isinstance(v, (int, float)) and not isinstance(v, bool)\n"
                                 "        print(c.coordinate, 'num' if number else type(v).__name__, "
                                 "float(v) if number else v)\n";
        int status = 0;
        const std::string output =
            testing::RunCommand("/usr/bin/python3 '" + script.string() + "' '" + workbook + "'", status);
        EXPECT_EQ(status, 0) << output;
        return output;
    }

    std::shared_ptr<NoTranslation> _translation = std::make_shared<NoTranslation>();
    std::filesystem::path _dir;
    // Must be declared before `frames`, which is built from it.
    core::ExecutionController executor;
    testing::FrameDriver frames{executor};
    core::GuiStateHandler state;
    ElementAttributeTexts values;
    std::vector<std::string> messages;
    std::vector<float> progresses;
};

// Element 1 has no centre, so it is missing from the total and enters the approximated result at
// its box centre. X is (1*1 + 3*0) / 4 = 0.25, Y is 2 / 4 = 0.5 and Z is 0.5 / 4 = 0.125, with a
// weight of 4. The torque columns of element 0 are its centre times its weight of 1.
TEST_F(COGExporterPeerTest, TheReportHoldsTheSummaryAndARowPerElementWithTheAttributesInUse) {
    values.insert({Element(0), AttributeTexts{{"Uid", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
                                              {"QZRC FileName", "Area1.qzrc"},
                                              {"DryWeight", "1 kg"},
                                              {"Dry CG X", "1 m"},
                                              {"Dry CG Y", "2 m"},
                                              {"Dry CG Z", "0.5 m"},
                                              {"Item Name", "Pump"}}});
    // Weight without centre, and centre without weight.
    values.insert({Element(1), AttributeTexts{{"Uid", "P-101"}, {"DryWeight", "3 kg"}}});
    // Without a weight this element changes neither result. Its row shows the centre, a weight of
    // 0 and empty torque cells.
    values.insert(
        {Element(2),
         AttributeTexts{{"Uid", "P-102"}, {"Dry CG X", "1 m"}, {"Dry CG Y", "1 m"}, {"Dry CG Z", "1 m"}}});
    // Declared before the exporter, which keeps a reference to it and must be destroyed first.
    CenterOfGravityController controller(Environment(3));
    const std::string path = (_dir / "cog.xlsx").string();
    COGExporter exporter(controller, Interface(path));

    // Nothing calculated yet: refused.
    exporter.Export();
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Switch the centre of gravity on and wait for its result before exporting it."});
    messages.clear();

    // The switch starts the calculation, which needs frames to finish; the limit of 20 makes a
    // stuck one fail here instead of hanging.
    state.Set(core::ConfigKey::CenterOfGravity, true);
    ASSERT_TRUE(frames.RunUntil([&] { return controller.HasResults(); }, 20));
    exporter.Export();
    ASSERT_TRUE(frames.RunUntil([&] { return !exporter.Running(); }, 50));
    EXPECT_EQ(messages, std::vector<std::string>{"The report was created.\n" + path});
    // The first and last stages shown are the layout at 0.1 and the saving at 0.8.
    EXPECT_EQ(progresses.front(), 0.1F);
    EXPECT_EQ(progresses.back(), 0.8F);
    // Total: 1 kg at (1, 2, 0.5); approximated: with 3 kg at the box centre (the origin).
    EXPECT_EQ(Openpyxl(path),
              "New Worksheet\n"
              "A1 str Center of Gravity analysis\n"
              "A3 str Status: Dry\n"
              "B5 str TotalCOG X\nC5 num 1.0\nE5 str ApproximatedCOG X\nF5 num 0.25\n"
              "B6 str TotalCOG Y\nC6 num 2.0\nE6 str ApproximatedCOG Y\nF6 num 0.5\n"
              "B7 str TotalCOG Z\nC7 num 0.5\nE7 str ApproximatedCOG Z\nF7 num 0.125\n"
              "B8 str Total Weight\nC8 num 1.0\nE8 str Approximated Weight\nF8 num 4.0\n"
              "A11 str Uid\nB11 str QZRC FileName\nC11 str Dry CG X\nD11 str Dry CG Y\nE11 str Dry CG Z\n"
              "F11 str DryWeight\nG11 str Torque X\nH11 str Torque Y\nI11 str Torque Z\nJ11 str Item Name\n"
              "A12 str 6f9619ff-8b86-d011-b42d-00c04fc964ff\nB12 str Area1.qzrc\nC12 num 1.0\nD12 num 2.0\n"
              "E12 num 0.5\nF12 num 1.0\nG12 num 1.0\nH12 num 2.0\nI12 num 0.5\nJ12 str Pump\n"
              "A13 str P-101\nF13 num 3.0\n"
              "A14 str P-102\nC14 num 1.0\nD14 num 1.0\nE14 num 1.0\nF14 num 0.0\n");
}

// Both exporters share one controller, which also shows that a cancelled export leaves the results
// usable for the next.
TEST_F(COGExporterPeerTest, ACancelledChoiceWritesNothingAndAFailedSaveIsReported) {
    values.insert({Element(0), AttributeTexts{{"Uid", "P-1"}, {"DryWeight", "1 kg"}}});
    CenterOfGravityController controller(Environment(1));
    state.Set(core::ConfigKey::CenterOfGravity, true);
    ASSERT_TRUE(frames.RunUntil([&] { return controller.HasResults(); }, 20));

    COGExporter cancelled(controller, Interface(std::nullopt));
    cancelled.Export();
    // No frame has run yet: cancelling finishes the export before a routine is started.
    EXPECT_FALSE(cancelled.Running());
    EXPECT_TRUE(messages.empty());

    // The directory "missing" is never created and an output stream does not create it, so opening
    // the file fails.
    const std::string unwritable = (_dir / "missing" / "cog.xlsx").string();
    COGExporter failing(controller, Interface(unwritable));
    failing.Export();
    ASSERT_TRUE(frames.RunUntil([&] { return !failing.Running(); }, 50));
    // One message exactly: a failed save must not also claim that the report was created.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("The file cannot be saved.: " + unwritable)) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(unwritable));
}

// Calls WriteReport directly with bare items that hold only an identifier, so the pauses are
// tested without controller, attributes or file.
TEST_F(COGExporterPeerTest, LargeReportsPauseEvery8000Rows) {
    COGItems items;
    for (std::int32_t i = 0; i < 20000; ++i) {
        items.push_back(std::make_shared<COGItem>(Element(i)));
    }
    CenterOfGravityService results({}, std::nullopt, "");
    results.CalculateCOG({});
    auto workbook = shared::ExcelWrapper::CreateNew();
    std::vector<std::size_t> pauses;
    auto routine = COGExporter::WriteReport(*workbook, items, results, COGAttributeConfig::Default(), {},
                                            [&](std::size_t index, std::size_t) { pauses.push_back(index); });
    // Stepping by hand replaces the frames; the loop ends when the routine has written its last
    // row.
    while (routine.Step()) {
    }
    EXPECT_EQ(pauses, (std::vector<std::size_t>{0, 8000, 16000}));
    // The 11 rows of summary and headers come first, so the last item lies in row index 20010.
    EXPECT_EQ(workbook->CellRangeRows(), 11 + 20000);
}

}  // namespace
}  // namespace qzr::tools
