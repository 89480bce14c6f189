// Symbol definition and configuration workbooks written by openpyxl, read through our workbook reader,
// rendered, and the rendered meshes read back by the asset importer's command line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "math/algebra/DiagnosticTrace.h"
#include "math/mesh/PlyFileSaver.h"
#include "math/symbols/Aspect.h"
#include "math/symbols/Base.h"
#include "math/units/Units.h"
#include "shared/spreadsheet/Excel.h"
#include "shared/spreadsheet/SpreadsheetExcelProvider.h"
#include "symbols/ConfigurationFile.h"
#include "symbols/Symbol.h"
#include "testing/base/RunCommand.h"

namespace qzr::symbols {
namespace {

using testing::RunCommand;

// The configuration: metres, millimetres with a decimal comma, degrees, one attribute in millimetres, a
// male piping port, an aspect of bit 19 and the colour of aspect 1.
constexpr const char* kConfigurationScript = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active; ws.title = 'Units'
for r in range(1, 4): ws.cell(r, 1, 'header'); ws.cell(r, 2, 'header')
rows = [('length', ' ', 'm', 'metre', 0, 1, None, 1), ('length', ' ', 'mm', 'millimetre', 0, '0,001', None, 0),
        ('plane angle', '', 'deg', 'degree', 0, 0.0174532925199433, None, 0)]
for i, (q, sp, sym, name, add, fac, base, std) in enumerate(rows):
    r = 4 + i
    ws.cell(r, 2, q); ws.cell(r, 4, sp); ws.cell(r, 5, sym); ws.cell(r, 6, name); ws.cell(r, 8, add)
    ws.cell(r, 9, fac); ws.cell(r, 13, std)
ws = wb.create_sheet('ReservedWords'); ws['A1'] = 'Word'; ws['A2'] = 'sin'; ws['D2'] = 'blue'; ws['A3'] = 'cos'
ws = wb.create_sheet('Attributes')
ws.append(['Path', 'Interface', 'Category', 'Attribute', 'User', 'Type', 'UnitsType', 'Primary'])
ws.append(['', 'IJUAValve', 'Dimensions', 'LenM', 'Length', 'Double', 'Distance', 'mm'])
ws.append(['', 'ijuavalve', 'Dimensions', 'lenm', 'Again', 'Double', 'Distance', 'm'])
ws = wb.create_sheet('PipingPortMapping')
ws.append(['Parameter', 'Value', 'CodelistValue'])
ws.append(['EndPreparation', 21, 'Flanged']); ws.append(['EndStandard', 5, 'Standard'])
male = ['Name', 'EndPractice', 'EndPreparation', 'EndStandard', 'FlangeOrHubOutsideDiameter', 'FlangeOrHubThickness',
        'FlangeOrMechanicalGrooveWidth', 'FlangeProjection', 'FlangeProjectionOrSocketOffset', 'FlowDirection', 'ID',
        'LinerThicknessAtFaceOfFlange', 'LinerThicknessAtInsideDiameter', 'NPD', 'NPDUnitType', 'PipingInsideDiameter',
        'PipingOutsideDiameter', 'PipingPointBasis', 'PortIndex', 'PressureRating', 'RaisedFaceOrSocketDiameter',
        'RatingPractice', 'ReinforcedWallThickness', 'SchedulePractice', 'ScheduleThickness', 'SeatingDepth',
        'SeatingOrGrooveOrSocketDepth', 'TerminationClass', 'TerminationSubClass', 'WallThickness']
ws = wb.create_sheet('PipingPortsMale'); ws.append(male)
values = {'Name': 'DN50', 'EndPractice': 5, 'EndPreparation': 21, 'EndStandard': 5, 'FlangeOrHubOutsideDiameter': '165 mm',
          'FlangeOrHubThickness': '20 mm', 'PipingOutsideDiameter': '60 mm', 'PipingInsideDiameter': '52 mm',
          'RaisedFaceOrSocketDiameter': '102 mm', 'PressureRating': 'PN16', 'TerminationClass': 10, 'NPD': 50}
ws.append([values.get(name) for name in male])
ws = wb.create_sheet('AspectCode')
ws.append(['Marker', 'Name', '', 'Bit'])
ws.append(['before', 'Ignored', '', 25]); ws.append(['start']); ws.append(['x', 'My Aspect', '', 19])
ws.append(['!', 'Skipped', '', 20]); ws.append(['x', 'Low', '', 12]); ws.append(['END'])
ws = wb.create_sheet('AspectViewStyle')
ws.append(['Bit', 'Pattern', 'A', 'R', 'G', 'B']); ws.append([0, 'FF' * 128, 255, 10, 20, 30])
wb.save(sys.argv[1])
)";

// A symbol of version 17 whose node XML spreads over three cells: a box sized by the parameter L1, a
// cylinder of negative formula results in a raised union, a piping connector on port 1, and two variants
// converted from millimetres.
constexpr const char* kSymbolScript = R"(
import sys, openpyxl
def p(name, value, kind='Parameter', quantity='length'):
    return '<node Name="%s" Type="%s" Value="%s" Quantity="%s" Visible="-1"/>' % (name, kind, value, quantity)
def g(name, kind, children, value=''):
    return '<node Name="%s" Type="%s" Value="%s" Visible="-1">%s</node>' % (name, kind, value, children)
port = g('PipingPort1', 'PipingPort', p('Name', "'", 'Text', '') + p('TerminationClass', '10', quantity='number') +
         ''.join(p(n, '0') for n in ['FlangeOrHubOutsideDiameter', 'FlangeOrHubThickness', 'PipingInsideDiameter',
                 'PipingOutsideDiameter', 'FlangeProjectionOrSocketOffset', 'RaisedFaceOrSocketDiameter',
                 'SeatingOrGrooveOrSocketDepth']))
box = g('Box', 'Box', g('Geometry', 'Geometry', p('L1', 'L1') + p('L2', 'L1 / 2') + p('L3', '0.1')), '1')
cyl = g('Cylinder', 'Cylinder', g('Geometry', 'Geometry', p('L1', '-L1') + p('D1', '0.1 - L1')), '1')
union = g('Union', 'Union', g('Geometry', 'Geometry', cyl) +
          g('Translation', 'Translation', p('X', '0') + p('Y', '0') + p('Z', '1')))
nozzle = g('Nozzle', 'PipingConnector', p('UsesPipingPort', 'PipingPort1', 'Text', '') + p('L1', '0.1') +
           g('Translation', 'Translation', p('X', 'L1') + p('Y', '0') + p('Z', '0')), '1')
xml = g('Project', 'Project', g('Settings', 'Settings', g('Description', 'Description', p('Name', "'x", 'Text', ''))) +
        g('Symbol', 'Symbol', g('Parameters', 'Parameters', p('L1', '0') + port) +
          g('Geometry', 'Geometry', box + union + nozzle)))
wb = openpyxl.Workbook()
ws = wb.active; ws.title = 'Code'
ws['A1'] = 'Version'; ws['A2'] = 17
third = len(xml) // 3
for i, part in enumerate([xml[:third], xml[third:2 * third], xml[2 * third:]]):
    ws.cell(3 + i, 1, part)
ws = wb.create_sheet('Symbol')
ws['A1'] = 'Start'
ws.append([None, 'Name', 'L1', 'PipePort1'])
ws.append([None, 'Small', 500, '1:DN50'])
ws.append([None, None, 700, 'skipped'])
ws.append([None, 'Large', 1000, '1'])
ws.append(['Mapping', 'SmartPlant 3D', 'LenM:L1', 'pp:PipePort1'])
ws.append(['End'])
wb.save(sys.argv[1])
)";

// Returns an empty string for a shape without command lines, so a failed search shows up as a test
// failure and not as a read past the end.
std::string FirstLine(const math::ShapeDefinition& shape) {
    for (const auto& line : shape.CommandString()) {
        return line;
    }
    return {};
}

// Gives each test its own directory contents and a freshly loaded configuration. The interpreter's
// tables are static, so SetUp fills them again before each test body; the tests add their own
// Symbol and workbook on top.
class SymbolWorkbookPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side from overwriting or deleting
        // each other's files.
        _dir = std::filesystem::temp_directory_path() / ("qzr_symbols_peer_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
        _excel =
            std::make_shared<shared::workbook::Excel>(std::make_shared<shared::SpreadsheetExcelProvider>());
        auto configuration = Open(kConfigurationScript, "configuration.xlsx");
        // A fatal failure here makes the framework skip the test body, so no test runs on
        // half-filled tables; TearDown still removes the directory.
        ASSERT_TRUE(ConfigurationFile::Load(*configuration, true));
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    // Runs a Python script that writes a workbook and opens the result. The script file is
    // overwritten on each call, while the workbook keeps the name passed in.
    std::shared_ptr<shared::workbook::Workbook> Open(const char* script, const std::string& name) {
        const auto scriptPath = _dir / "script.py";
        // The temporary stream is destroyed at the end of this statement, which flushes the script
        // to disk before Python starts.
        std::ofstream(scriptPath) << script;
        const auto path = _dir / name;
        int status = 0;
        const auto output =
            RunCommand("/usr/bin/python3 '" + scriptPath.string() + "' '" + path.string() + "'", status);
        // EXPECT is needed here because the ASSERT macros return without a value and do not
        // compile in a function with a result. The script's output becomes the failure message.
        EXPECT_EQ(status, 0) << output;
        std::ifstream in(path, std::ios::binary);
        return _excel->Workbooks()->Open(in);
    }

    std::filesystem::path _dir;
    std::shared_ptr<shared::workbook::Excel> _excel;
};

TEST_F(SymbolWorkbookPeerTest, TheConfigurationFillsTheInterpretersTables) {
    ASSERT_EQ(math::Units::Items().size(), 3u);
    // The sheet holds this factor as the text "0,001", so the decimal comma has to be turned into
    // a point.
    EXPECT_EQ(math::Units::Find("mm")->Factor(), "0.001");
    EXPECT_EQ(*math::Base::UnitKeywords, " deg m mm deg ");
    EXPECT_EQ(math::Base::PlaneAngleSiBaseUnit, "rad");
    // "cos" is also listed, but has no "blue" in column D.
    EXPECT_EQ(ConfigurationFile::BlueKeywords, " sin ");
    // The two attribute rows differ in letter case and unit. They count as one attribute, and the
    // first row's mm stays.
    ASSERT_EQ(ConfigurationFile::SymbolAttributes.size(), 1u);
    EXPECT_EQ(ConfigurationFile::SymbolAttributes[0].PrimaryUnits, "mm");
    ASSERT_EQ(math::Base::PipingPortMappings.size(), 1u);
    const auto& port = *math::Base::PipingPortMappings.begin();
    // The port sheet holds the number 21, which the mapping sheet translates to this name.
    EXPECT_EQ(port.EndPreparation, "Flanged");
    EXPECT_EQ(port.FlangeOrHubOutsideDiameter, "165 mm");
    // Text gets the leading apostrophe, the number 10 below stays bare, and the blank
    // FlangeProjection cell turns into a zero length.
    EXPECT_EQ(port.PressureRating, "'PN16");
    EXPECT_EQ(port.TerminationClass, "10");
    EXPECT_EQ(port.FlangeProjection, "0 mm");
    // Bit 19 gives the key 1 << 19 = 524288, and the space in "My Aspect" is dropped. Bit 20 is
    // absent because its row is marked "!", bit 25 because it stands above the start marker.
    EXPECT_EQ(math::Aspect::List.at(524288), "MyAspect");
    EXPECT_FALSE(math::Aspect::List.contains(1 << 20));
    EXPECT_FALSE(math::Aspect::List.contains(1 << 25));
    // The sheet orders the channels A, R, G, B, while Color32 takes alpha last. Bit 0 becomes the
    // key 1 << 0 = 1.
    EXPECT_EQ(math::Aspect::Color.at(1), math::types::Color32(10, 20, 30, 255));
    // These names do not occur in the workbook, so they must be present whatever the aspect sheet
    // lists.
    EXPECT_EQ(math::Base::ParserDictionary.at("SimplePhysical"), "1");
    EXPECT_EQ(math::Base::ParserDictionary.at("Centerline"), "512");
}

// Follows one symbol from workbook to mesh: table contents, evaluated parameters, rendered shapes,
// and then two ways of feeding in a value that is not a number. The steps build on each other,
// since they change the same tree.
TEST_F(SymbolWorkbookPeerTest, AWorkbookWithVariantsRendersToShapes) {
    Symbol symbol;
    auto workbook = Open(kSymbolScript, "symbol.xlsx");
    ASSERT_TRUE(symbol.LoadExcelFile(*workbook));
    // Variant rows, the renamed port column, the mapping row, and the skipped nameless row.
    ASSERT_EQ(symbol.RowCount(), 2);
    EXPECT_EQ(symbol.Variants.Cell(0, "Name"), "Small");
    EXPECT_EQ(symbol.Variants.Cell(1, "Name"), "Large");
    // The value from the sheet stays as it is, because the mapping row fills blank cells only.
    EXPECT_EQ(symbol.Variants.Cell(1, "PipingPort1"), "1");
    EXPECT_EQ(symbol.Variants.Cell(2, "PipingPort1"), "PP:PipingPort1");
    // Variant 0: 500 mm and the port of the mapping.
    symbol.CheckChildNodes(*symbol.GetNode("Project"), false);
    // The mapping "LenM:L1" selects the attribute LenM, whose unit is mm, so 500 becomes 0.5.
    EXPECT_EQ(symbol.CalculateExpression("L1"), "0.5");
    EXPECT_EQ(symbol.CalculateExpression("PipingPort1"), "1");
    // The cell "1:DN50" was split: 1 is the port's value, and the fields come from DN50, whose 165
    // mm reads as 0.165 in metres.
    EXPECT_EQ(symbol.CalculateExpression("PipingPort1.FlangeOrHubOutsideDiameter"), "0.165");
    EXPECT_EQ(symbol.GetTreeCell("Settings.Description.Name")->Formula, "'Small");

    std::vector<std::string> warnings;
    // The lambda holds a reference to the local vector, so the sink must be removed before the
    // test returns.
    math::DiagnosticTrace::SetSink(
        [&](std::string_view message, std::string_view) { warnings.emplace_back(message); });
    auto shapes = symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0");
    // Box, cylinder and connector, in the order of the XML. The union adds no shape of its own,
    // but its translation by Z = 1 shows in the cylinder's command line.
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_NE(FirstLine(*shapes[0]).find("PlaceBox"), std::string::npos);
    EXPECT_NE(FirstLine(*shapes[1]).find(" 0 0 1"), std::string::npos);
    // The connector has no command line; it stands where its translation formula puts it.
    EXPECT_DOUBLE_EQ(shapes[2]->Translation().X, 0.5);

    // Each rendered mesh goes to the importer, which must count what we wrote. The cylinder's formulas
    // give a negative length and diameter; it is meshed, not dropped.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        // With L1 = 0.5 the cylinder's length is -0.5 and its diameter 0.1 - 0.5 = -0.4.
        const auto mesh = shapes[i]->GetMesh(12);
        ASSERT_GT(mesh.Triangles.size(), 0u) << i;
        const auto file = _dir / ("shape" + std::to_string(i) + ".ply");
        {
            // The enclosing braces close the file, so its contents are complete before the
            // importer reads it.
            std::ofstream out(file);
            for (const std::string& line : math::PlyFileSaver::PlyString(mesh)) {
                out << line << '\n';
            }
        }
        int status = 0;
        // The -r option imports without post-processing, so the counts are those of the file and
        // not of a mesh with joined vertices. Error output is merged in to appear in the assertion
        // message.
        const auto info = RunCommand("assimp info '" + file.string() + "' -r 2>&1", status);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(info, match, std::regex(R"(Vertices:?\s+(\d+))"))) << info;
        EXPECT_EQ(match[1].str(), std::to_string(mesh.GetVertices(false).Count()));
        ASSERT_TRUE(std::regex_search(info, match, std::regex(R"(Faces:?\s+(\d+))"))) << info;
        // Triangles is a flat list of indices, three to a face.
        EXPECT_EQ(match[1].str(), std::to_string(mesh.Triangles.size() / 3));
    }
    EXPECT_TRUE(warnings.empty());

    // Variant 1. A formula result that is not a number becomes an error value, which the box reads as
    // 0: no NaN reaches the geometry.
    symbol.TransferRow(1);
    symbol.CheckChildNodes(*symbol.GetNode("Project"), false);
    EXPECT_EQ(symbol.CalculateExpression("L1"), "1");
    // Goes straight to the tree: TransferParameter would have stored "NaN" as text, because it
    // starts with a letter.
    symbol.SetTreeParameter("L1", "NaN");
    symbol.CheckChildNodes(*symbol.GetNode("Project"), false);
    EXPECT_EQ(symbol.GetNode("Project.Symbol.Geometry.Box.Geometry.L1")->Status(), "!");
    shapes = symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0");
    ASSERT_EQ(shapes.size(), 3u);
    // Kept in a variable so that the mesh outlives the loop over its vertices.
    const math::PseudoMesh mesh = shapes[0]->GetMesh(12);
    for (const auto& vertex : mesh.GetVertices(false)) {
        EXPECT_TRUE(std::isfinite(vertex.X) && std::isfinite(vertex.Y) && std::isfinite(vertex.Z));
    }
    EXPECT_TRUE(warnings.empty());
    // A value that is not finite in a cell still gives the item its shape: an empty mesh and one warning.
    symbol.GetTreeCell("Geometry.Box.Geometry.L1")->SetNumericValue("NaN");
    // CheckChildNodes is not called after the cell was changed, so rendering meets the NaN itself
    // and not the error value of the previous step.
    shapes = symbol.RenderShapes("Project.Symbol.Geometry", math::Matrix4D::Identity, "0");
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_TRUE(shapes[0]->GetMesh(12).Triangles.empty());
    // The list was still empty just before, so this warning belongs to the NaN box.
    EXPECT_EQ(warnings.size(), 1u);
    // Detaches the sink while the vector it refers to still exists.
    math::DiagnosticTrace::SetSink(nullptr);
}

// This workbook lacks the variant sheet as well, but the "Code" sheet is looked up first, so the
// result is false and not the exception for a missing "Symbol" sheet.
TEST_F(SymbolWorkbookPeerTest, AWorkbookWithoutCodeSheetIsRefused) {
    Symbol symbol;
    auto workbook = Open(
        "import sys, openpyxl\nwb = openpyxl.Workbook()\nwb.active.title = 'Other'\nwb.save(sys.argv[1])\n",
        "empty.xlsx");
    EXPECT_FALSE(symbol.LoadExcelFile(*workbook));
}

}  // namespace
}  // namespace qzr::symbols
