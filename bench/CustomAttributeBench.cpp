// Custom attributes at package scale, from one run:
// - colouring a model of 1,000,000 objects by a code-list custom attribute with 100,000 set values: the
//   attribute's set grouped by custom value (as the attribute set loader builds it from its mappings),
//   the element styles, and every element's colour as the mesh controller asks for it when it recolours
//   (the same colouring in the running program, until the picture shows it, is timed by
//   CustomAttributeColoursBench.cpp);
// - reading a definition workbook of 10,000 rows (written by openpyxl) through our reader and the
//   definition builder, against openpyxl in read-only mode reading the same file.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MedianTime.h"
#include "attributes/custom/CodeList.h"
#include "attributes/customattributes/CustomAttributeColorController.h"
#include "attributes/customattributes/CustomAttributeDefinitions.h"
#include "attributes/customattributes/CustomAttributeTestSupport.h"
#include "attributes/keys_and_sets/CustomAttributeSet.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "testing/base/RunCommand.h"

namespace {

using namespace qzr::attributes;

constexpr std::int32_t ObjectCount = 1'000'000;
// It divides ObjectCount evenly, so 1,000,000 / 100,000 gives ten objects for each source value.
// The fixture's element loop and the printed figures both build on this pair.
constexpr std::int32_t SourceValues = 100'000;
constexpr int DefinitionRows = 10'000;

using qzr::benchsupport::SecondsOf;

// Smallest concrete colour controller: the empty UpdateColors means nothing is repainted, so the
// timed work is applying a set and answering GetColor.
class Colors final : public AbstractColorController {
public:
    explicit Colors(std::shared_ptr<CustomAttributeStore> store)
        : AbstractColorController(AttributeSource::Default, std::move(store)) {
        BuildOptions();
    }

protected:
    void UpdateColors(bool) override {}
};

// Holds the model, the "Status" attribute and its code list for the timed runs. Everything
// expensive to prepare happens in the constructor, so that Colour, which is const, can be run
// repeatedly over the same data.
struct ColouringFixture {
    test::StoreFixture Store;
    std::shared_ptr<ChangeableCustomAttribute> Status;

    ColouringFixture() {
        auto list = std::make_shared<CodeList>("Status");
        const char* colours[] = {"#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#00FFFF"};
        for (int i = 0; i < 5; ++i) {
            list->Add("S" + std::to_string(i), ParseHtmlColor(colours[i]));
        }
        std::vector<std::pair<std::string, std::vector<std::int32_t>>> values;
        values.reserve(SourceValues);
        for (std::int32_t v = 0; v < SourceValues; ++v) {
            std::vector<std::int32_t> elements;
            // The stride spreads a value over the whole model: v = 7 takes elements 7, 100007,
            // 200007 and so on up to 900007. The start values are all below the stride, so an
            // element belongs to exactly one source value and the lists together cover all
            // 1,000,000.
            for (std::int32_t e = v; e < ObjectCount; e += SourceValues) {
                elements.push_back(e);
            }
            values.emplace_back("L-" + std::to_string(v), std::move(elements));
        }
        Status = Store.Add("Status", 1, "Line", "S0", values, list);
        // Every source value gets a value of its own.
        for (std::int32_t v = 0; v < SourceValues; ++v) {
            // The codes repeat in a cycle of five: "L-7" gets "S2", since 7 % 5 = 2, and that
            // entry was added with #0000FF. The call passes one element, the first of the ten that
            // carry the source value.
            Status->SetCustomValue(nullptr, "L-" + std::to_string(v), "S" + std::to_string(v % 5),
                                   {test::Element(v)}, false);
        }
    }

    // The set by custom value, the styles, and every element's colour.
    std::size_t Colour(Colors& colors) const {
        // The helpers and the set are built anew in each call, because grouping the mappings by
        // custom value is part of the cost being measured.
        MappingsWithTempData data;
        for (const auto& mapping : *Status->AttributeSourceMappings()) {
            data.emplace_back(mapping,
                              std::make_shared<TempCustomAttributeSetHelper>(mapping, Store.Sets.front()));
        }
        // The set takes over the vector by move, so data must not be read after this line.
        const CustomAttributeSet set("Status", std::move(data));
        colors.ApplyAttributeSet(set);
        std::size_t coloured = 0;
        // Asks for the colours one element at a time. The count makes the answers observable, so
        // the calls cannot be dropped as unused, and main prints it to show how many objects
        // really got a colour.
        for (std::int32_t e = 0; e < ObjectCount; ++e) {
            coloured += colors.GetColor(test::Element(e)).has_value() ? 1 : 0;
        }
        return coloured;
    }
};

ColouringFixture& Fixture() {
    // Built on the first call and then shared by the benchmark and main. Both callers fetch it
    // before their clock starts, so its construction does not count as colouring time.
    static ColouringFixture fixture;
    return fixture;
}

void BM_ColourMillionObjectsByCustomAttribute(benchmark::State& state) {
    auto& fixture = Fixture();
    Colors colors(fixture.Store.Store);
    // The attribute is chosen once, ahead of the loop; only applying its set is repeated.
    colors.SetCurrentAttribute(fixture.Status);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.Colour(colors));
    }
    // Makes the reported rate objects per second rather than whole colourings per second.
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_ColourMillionObjectsByCustomAttribute)->Unit(benchmark::kMillisecond)->Iterations(3);

std::filesystem::path DefinitionPath() {
    return std::filesystem::temp_directory_path() / "qzr_custom_definition_bench.xlsx";
}

// Generates a short Python script, runs it and reports whether it succeeded. Rows share a name in
// groups of four but have filters of their own: i = 5 gives Id 6, "Attribute 1" and "Type=T5". The
// 10,000 rows therefore carry 2,500 distinct names.
bool WriteDefinitionWorkbook() {
    const std::string script =
        "import sys, openpyxl\n"
        "wb = openpyxl.Workbook()\n"
        "ws = wb.active\n"
        "ws.title = 'Definition'\n"
        "ws.append(['Id', 'Name', 'SourceAttribute', 'TargetAttribute', 'Filter', 'DataType', 'DefaultValue',"
        " 'Parameter1', 'Parameter2', 'Parameter3', 'ReadOnly', 'AutoLabeling_Filter'])\n"
        "for i in range(" +
        std::to_string(DefinitionRows) +
        "):\n"
        "    ws.append([i + 1, 'Attribute %d' % (i // 4), 'Tag', None, 'Type=T%d' % i, 'FreeText', 'none',"
        " '40', None, None, 'False', None])\n"
        "wb.save(sys.argv[1])\n";
    const auto scriptPath = std::filesystem::temp_directory_path() / "qzr_custom_definition_bench.py";
    // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
    // and closed before Python opens it.
    std::ofstream(scriptPath) << script;
    const std::string command =
        "/usr/bin/python3 '" + scriptPath.string() + "' '" + DefinitionPath().string() + "'";
    // An import error or a failed save ends Python with a non-zero status, which turns into false
    // here.
    const bool written = std::system(command.c_str()) == 0;
    std::error_code ignored;
    // The error code overload keeps a failed clean-up from throwing and hiding the result of the
    // write.
    std::filesystem::remove(scriptPath, ignored);
    return written;
}

// Runs the steps in the order of their dependencies: the parsed workbook feeds the code lists, and
// both feed the definition builder. It starts from bytes already in memory, so loading the file
// from disk is not in our time.
std::size_t ReadDefinitions(const std::vector<std::uint8_t>& bytes) {
    auto workbook = qzr::shared::ExcelWrapper::OpenXlsx(bytes);
    const auto read = CustomAttributeExcelReader::ParseConfigurationFile(*workbook, AttributeSource::Default);
    const CodeListBuilder lists(read.CodeListEntries, read.LinkedCodeListDependencyGraphs);
    // The source attributes taken as existing, compared without regard to case. "Tag" is the one
    // that the rows of the generated workbook name.
    const std::unordered_set<std::string, qzr::shared::IgnoreCaseHash, qzr::shared::IgnoreCaseEqual> real{
        "Tag"};
    const CustomAttributeDefinitionBuilder builder(read.CustomAttributes, lists.Result, real,
                                                   AttributeSource::Default);
    return builder.Result.size();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Colouring, the best of three runs.
    auto& fixture = Fixture();
    Colors colors(fixture.Store.Store);
    colors.SetCurrentAttribute(fixture.Status);
    // Starts far above any plausible run, so the first measurement replaces it.
    double colouring = 1e9;
    std::size_t coloured = 0;
    for (int i = 0; i < 3; ++i) {
        colouring = std::min(colouring, SecondsOf([&] { coloured = fixture.Colour(colors); }));
    }
    std::printf(
        "colouring %d objects by a custom attribute with %d set values: %.0f ms (goal <= 1000 ms), "
        "%zu coloured\n",
        ObjectCount, SourceValues, colouring * 1000.0, coloured);

    // The file must stay in place until the openpyxl run below has finished, because that run
    // opens it by path; it is removed at the very end.
    if (!WriteDefinitionWorkbook()) {
        std::printf("openpyxl could not write the definition workbook\n");
        return 1;
    }
    std::ifstream in(DefinitionPath(), std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a vector.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    double ours = 1e9;
    std::size_t definitions = 0;
    // Best of five, matching the five rounds in the Python script, so that both sides get the same
    // chance of an undisturbed run.
    for (int i = 0; i < 5; ++i) {
        ours = std::min(ours, SecondsOf([&] { definitions = ReadDefinitions(bytes); }));
    }
    // openpyxl in its fastest (read-only) mode, timed inside Python (without the interpreter's start-up),
    // touching every cell of the sheet.
    const std::string command =
        "/usr/bin/python3 -c 'import sys, time, openpyxl\n"
        "best = 1e9\n"
        "for _ in range(5):\n"
        "    t = time.perf_counter()\n"
        "    wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "    n = sum(1 for row in wb[\"Definition\"].iter_rows(values_only=True) for v in row if v is not "
        "None)\n"
        "    wb.close()\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "print(best)' '" +
        DefinitionPath().string() + "'";
    int status = -1;
    const std::string line = qzr::testing::CommandOutput(command, &status);
    // Both checks are needed before the conversion: strtod returns 0 for text that is no number,
    // and the ratio would then be printed as 0 instead of as a failure.
    if (line.empty() || status != 0) {
        std::printf("openpyxl could not read the definition workbook\n");
        return 1;
    }
    const double theirs = std::strtod(line.c_str(), nullptr);
    std::printf(
        "reading a definition workbook of %d rows (%zu definitions): ours %.1f ms, openpyxl read-only "
        "%.1f ms, openpyxl / ours = %.1f (goal >= 10)\n",
        DefinitionRows, definitions, ours * 1000.0, theirs * 1000.0, theirs / ours);
    std::filesystem::remove(DefinitionPath());
    return 0;
}
