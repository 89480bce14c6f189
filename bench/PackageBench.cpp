// A package of ten conditions evaluated over a model by the package executor, as the packages panel runs
// it: milliseconds for the package (goal <= 500 ms at 10^6 objects) and the share of them spent reading
// attributes (the same package with only its attribute conditions, against the whole). The seven
// attribute conditions combine "And", "Or" and "And Not"; a volume, a group and a nearness condition
// complete the ten. QZR_PACKAGE_BENCH_PACKAGE names a package folder written by qzr-make-sample (for
// instance with --objects 1000000); without it a plant of 1000000 objects is written to a temporary folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FixedGeometryTranslation.h"
#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/ElementStorage.h"
#include "packages/PackageExecutor.h"
#include "packages/PackageJson.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

namespace P = qzr::packages;
namespace A = qzr::attributes;

struct WrittenPackage {
    std::filesystem::path Root =
        std::filesystem::temp_directory_path() / ("qzr_package_bench_" + std::to_string(::getpid()));
    WrittenPackage() {
        qzr::testing::SamplePackage::Write(qzr::testing::SamplePlant::Build(1'000'000), Root);
    }
    ~WrittenPackage() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
};

std::filesystem::path BenchPackage() {
    if (const char* named = std::getenv("QZR_PACKAGE_BENCH_PACKAGE"); named && *named) {
        return named;
    }
    static WrittenPackage written;
    return written.Root;
}

const char* AttributeConditions =
    R"({"Type":"Attribute","Parameters":["Type","==","Beam"]},)"
    R"({"Type":"Attribute","Consolidation":"Or","Parameters":["Type","==","Vessel"]},)"
    R"({"Type":"Attribute","Consolidation":"Or","Parameters":["Type","Like","Dr*"]},)"
    R"({"Type":"Attribute","Consolidation":"Or","Parameters":["Service","Like","*water*"]},)"
    R"({"Type":"Attribute","Consolidation":"And Not","Parameters":["Profile","==","IPE 300"]},)"
    R"({"Type":"Attribute","Consolidation":"Or","Parameters":["Tag","Like","*1?"]},)"
    R"({"Type":"Attribute","Consolidation":"And","Parameters":["Type","!=","Tank"]})";

std::string PackageText(bool attributesOnly) {
    std::string conditions = AttributeConditions;
    if (!attributesOnly) {
        conditions +=
            R"(,{"Type":"Volume","Consolidation":"Or","Parameters":["Overlaps",-1e6,-1e6,-1e6,1e6,1e6,1e6]},)"
            R"({"Type":"Group","Consolidation":"And Not","SubConditions":[{"Type":"Volume","Parameters":)"
            R"(["Includes",0,0,0,1,1,1]}]},)"
            R"({"Type":"SorviVolume","Consolidation":"Or","Parameters":[0.5],"SubConditions":[{"Type":)"
            R"("Volume","Parameters":["Includes",0,0,0,0.001,0.001,0.001]}]})";
    }
    return R"({"Packages":{"Bench":{"Conditions":[)" + conditions + "]}}}";
}

int LastFrames = 0;

double RunOnce(A::test::AttributePackage& package, bool attributesOnly, std::int32_t& found) {
    auto tree = std::make_shared<P::PackagesTree>(nullptr);
    P::LoadingResult loaded = P::JsonLoader().ParseRawJson(PackageText(attributesOnly));
    if (!loaded.HasContent()) {
        std::fprintf(stderr, "%s\n", loaded.ErrorsToString(-1).c_str());
        std::exit(1);
    }
    tree->AddFromFolder(*loaded.RootFolder);
    const int framesBefore = package.Env.Frames.FramesRun();
    const auto start = std::chrono::steady_clock::now();
    // The package alone, as a show-only test of one row (no recount of the rest of the tree).
    const P::PackageServices services{
        [&package] { return package.Elements.get(); }, {}, [&package] { return &package.Env.Executor; }, {}};
    package.Run(std::make_shared<P::PackageTestingFilter>(
        tree, tree->RootItems().back(), P::PackageTestingFilter::Mode::HighLight, services));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    found = tree->RootItems().back()->Count().value_or(-1);
    LastFrames = package.Env.Frames.FramesRun() - framesBefore;
    return ms;
}

void BM_TenConditionPackage(benchmark::State& state) {
    // Conversions hold the provider weakly: it lives as long as the benchmark.
    static const auto translation = std::make_shared<qzr::bench::FixedGeometryTranslation>();
    qzr::math::Extensions::SetGeometryTranslationProvider(translation);
    const auto root = BenchPackage();
    A::test::AttributePackage package(root, qzr::testing::PackageWriter(root).Prefix());
    package.LoadKeys();
    std::int32_t found = 0;
    std::int32_t foundByAttributes = 0;
    // The first run reads the attribute sets; the later ones find them parsed.
    RunOnce(package, true, foundByAttributes);
    std::vector<double> whole;
    std::vector<double> attributes;
    for (auto _ : state) {
        whole.push_back(RunOnce(package, false, found));
        state.counters["frames"] = LastFrames;
        attributes.push_back(RunOnce(package, true, foundByAttributes));
    }
    std::sort(whole.begin(), whole.end());
    std::sort(attributes.begin(), attributes.end());
    const double wholeMs = whole[whole.size() / 2];
    const double attributeMs = attributes[attributes.size() / 2];
    state.counters["elements"] = static_cast<double>(package.Storage().ElementsCount());
    state.counters["package_ms"] = wholeMs;
    state.counters["attribute_share"] = attributeMs / wholeMs;
    std::printf(
        "package of 10 conditions over %d objects: median %.0f ms (goal <= 500 ms at 10^6 objects), of which "
        "reading attributes %.0f ms (%.0f%%); %d found (%d by the attribute conditions)\n",
        package.Storage().ElementsCount(), wholeMs, attributeMs, 100.0 * attributeMs / wholeMs, found,
        foundByAttributes);
}

BENCHMARK(BM_TenConditionPackage)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
