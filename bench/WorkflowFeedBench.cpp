// Loading the workflow server's ticket list of 10^4 tickets (the JSON text the server sends, read into the
// ticket records the panel lists) and filtering it by a property value, against the baseline of the same
// bytes parsed into a plain JSON tree and filtered there. After the benchmarks the times are printed in ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/json/OrderedJson.h"
#include "remote/workflow/WorkflowDtos.h"

namespace {

using qzr::remote::workflow::LooseValue;
using qzr::remote::workflow::TicketDto;

constexpr int TicketCount = 10'000;

// The list as the server writes it: every member, stakeholders and five properties per ticket.
const std::string& FeedText() {
    static const std::string text = [] {
        qzr::core::OrderedJson list = qzr::core::OrderedJson::array();
        for (int i = 0; i < TicketCount; ++i) {
            TicketDto ticket;
            ticket.TicketId = 100 + i;
            ticket.ParentFolderId = 7 + i % 3;
            ticket.FolderId = 1000 + i;
            ticket.Name = "Ticket " + std::to_string(i) + " of the plant's north unit";
            ticket.OwnerAccountId = 1 + i % 20;
            ticket.CreatedDate = qzr::core::DateTime(2026, 1 + i % 12, 1 + i % 28, 8, 30, 0, qzr::core::DateTimeKind::Utc);
            ticket.LastChangeDate = ticket.CreatedDate;
            ticket.TemplateId = 2;
            ticket.CreatedAccountId = 1;
            ticket.LastChangeAccountId = 2;
            ticket.AccountStakeholders = std::vector<qzr::remote::workflow::AccountDto>{{1, "Ann Operator"}};
            ticket.Properties["State"] = std::int64_t{i % 10 == 0 ? 7 : 3};
            ticket.Properties["Pressure"] = std::int64_t{i % 40};
            ticket.Properties["Due"] = ticket.CreatedDate;
            ticket.Properties["Note"] = std::string("Checked on site by the field team");
            ticket.Properties["Weight"] = 12.5;
            list.push_back(qzr::remote::signalling::WriteValue(ticket));
        }
        return list.dump();
    }();
    return text;
}

std::vector<TicketDto> LoadTickets() {
    std::vector<TicketDto> tickets;
    qzr::remote::signalling::ReadValue(qzr::core::OrderedJson::parse(FeedText()), "tickets", tickets);
    return tickets;
}

// The tickets whose state is entry 7, as a ticket view's condition picks them.
std::size_t FilterTickets(const std::vector<TicketDto>& tickets) {
    std::size_t kept = 0;
    for (const auto& ticket : tickets) {
        const auto found = ticket.Properties.find("state");
        if (found != ticket.Properties.end()) {
            if (const auto* state = found->second.Get<std::int64_t>(); state && *state == 7) {
                ++kept;
            }
        }
    }
    return kept;
}

std::size_t FilterTree(const qzr::core::OrderedJson& tree) {
    std::size_t kept = 0;
    for (const auto& ticket : tree) {
        const auto& properties = ticket["Properties"];
        const auto found = properties.find("State");
        if (found != properties.end() && found->is_number_integer() && found->get<std::int64_t>() == 7) {
            ++kept;
        }
    }
    return kept;
}

void BM_LoadTicketList(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadTickets());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FeedText().size()));
}
BENCHMARK(BM_LoadTicketList)->Unit(benchmark::kMillisecond);

void BM_ParseBaseline(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(qzr::core::OrderedJson::parse(FeedText()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FeedText().size()));
}
BENCHMARK(BM_ParseBaseline)->Unit(benchmark::kMillisecond);

void BM_FilterTickets(benchmark::State& state) {
    const auto tickets = LoadTickets();
    for (auto _ : state) {
        benchmark::DoNotOptimize(FilterTickets(tickets));
    }
}
BENCHMARK(BM_FilterTickets)->Unit(benchmark::kMicrosecond);

void BM_FilterTreeBaseline(benchmark::State& state) {
    const auto tree = qzr::core::OrderedJson::parse(FeedText());
    for (auto _ : state) {
        benchmark::DoNotOptimize(FilterTree(tree));
    }
}
BENCHMARK(BM_FilterTreeBaseline)->Unit(benchmark::kMicrosecond);

template <class Run>
double MillisecondsPerRun(Run run, int repetitions) {
    benchmark::DoNotOptimize(run());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repetitions; ++i) {
        benchmark::DoNotOptimize(run());
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / repetitions;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    FeedText();  // made before the clock runs
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto tickets = LoadTickets();
    const auto tree = qzr::core::OrderedJson::parse(FeedText());
    if (tickets.size() != TicketCount || FilterTickets(tickets) != FilterTree(tree)) {
        std::printf("the loaded list and the baseline disagree\n");
        return 1;
    }
    const double load = MillisecondsPerRun(LoadTickets, 5);
    const double parse = MillisecondsPerRun([] { return qzr::core::OrderedJson::parse(FeedText()); }, 5);
    const double filter = MillisecondsPerRun([&] { return FilterTickets(tickets); }, 50);
    const double filterTree = MillisecondsPerRun([&] { return FilterTree(tree); }, 50);
    std::printf("ticket list of %d tickets, %.1f MB: loaded in %.1f ms (JSON parse alone %.1f ms, ratio %.2f)\n",
                TicketCount, static_cast<double>(FeedText().size()) / 1e6, load, parse, load / parse);
    std::printf("filtered by state in %.3f ms (%zu kept; on the JSON tree %.3f ms)\n", filter, FilterTickets(tickets),
                filterTree);
    return 0;
}
