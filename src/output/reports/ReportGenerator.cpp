/*
 * Runs a report as a coroutine that works out which source keys to load, takes the scope, narrows
 * it by the filter, loads the values and groups the elements into rows. Execute drives
 * GenerateReport step by step, and GenerateReport passes the loaded values to BuildRows, which
 * touches no member state. Rows, errors and custom attribute definitions all end up in the shared
 * Result, which can outlive the generator. The hidden source keys must be in the configuration
 * before the load, because the keys to select are asked from it there.
 */
#include "output/reports/ReportGenerator.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/logging/IDebugLogger.h"
#include "output/reports/ReportDefinition.h"
#include "output/reports/ReportValueSource.h"
#include "shell/ILoadingScreen.h"
#include "shell/Texts.h"

namespace qzr::output {

namespace {

using model::elements::ElementIdentifier;
using Values = std::vector<std::optional<std::string>>;

// The keys of a case-insensitive map as slots: keys equal ignoring case share the slot of the first.
struct KeySlots {
    // Keys {"Tag", "tag", "Size"} give Of {0, 0, 1}, First {"Tag", "Size"} and Count 2. Of runs
    // parallel to the given keys, while First is indexed by slot.
    explicit KeySlots(const std::vector<std::string>& keys) {
        std::unordered_map<std::string, std::size_t, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> slots;
        for (const auto& key : keys) {
            // The size is read before the insertion, so a new key gets the next free number; for a
            // known key emplace changes nothing and returns the existing entry.
            const auto [found, added] = slots.emplace(key, slots.size());
            if (added) {
                First.push_back(key);
            }
            Of.push_back(found->second);
        }
        Count = slots.size();
    }
    std::vector<std::size_t> Of;
    // The first spelling of each slot's key.
    std::vector<std::string> First;
    std::size_t Count = 0;
};

// Two value maps are equal when they hold the same keys with values equal ignoring case.
struct ValuesHash {
    // Missing values add nothing, and the slot number is mixed in so that the same text in another
    // slot normally hashes differently. Text is hashed ignoring case because ValuesEqual compares
    // it that way: equal keys must have equal hashes.
    std::size_t operator()(const Values& values) const {
        std::size_t hash = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i]) {
                hash += (i + 1) * 0x9E3779B97F4A7C15ull ^ shared::IgnoreCaseHash{}(*values[i]);
            }
        }
        return hash;
    }
};
// A missing value equals another missing value but no text, not even an empty one. Both vectors
// must have the same length; BuildRows sizes each to the visible slot count.
struct ValuesEqual {
    bool operator()(const Values& a, const Values& b) const {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].has_value() != b[i].has_value() || (a[i] && !shared::IgnoreCaseEqual{}(*a[i], *b[i]))) {
                return false;
            }
        }
        return true;
    }
};

// A row in the making: the values by slot as the first element has them, the distinct elements in
// scope order, and, for editable rows, which elements hold which value of each source key.
struct Group {
    Values Visible;
    std::vector<ElementIdentifier> Identifiers;
    attributes::CustomAttributeToValue SourceValueGroups;
};

}  // namespace

// Result is declared before _config and so is initialised first; it copies the pointer before the
// next initialiser moves it away. Swapping the two declarations would give Result a null
// configuration.
ReportGenerator::ReportGenerator(std::shared_ptr<IReportAttributeConfig> config,
                                 std::shared_ptr<IReportValueSource> values,
                                 shell::ILoadingScreen* loadingScreen)
    : Result(std::make_shared<ReportGeneratorResult>(config)),
      _config(std::move(config)),
      _values(std::move(values)),
      _loadingScreen(loadingScreen) {}

core::Routine ReportGenerator::Execute() {
    // The destructor resets the flags however the coroutine ends: at its last line, by an
    // exception, or when a suspended frame is destroyed. It writes through a reference, so the
    // generator must outlive the routine.
    struct Running {
        explicit Running(ReportGenerator& generator) : _generator(generator) { _generator._isRunning = true; }
        ~Running() {
            _generator._isRunning = false;
            _generator._isFinished = true;
        }
        ReportGenerator& _generator;
    } running(*this);
    // A job's steps may only wait for the next frame: the generation is stepped here.
    core::Routine generation = GenerateReport();
    while (generation.Step()) {
        co_yield nullptr;
    }
}

// Records the error without stopping anything; the caller decides whether the generation can go
// on. The message "Scope" becomes "An error occurred: Scope" in the result.
void ReportGenerator::Fail(const std::string& message) {
    core::Logger().LogWarning("Report generator error: " + message);
    Result->AddError("An error occurred: " + message);
}

void ReportGenerator::SetLoadingScreen(float progress, const char* term) {
    if (_loadingScreen) {
        _loadingScreen->SetText(shell::Localize(term));
        _loadingScreen->SetProgress(progress);
    }
}

// Finds the custom attributes among the active columns and the keys their values derive from. The
// definitions go to the result for its columns, the source keys to the configuration so that they
// are loaded as well. Names are compared with exact case.
void ReportGenerator::ComputeHiddenSourceKeys() {
    const auto& active = _config->ActiveKeys();
    ReportGeneratorResult::CustomAttributeMap definitions;
    std::vector<std::string> hidden;
    for (const auto& attribute : _values->CustomAttributes(_config->AttributeSource())) {
        const auto& definition = attribute->Definition();
        if (std::find(active.begin(), active.end(), definition.Name) == active.end()) {
            continue;
        }
        // One source without a name rules out the whole attribute, so its column gets no
        // definition and its other sources are not added. An attribute with no sources at all
        // passes, since all_of is true for an empty range.
        const bool named =
            std::all_of(definition.SourceDefinitions.begin(), definition.SourceDefinitions.end(),
                        [](const auto& source) { return !source.SourceAttribute.empty(); });
        if (!named) {
            continue;
        }
        definitions.emplace(definition.Name, attribute);
        for (const auto& source : definition.SourceDefinitions) {
            // Two attributes may share a source; each key is kept once, in the order of first
            // appearance.
            if (std::find(hidden.begin(), hidden.end(), source.SourceAttribute) == hidden.end()) {
                hidden.push_back(source.SourceAttribute);
            }
        }
    }
    // Both setters wait until the loop is done, so an exception while listing the attributes
    // leaves the result and the configuration as they were.
    Result->SetCustomAttributeDefinitions(std::move(definitions));
    _config->SetHiddenSourceKeys(std::move(hidden));
}

// Failures differ in weight: a failing scope or an invalid clause ends the report with empty rows,
// while failing source keys or a failing load are recorded and the rows are still built.
core::Routine ReportGenerator::GenerateReport() {
    try {
        ComputeHiddenSourceKeys();
    } catch (const std::exception& error) {
        Fail(error.what());
    }

    // A scope the configuration cannot give, or a filter it cannot apply, is reported as an error: a
    // report without rows and without errors would leave the caller nothing to show or say.
    std::vector<ElementIdentifier> elements;
    try {
        elements = _config->IncludedObjects();
    } catch (const std::exception& error) {
        Fail(error.what());
        Result->SetRows(ReportRows{});
        co_return;
    }
    if (_loadingScreen) {
        _loadingScreen->SetEnabled(true);
    }

    const std::shared_ptr<ReportDefinition> definition = _config->Definition();
    if (definition && definition->Filter.IsFilled()) {
        std::vector<std::string> clauses;
        // All clauses are checked before the first search starts, so an invalid one, or one
        // without text, costs no search and leaves no partial hits.
        for (const auto& clause : definition->Filter.FilterClauses) {
            if (!clause || !_values->IsQueryValid(*clause, _config->AttributeSource())) {
                Fail("The report filter \"" + definition->Filter.ToString() +
                     "\" is not a valid query: " + clause.value_or(""));
                Result->SetRows(ReportRows{});
                co_return;
            }
            clauses.push_back(*clause);
        }
        SetLoadingScreen(0.0f, "ControllerScripts/Reporting/ReportGenerator/TXT_ApplyingFilter");
        // The clauses share one list and each search adds to it, which joins them by "or". An
        // element may therefore appear in it more than once.
        auto found = std::make_shared<std::vector<ElementIdentifier>>();
        for (auto& clause : clauses) {
            core::Routine search = _values->Search(std::move(clause), _config->AttributeSource(), found);
            co_yield std::move(search);
        }
        // Hits are intersected with the scope in scope order, without duplicates: scope {3, 2, 1}
        // with hits {1, 9, 3, 1} leaves {3, 1}.
        const std::unordered_set<ElementIdentifier> hits(found->begin(), found->end());
        std::unordered_set<ElementIdentifier> kept;
        std::vector<ElementIdentifier> filtered;
        for (const auto& element : elements) {
            if (hits.contains(element) && kept.insert(element).second) {
                filtered.push_back(element);
            }
        }
        elements = std::move(filtered);
    }

    SetLoadingScreen(0.1f, "ControllerScripts/Reporting/ReportGenerator/TXT_LoadingAttributes");
    // Shared with the load routine, which fills it across its steps. An optional still empty
    // afterwards means the load failed without throwing.
    auto values = std::make_shared<std::optional<attributes::FilteredAttributes>>();
    bool loaded = false;
    try {
        core::Routine load = _values->Load(_config->AllKeysToSelect(), _config->AttributeSource(),
                                           _config->IncludeSketchElements(), values);
        co_yield std::move(load);
        loaded = values->has_value();
        if (!loaded) {
            Fail("The attribute values could not be loaded");
        }
    } catch (const std::exception& error) {
        Fail(error.what());
    }

    SetLoadingScreen(0.7f, "ControllerScripts/Reporting/ReportGenerator/TXT_CreatingOutput");
    try {
        // After a failed load the null pointer still gives rows, with the text for unavailable
        // values in all columns but Count and Color.
        Result->SetRows(BuildRows(*_config, elements, loaded ? &**values : nullptr));
    } catch (const std::exception& error) {
        Fail(error.what());
        // Leaves an empty list for readers of Rows() when building threw before any rows were set.
        if (!Result->Rows()) {
            Result->SetRows(ReportRows{});
        }
    }
}

// Works in two passes: the first gives each distinct element to the group with its visible values,
// the second turns groups into cells. Groups are created at their first element, which fixes the
// row order.
ReportRows ReportGenerator::BuildRows(const IReportAttributeConfig& config,
                                      const std::vector<ElementIdentifier>& elements,
                                      const attributes::FilteredAttributes* values) {
    const std::vector<std::string>& active = config.ActiveKeys();
    const std::vector<std::string> hiddenKeys = config.HiddenSourceKeys();
    const KeySlots visibleSlots(active);
    const KeySlots sourceSlots(hiddenKeys);
    const bool hasColor = std::find(active.begin(), active.end(), ColorKey) != active.end();
    const bool sourceHasColor = std::find(hiddenKeys.begin(), hiddenKeys.end(), ColorKey) != hiddenKeys.end();
    const bool editable = config.ConsiderHiddenKeys();

    std::vector<Group> groups;
    std::unordered_map<Values, std::size_t, ValuesHash, ValuesEqual> groupOf;
    std::unordered_set<ElementIdentifier> seen;
    seen.reserve(elements.size());

    for (const auto& element : elements) {
        // An element listed twice would otherwise be counted twice in Count and appear twice in
        // the row's identifiers.
        if (!seen.insert(element).second) {
            continue;
        }
        Values visible(visibleSlots.Count);
        Values source(sourceSlots.Count);
        const attributes::ElementAttributeValues* loaded = nullptr;
        if (values) {
            if (const auto found = values->find(element); found != values->end()) {
                loaded = &found->second;
            }
        }
        if (loaded) {
            for (std::size_t i = 0; i < active.size(); ++i) {
                // The count belongs to a group, not to an element. Its slot stays empty here so
                // that a loaded value of that name cannot split groups.
                if (active[i] == CountKey) {
                    continue;
                }
                // A key present with a null value becomes the text "NULL", while an absent key
                // leaves the slot empty and later shows as unavailable. The two therefore fall
                // into different rows.
                if (const auto value = loaded->find(active[i]); value != loaded->end()) {
                    visible[visibleSlots.Of[i]] = value->second.value_or("NULL");
                }
            }
            for (std::size_t i = 0; i < hiddenKeys.size(); ++i) {
                if (const auto value = loaded->find(hiddenKeys[i]); value != loaded->end()) {
                    source[sourceSlots.Of[i]] = value->second.value_or("NULL");
                }
            }
        }
        // The colour comes from the configuration and overwrites a loaded value of the same name.
        // As it is set before the grouping, elements equal in all else but colour get separate
        // rows.
        if (hasColor || sourceHasColor) {
            const std::string color = config.GetHexColor(element);
            for (std::size_t i = 0; hasColor && i < active.size(); ++i) {
                if (active[i] == ColorKey) {
                    visible[visibleSlots.Of[i]] = color;
                }
            }
            for (std::size_t i = 0; sourceHasColor && i < hiddenKeys.size(); ++i) {
                if (hiddenKeys[i] == ColorKey) {
                    source[sourceSlots.Of[i]] = color;
                }
            }
        }

        // The map stores indexes into groups, which stay valid when the vector reallocates. The
        // current size is the index the new group gets in the push_back below; for a known key the
        // argument is ignored.
        auto [entry, added] = groupOf.try_emplace(std::move(visible), groups.size());
        if (added) {
            groups.push_back(Group{entry->first, {}, {}});
        }
        Group& group = groups[entry->second];
        group.Identifiers.push_back(element);
        if (editable) {
            // Elements sharing a row can differ in their source values: tags P1 and P2 under one
            // status give Tag -> {P1: {1}, P2: {2}}. Source values an element lacks are left out.
            for (std::size_t slot = 0; slot < sourceSlots.Count; ++slot) {
                if (const auto& value = source[slot]) {
                    group.SourceValueGroups[sourceSlots.First[slot]][*value].insert(element);
                }
            }
        }
    }

    ReportRows rows;
    rows.reserve(groups.size());
    for (auto& group : groups) {
        std::vector<std::string> cells;
        cells.reserve(active.size());
        // Cells follow the active keys, not the slots, so two keys differing in case each get a
        // cell with the same value. The count is taken before the identifiers are moved into the
        // row below.
        for (std::size_t i = 0; i < active.size(); ++i) {
            if (active[i] == CountKey) {
                cells.push_back(std::to_string(group.Identifiers.size()));
            } else {
                cells.push_back(group.Visible[visibleSlots.Of[i]].value_or(UnavailableValueFullText));
            }
        }
        if (editable) {
            rows.push_back(std::make_shared<EditableReportResultRow>(
                std::move(cells), std::move(group.Identifiers), std::move(group.SourceValueGroups)));
        } else {
            rows.push_back(std::make_shared<ReportResultRow>(std::move(cells), std::move(group.Identifiers)));
        }
    }
    return rows;
}

}  // namespace qzr::output
