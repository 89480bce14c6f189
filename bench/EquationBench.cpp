#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "math/expressions/Equation.h"
#include "math/expressions/Formula.h"

namespace {

using qzr::math::Equation;

// Formulas of the kind a valve symbol's parameter tree holds: dimensions from named parameters,
// a choice, a function and a unit.
const char* const kFormulas[] = {
    "Project.Symbol.Parameters.DN * 1.5 + Project.Symbol.Parameters.Flange",
    "iif(Project.Symbol.Parameters.Type = 2, Project.Symbol.Parameters.DN / 2, 0.05)",
    "sqrt(Project.Symbol.Parameters.DN ^ 2 + 0.25) * cos(Project.Symbol.Parameters.Angle)",
    "max(Project.Symbol.Parameters.L - 2 * Project.Symbol.Parameters.Flange, 0.001)",
};

Equation::CalculateExpression MakeResolver(const std::unordered_map<std::string, std::string>& names) {
    return [&names](const std::string& name, Equation::TreeCellList*) -> std::optional<std::string> {
        auto it = names.find(name);
        if (it == names.end()) {
            return "Error: Couldn't find " + name;
        }
        return it->second;
    };
}

// Every evaluation of a symbol cell builds a new Equation and tokenises the text again, so this is
// the cost each cell pays on every handle drag step.
void BM_EvaluateSymbolFormula(benchmark::State& state) {
    const std::unordered_map<std::string, std::string> names{
        {"Project.Symbol.Parameters.DN", "0.1"}, {"Project.Symbol.Parameters.Flange", "0.02"},
        {"Project.Symbol.Parameters.Type", "2"}, {"Project.Symbol.Parameters.Angle", "0.785398163397448"},
        {"Project.Symbol.Parameters.L", "0.35"},
    };
    const auto resolver = MakeResolver(names);
    const Equation::ParserDictionary dictionary;
    std::size_t i = 0;
    for (auto _ : state) {
        Equation equation(kFormulas[i++ % std::size(kFormulas)], resolver, &dictionary);
        benchmark::DoNotOptimize(equation.Evaluate());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateSymbolFormula);

void BM_PrettyPrintFormula(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        qzr::math::Formula formula(kFormulas[i++ % std::size(kFormulas)]);
        benchmark::DoNotOptimize(formula.PrettyPrint());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrettyPrintFormula);

}  // namespace

BENCHMARK_MAIN();
