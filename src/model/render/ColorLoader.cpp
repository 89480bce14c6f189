/*
 * Colours the 3D model or the sheets from a parsed colour file, as a coroutine that takes one step
 * a frame. Execute steps ParseAndApply, which keeps the definitions with a chosen group, an
 * accepted query and known aspects, and hands them to Apply. Apply collects pairs of element and
 * definition index from the search, sorts them and passes them to ApplyToThreeDModel or the sheet
 * target. The index into the list of kept definitions doubles as the priority, so that list must
 * keep the file's order and stay unchanged until the colouring ends.
 */
#include "model/render/ColorLoader.h"

#include <algorithm>
#include <unordered_set>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/DocumentLinkCache.h"
#include "model/meshes/AspectController.h"
#include "shared/collections/StringComparer.h"
#include "shared/colors/ExcelColorFileParser.h"
#include "shared/colors/TextColorFileParser.h"
#include "shared/spreadsheet/IExcelElement.h"

namespace qzr::model::render {

using elements::ElementIdentifier;
using shared::ColorDefinition;

std::string ColorLoaderResult::ToString() const {
    return core::Format(
        "Display styles imported: {3}- {0} lines successfully {3}- {1} lines skipped. {3}Total lines {2}.",
        SucceededCount, SkippedCount, AllLinesCount, "\n");
}

bool operator==(const ElementResult& a, const ElementResult& b) {
    if (a.ElementIdentifier != b.ElementIdentifier || a.Aspect.has_value() != b.Aspect.has_value()) {
        return false;
    }
    // Both aspects are present or both are missing by now, so testing one covers the dereference
    // of the other.
    return !a.Aspect || core::Utf8::EqualsIgnoreCase(*a.Aspect, *b.Aspect);
}

// Must agree with operator==: the aspect is hashed ignoring case, so keys that compare equal land
// in the same bucket. The unsigned 32-bit product may wrap, which is well defined.
std::size_t ElementResultHash::operator()(const ElementResult& result) const noexcept {
    auto hash = static_cast<std::uint32_t>(result.ElementIdentifier.GetHashCode()) * 397U;
    if (result.Aspect) {
        hash ^= static_cast<std::uint32_t>(shared::IgnoreCaseHash{}(*result.Aspect));
    }
    return hash;
}

// The aspect takes no part, so entries that differ only there are equivalent and std::sort may
// leave them in either order.
bool ElementResultPrioritySorter::operator()(const std::pair<ElementResult, std::int32_t>& a,
                                             const std::pair<ElementResult, std::int32_t>& b) const {
    if (a.first.ElementIdentifier != b.first.ElementIdentifier) {
        return a.first.ElementIdentifier < b.first.ElementIdentifier;
    }
    return a.second < b.second;
}

ColorLoader::ColorLoader(Services services, std::string content, AttributeSource attributeSource,
                         Callback callback)
    : _callback(std::move(callback)),
      _services(std::move(services)),
      _masterElementStorage(_services.MasterElements),
      _aspectController(_services.Aspects),
      _parser(std::make_unique<shared::TextColorFileParser>(std::move(content))),
      _attributeSource(attributeSource) {}

ColorLoader::ColorLoader(Services services, std::shared_ptr<shared::IExcelElement> workbook,
                         AttributeSource attributeSource, Callback callback)
    : _callback(std::move(callback)),
      _services(std::move(services)),
      _masterElementStorage(_services.MasterElements),
      _aspectController(_services.Aspects),
      _workbook(std::move(workbook)),
      _attributeSource(attributeSource) {
    if (!_workbook) {
        throw base::ArgumentNullError("workbook");
    }
    // Built in the body rather than the initialiser list, because the workbook must pass the null
    // check before it is dereferenced.
    _parser = std::make_unique<shared::ExcelColorFileParser>(*_workbook);
}

core::Routine ColorLoader::Execute() {
    _isRunning = true;
    // The destructor sets the flags when the routine ends normally, when an exception leaves it
    // and when it is destroyed while suspended.
    struct Finish {
        ColorLoader* Loader;
        ~Finish() {
            Loader->_isRunning = false;
            Loader->_isFinished = true;
        }
    } finish{this};
    ColorLoaderResult result;
    // A job yields only frames: the parse, the dialog and the search are stepped here, one step a frame.
    core::Routine work = ParseAndApply(result);
    while (work.Step()) {
        co_yield nullptr;
    }
    // Also reached when ParseAndApply gives up early, for example on a closed group dialog; the
    // counts are then all 0. The flags change only after this call, so IsRunning() still answers
    // true inside the callback.
    if (_callback) {
        _callback(std::move(result));
    }
}

core::Routine ColorLoader::ParseAndApply(ColorLoaderResult& result) {
    shared::ColorParserResult parsed = _parser->Parse();
    // With fewer than two groups there is nothing to choose, and this initial set stands. Group
    // names match ignoring case.
    std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> selectedGroups{""};
    if (parsed.Groups.size() >= 2) {
        auto* dialog = _services.GroupSelection ? _services.GroupSelection() : nullptr;
        if (dialog == nullptr) {
            core::Logger().LogWarning("No group selection to ask which display style groups to load");
            co_return;
        }
        // The outer optional tells whether the dialog has answered, the inner one whether the user
        // confirmed. The dialog's callback shares ownership, so an answer that arrives after this
        // routine is gone still has a place to be written.
        auto answer = std::make_shared<std::optional<std::optional<std::vector<std::string>>>>();
        dialog->SelectGroups(parsed.Groups, [answer](std::optional<std::vector<std::string>> groups) {
            *answer = std::move(groups);
        });
        while (!answer->has_value()) {
            // The raw pointer stays valid because this frame holds `answer` across the wait. The
            // loop tests again after each resume, so waking early does no harm.
            co_yield core::WaitUntil{[w = answer.get()] { return w->has_value(); }};
        }
        // Closing the dialog ends the load with nothing applied. Confirming with no group ticked
        // goes on instead, and each line is then counted as skipped.
        if (!answer->value().has_value()) {
            co_return;
        }
        selectedGroups.clear();
        for (const std::string& group : *answer->value()) {
            selectedGroups.insert(group);
        }
    }

    auto* search = _services.Search ? _services.Search() : nullptr;
    // The queries of the chosen groups are checked together: a file's lines mostly share one shape.
    std::vector<std::string_view> queries;
    for (const ColorDefinition& definition : parsed.ColorDefinitions) {
        if (selectedGroups.contains(definition.GroupName)) {
            queries.push_back(definition.ConditionQuery);
        }
    }
    std::vector<std::optional<std::string>> invalid;
    if (search != nullptr) {
        invalid = search->ValidateQueries(queries, _attributeSource);
    }
    // Gives each query an entry, even without a search or after a shorter answer. An entry without
    // a message counts as valid.
    invalid.resize(queries.size());
    // Index into `invalid`, which has entries for chosen definitions only; it must advance under
    // the same group filter that built `queries`. With groups A, B, A and only A chosen, the third
    // definition reads invalid[1].
    std::size_t checked = 0;
    std::vector<ColorDefinition> valid;
    valid.reserve(queries.size());
    for (ColorDefinition& definition : parsed.ColorDefinitions) {
        if (!selectedGroups.contains(definition.GroupName)) {
            continue;
        }
        if (const auto& message = invalid[checked++]) {
            core::Logger().LogWarning("Query invalid (" + definition.ConditionQuery + "): " + *message);
            continue;
        }
        if (_attributeSource == AttributeSource::SorviPid) {
            definition.Aspects.clear();
        } else if (!definition.Aspects.empty()) {
            std::vector<std::string> known;
            for (const std::string& aspect : definition.Aspects) {
                if (_aspectController != nullptr && _aspectController->IsValidAspectName(aspect)) {
                    known.push_back(aspect);
                }
            }
            // A definition whose aspects are all unknown is dropped, not kept with an empty list:
            // an empty list means the whole element and would colour far more than the line asked
            // for.
            if (known.empty()) {
                continue;
            }
            definition.Aspects = std::move(known);
        }
        valid.push_back(std::move(definition));
    }
    const auto parsedCount = static_cast<std::int32_t>(parsed.ColorDefinitions.size());
    // Apply holds references to `valid` and `result`; both live in this suspended frame until it
    // has finished.
    co_yield Apply(valid, result);
    // Needs the succeeded count that Apply sets. With 10 definitions parsed, 2 lines skipped by
    // the parser and 7 succeeded, the total is 12 and 5 are skipped, including those dropped for
    // their group, query or aspects.
    result.AllLinesCount = parsedCount + parsed.SkippedCount;
    result.SkippedCount = result.AllLinesCount - result.SucceededCount;
}

core::Routine ColorLoader::Apply(const std::vector<ColorDefinition>& definitions, ColorLoaderResult& result) {
    // Every element a definition finds, with the definition's position; sorted, an element's earliest
    // definition comes first.
    std::vector<std::pair<ElementIdentifier, std::int32_t>> found;
    std::int32_t count = 0;
    auto* search = _services.Search ? _services.Search() : nullptr;
    if (search != nullptr && !definitions.empty()) {
        std::vector<std::string> queries;
        queries.reserve(definitions.size());
        for (const ColorDefinition& definition : definitions) {
            queries.push_back(definition.ConditionQuery);
        }
        // The lambda captures locals by reference, which holds because this frame stays suspended
        // while the search runs. Each report with a valid position raises the count once, however
        // many elements it brings.
        co_yield search->Search(std::move(queries), _attributeSource,
                                [&](std::size_t position, std::vector<ElementIdentifier> elements) {
                                    if (position >= definitions.size()) {
                                        return;
                                    }
                                    const auto index = static_cast<std::int32_t>(position);
                                    for (const ElementIdentifier& element : elements) {
                                        found.emplace_back(element, index);
                                    }
                                    ++count;
                                });
    }
    // Pairs sort by element, then index, and std::unique drops exact repeats: (E,2), (E,0), (E,2)
    // becomes (E,0), (E,2). ApplyToThreeDModel relies on this order.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    switch (_attributeSource) {
        case AttributeSource::SorviPid:
            if (auto* sheets = _services.Sheets ? _services.Sheets() : nullptr) {
                // Sheet definitions colour whole elements: the earliest one of each element wins.
                ColorResultMap combined;
                combined.reserve(found.size());
                for (const auto& [element, index] : found) {
                    // try_emplace leaves an existing key alone, so after the sort the lowest index
                    // stays: (E,0), (E,2) maps E to 0.
                    combined.try_emplace(ElementResult{element, std::nullopt}, index);
                }
                result.RelatedSorvipids = sheets->ApplyColorResult(combined, definitions);
            } else {
                result.RelatedSorvipids = DrawingList();
            }
            break;
        case AttributeSource::Default:
            if (_masterElementStorage != nullptr) {
                ApplyToThreeDModel(found, definitions, *_masterElementStorage, _aspectController);
            }
            break;
        default:
            throw base::ArgumentOutOfRangeError("attributeSource");
    }
    result.SucceededCount = count;
}

// Handles one element's run of entries at a time, so the entries of an element must be adjacent
// and in rising index order. Say definition 0 names aspect A, 1 names A and B, 2 names none and 3
// names B: 0 colours A, 1 colours only B, 2 colours the rest, and 3 is ignored.
void ColorLoader::ApplyToThreeDModel(const std::vector<std::pair<ElementIdentifier, std::int32_t>>& sorted,
                                     const std::vector<ColorDefinition>& definitions,
                                     elements::MasterElementStorage& storage,
                                     const meshes::AspectController* aspects) {
    std::unordered_set<std::int32_t> coloured;
    bool done = false;
    std::optional<ElementIdentifier> current;
    for (const auto& [element, index] : sorted) {
        // An empty optional differs from any element, so the first entry also starts a fresh run.
        if (current != element) {
            current = element;
            coloured.clear();
            done = false;
        }
        if (done) {
            continue;
        }
        const ColorDefinition& definition = definitions[static_cast<std::size_t>(index)];
        if (!definition.Aspects.empty()) {
            for (const std::string& name : definition.Aspects) {
                // Taken aspects are remembered by value, not name, so two names that resolve to
                // the same value count as one aspect. Names that cannot be resolved are passed
                // over.
                std::int32_t aspect = 0;
                if (aspects == nullptr || !aspects->TryGetAspectValue(name, aspect) ||
                    coloured.contains(aspect)) {
                    continue;
                }
                storage.SetAspectColor(element, aspect, definition.Color);
                coloured.insert(aspect);
            }
            continue;
        }
        // While no aspect is taken, one call colours the whole element. Otherwise a 3D element is
        // coloured part by part, to spare the aspects that earlier definitions won.
        if (coloured.empty()) {
            storage.SetFilledColor(element, definition.Color);
        } else if (element.Source == elements::ElementSource::ThreeD) {
            elements::ElementProperties properties =
                storage.GetThreeDElementStorage().GetElementProperties(element);
            std::vector<std::optional<math::types::Color32>> colors;
            const std::int32_t parts = properties.PartsCount();
            colors.reserve(static_cast<std::size_t>(parts));
            // Parts of a taken aspect keep their present override and the others get this colour.
            // With part aspects 1, 2, 1 and aspect 1 taken, only the middle part changes.
            for (std::int32_t part = 0; part < parts; ++part) {
                colors.push_back(coloured.contains(properties.GetPartAspect(part))
                                     ? properties.GetOverriddenPartColor(part)
                                     : std::optional(definition.Color));
            }
            properties.SetPartColors(colors);
        }
        // The whole element is now settled, so its later definitions are ignored, even those that
        // name aspects.
        done = true;
    }
}

}  // namespace qzr::model::render
