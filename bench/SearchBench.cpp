// One search clause over 10^6 attribute values of a loaded set, the way a search meets them (the match
// worker's handler, value by value, the accepted ones collected), against a bare loop that matches the
// same values with the same pattern and the same call into it and keeps the accepted values with their
// elements: milliseconds and their ratio (goals: the clause within 50 ms and 1.3 times the bare loop).
//
// A query of three conditions joined by "&" over a package: milliseconds of the first query, which reads
// the sets, and the median of the queries after it. QZR_SEARCH_BENCH_PACKAGE
// names a package folder written by qzr-make-sample (for instance with --objects 1000000); without it a
// plant of 1000000 objects is written to a temporary folder.
//
// The hits of one value: 10^6 elements added out of order and looked up again, and 10^5 elements spread
// far apart (milliseconds).

#include <benchmark/benchmark.h>
#include <re2/re2.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/search/MatchWorkers.h"
#include "attributes/search/MultiSearchQuery.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

namespace A = qzr::attributes;
using qzr::model::elements::ElementIdentifier;
using qzr::model::elements::ElementSource;

constexpr int ValueCount = 1'000'000;

const A::AttributeSet& MillionValues() {
    static const A::AttributeSet set = [] {
        A::AttributeValueDictionary values;
        values.Reserve(ValueCount);
        for (int i = 0; i < ValueCount; ++i) {
            values.Add("P-" + std::to_string(i) + "-A", {ElementIdentifier(i, ElementSource::ThreeD)});
        }
        return A::AttributeSet("Tag", std::move(values));
    }();
    return set;
}

A::SearchConfiguration OneClause(const std::string& term) {
    A::SearchConfiguration configuration;
    A::SearchRun run;
    run.MatchClauses.push_back(
        std::make_shared<const A::MatchClause>(A::SearchMode::UseWildcards, nullptr, term));
    configuration.SearchRuns.push_back(std::move(run));
    return configuration;
}

template <typename F>
double BestMilliseconds(int rounds, F&& work) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_SearchClauseAgainstBareLoop(benchmark::State& state) {
    const auto& set = MillionValues();
    const std::string term = "p-12*";
    const auto configuration = OneClause(term);
    const std::string pattern = configuration.SearchRuns[0].MatchClauses[0]->PatternText();
    std::size_t found = 0, bareFound = 0;
    const auto runClause = [&] {
        std::size_t hits = 0;
        auto worker = std::make_shared<A::AttributeSetRepositoryMatchWorker>(
            A::SearchServices{}, configuration, std::vector<std::string>{"Tag"},
            [&](std::shared_ptr<A::SearchCategory> c) { hits = c->SearchValueCollections.Count(); },
            qzr::model::AttributeSource::Default);
        auto handler = worker->CreateDeserializationHandler();
        A::ReplayAttributeSet(set, *handler);
        qzr::core::RunToCompletion(worker->ProcessDownloadResult(nullptr));
        found = hits;
    };
    const auto runBare = [&] {
        re2::RE2::Options options;
        options.set_case_sensitive(false);
        options.set_dot_nl(true);
        const re2::RE2 regex(pattern, options);
        // The accepted values and their elements are kept, as the clause keeps them.
        std::vector<std::pair<std::string, A::ElementList>> kept;
        set.AttributeValueIds().ForEach([&](const A::AttributeValue& value, A::ElementListView elements) {
            if (value && regex.Match(*value, 0, value->size(), re2::RE2::UNANCHORED, nullptr, 0)) {
                kept.emplace_back(*value, elements.ToList());
            }
        });
        bareFound = kept.size();
    };
    // The two alternate, each run once before, so that each ratio compares runs made under the same load
    // and with the same memory at hand; the medians of them.
    constexpr int Pairs = 9;
    std::vector<double> clauseRuns, bareRuns, ratios;
    for (auto _ : state) {
        runClause();
        runBare();
        for (int i = 0; i < Pairs; ++i) {
            clauseRuns.push_back(BestMilliseconds(1, runClause));
            bareRuns.push_back(BestMilliseconds(1, runBare));
            ratios.push_back(clauseRuns.back() / bareRuns.back());
        }
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double clause = median(clauseRuns);
    const double bare = median(bareRuns);
    const double ratio = median(ratios);
    state.counters["clause_ms"] = clause;
    state.counters["bare_ms"] = bare;
    state.counters["ratio"] = ratio;
    std::printf(
        "one clause over %d values: %.1f ms (goal <= 50 ms), bare RE2 loop %.1f ms, ratio %.2f (goal <= 1.3; "
        "medians of %d runs, ratios %.2f to %.2f); %zu = %zu hits\n",
        ValueCount, clause, bare, ratio, Pairs, *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()), found, bareFound);
}

BENCHMARK(BM_SearchClauseAgainstBareLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

// The package the query benchmark reads; one written here is removed when the program ends.
struct WrittenPackage {
    std::filesystem::path Root =
        std::filesystem::temp_directory_path() / ("qzr_search_bench_" + std::to_string(::getpid()));
    WrittenPackage() {
        qzr::testing::SamplePackage::Write(qzr::testing::SamplePlant::Build(1'000'000), Root);
    }
    ~WrittenPackage() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
};

std::filesystem::path QueryPackage() {
    if (const char* named = std::getenv("QZR_SEARCH_BENCH_PACKAGE"); named && *named) {
        return named;
    }
    static WrittenPackage written;
    return written.Root;
}

void BM_ThreeConditionQuery(benchmark::State& state) {
    const auto root = QueryPackage();
    A::test::AttributePackage package(root, qzr::testing::PackageWriter(root).Prefix());
    package.LoadKeys();
    std::size_t found = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        package.Run(std::make_shared<A::MultiSearchQuery>(
            package.Queries(), "Type=Beam&Profile=IPE*&Tag=*1*", qzr::model::AttributeSource::Default,
            [&](std::vector<ElementIdentifier> elements) { found = elements.size(); },
            std::vector<std::string>{}, false, false));
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // The first query reads the three sets from the package; the later ones find them parsed.
    const double first = milliseconds.front();
    std::vector<double> later(milliseconds.begin() + 1, milliseconds.end());
    std::sort(later.begin(), later.end());
    const double median = later.empty() ? first : later[later.size() / 2];
    state.counters["elements"] = static_cast<double>(package.Storage().ElementsCount());
    state.counters["found"] = static_cast<double>(found);
    state.counters["first_ms"] = first;
    state.counters["median_ms"] = median;
    std::printf(
        "query of three conditions over %zu objects: %.0f ms the first time (sets read), then median %.0f ms "
        "over %zu queries (goal <= 500 ms at 10^6 objects); %zu found\n",
        static_cast<std::size_t>(package.Storage().ElementsCount()), first, median, later.size(), found);
}

BENCHMARK(BM_ThreeConditionQuery)->Iterations(6)->Unit(benchmark::kMillisecond);

// One value held by 10^6 elements that come out of order (so each is checked against those before), and
// one of 10^5 elements spread over numbers up to 10^8: milliseconds to add them and to look each up again,
// the best of five rounds.
void BM_HitSetOfManyElements(benchmark::State& state) {
    struct Case {
        const char* Name;
        std::int64_t Count;
        std::int64_t Step;
        std::int64_t Modulus;
    };
    for (auto _ : state) {
        for (const Case c : {Case{"10^6 elements of 10^6 numbers", ValueCount, 7919, ValueCount},
                             Case{"10^5 elements of 10^8 numbers", 100'000, 1'000'003, 100'000'000}}) {
            std::vector<ElementIdentifier> elements;
            elements.reserve(static_cast<std::size_t>(c.Count));
            for (std::int64_t i = 0; i < c.Count; ++i) {
                elements.emplace_back(static_cast<std::int32_t>(i * c.Step % c.Modulus),
                                      ElementSource::ThreeD);
            }
            std::size_t found = 0;
            const double add = BestMilliseconds(5, [&] {
                A::HitSet hits;
                hits.AddRange(elements);
                benchmark::DoNotOptimize(hits.size());
            });
            A::HitSet hits;
            hits.AddRange(elements);
            const double look = BestMilliseconds(5, [&] {
                found = 0;
                for (const auto& element : elements) {
                    found += hits.Contains(element) ? 1 : 0;
                }
            });
            std::printf("hit set of %s: added in %.1f ms, each looked up in %.1f ms; %zu of %zu\n", c.Name,
                        add, look, found, elements.size());
            state.counters[std::string(c.Count == ValueCount ? "dense" : "sparse") + "_add_ms"] = add;
        }
    }
}
BENCHMARK(BM_HitSetOfManyElements)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
