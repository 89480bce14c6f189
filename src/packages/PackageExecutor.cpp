/*
 * Runs package evaluations as coroutines that yield between steps, so a job can spread a long
 * evaluation over many resumptions, and then applies the found elements to selection, visibility
 * or highlight. Fetch streams the steps, ToIds turns the last result into element ids, and both
 * jobs record those ids in the tree through UpdateResult before acting on them. PackageExecutor
 * also keeps the proxy row current: it receives the elements no package found, so it has to be
 * counted after the others. The ids to act on travel in _activeIds.
 */
#include "packages/PackageExecutor.h"

#include "interaction/selection/Selection.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/ColorControllers.h"
#include "packages/PackageContext.h"

namespace qzr::packages {

namespace {

// The callback answers per element: true or false is the wanted state, nullopt leaves the element
// as it is. SetEnabled is called only where the state really changes.
void SetEnabledWhere(model::elements::ElementStorage& storage, const auto& enabled) {
    for (auto&& properties : storage.AllElementProperties()) {
        const std::optional<bool> wanted = enabled(properties.Id());
        if (wanted && properties.GetEnabled() != *wanted) {
            properties.SetEnabled(*wanted);
        }
    }
}

}  // namespace

AbstractPackageExecutor::AbstractPackageExecutor(std::shared_ptr<PackagesTree> parent,
                                                 PackageServices services)
    : _parent(std::move(parent)), _services(std::move(services)) {
    // Both the accessor and the storage it returns may be absent. _elementStorage then stays null,
    // which the later steps test before they touch elements.
    if (auto* master = _services.Elements ? _services.Elements() : nullptr) {
        _elementStorage = &master->GetThreeDElementStorage();
    }
}

base::Generator<std::shared_ptr<PackageDefinitionResult>> AbstractPackageExecutor::Fetch(
    const BasePackageItem& item) const {
    if (item.IsFolder()) {
        co_return;
    }
    const auto* source = dynamic_cast<const PackageDefinition*>(item.Package());
    if (source == nullptr) {
        // The row's package was deleted meanwhile: it finds nothing.
        co_yield std::make_shared<PackageDefinitionResult>();
        co_return;
    }
    // The proxy row's own package object is run. A copy made as below would be a plain
    // PackageDefinition with only the name and the conditions.
    if (item.IsProxy()) {
        for (auto&& step : source->ExecuteAsync(std::make_shared<PackageContext>(_services))) {
            co_yield std::move(step);
        }
        co_return;
    }
    // The evaluation works on its own copy, so the panel may change or delete the package meanwhile.
    auto copy = std::make_shared<PackageDefinition>(source->Name());
    copy->Conditions = CloneConditions(source->Conditions);
    for (auto&& step : copy->ExecuteAsync(std::make_shared<PackageContext>(_services))) {
        co_yield std::move(step);
    }
}

IdSet AbstractPackageExecutor::ToIds(const PackageDefinitionResult* result) const {
    IdSet ids;
    if (result == nullptr || _elementStorage == nullptr) {
        return ids;
    }
    // Row numbers mean something only within the storage they were taken from, so this shortcut
    // requires the very same storage; other results go through their GUIDs.
    if (result->UsesRows() && result->Rows().Storage() == _elementStorage) {
        ids.reserve(result->Rows().Count());
        result->Rows().ForEach([&](std::int32_t row) {
            ids.insert(model::elements::ElementIdentifier(row, model::elements::ElementSource::ThreeD));
        });
        return ids;
    }
    const std::span<const core::Guid> guids = result->FoundObjects().Items();
    std::vector<std::int32_t> rows(guids.size());
    // The answer is parallel to `guids`, with a negative row for a GUID without an element: rows
    // {4, -1, 9} give the ids of rows 4 and 9.
    _elementStorage->FindRows(guids, rows);
    ids.reserve(rows.size());
    for (const std::int32_t row : rows) {
        if (row >= 0) {
            ids.insert(model::elements::ElementIdentifier(row, model::elements::ElementSource::ThreeD));
        }
    }
    return ids;
}

PackageExecutor::PackageExecutor(std::shared_ptr<PackagesTree> parent, std::shared_ptr<BasePackageItem> item,
                                 Mode mode, PackageServices services)
    : AbstractPackageExecutor(std::move(parent), std::move(services)),
      _mode(mode),
      _package(std::move(item)) {}

core::Routine PackageExecutor::Execute() {
    if (_package == nullptr || _parent == nullptr) {
        SetIsFinished(true);
        co_return;
    }
    SetIsRunning(true);
    // The yielded number carries no meaning. Each one ends the current step of the job, and the
    // generator goes on from there at the next resumption.
    for (int pause : _package->IsProxy() ? RunUnassigned() : RunPackages()) {
        (void)pause;
        co_yield nullptr;
    }
    SetIsRunning(false);
    SetIsFinished(true);
}

base::Generator<int> PackageExecutor::RunPackages() {
    for (const auto& item : _parent->GetChildPackages(_package.get())) {
        // A row no longer in the tree lists the whole tree; the Unassigned row is counted last, never run
        // as a package, so its former members do not count as assigned.
        if (item->IsProxy()) {
            continue;
        }
        std::shared_ptr<PackageDefinitionResult> last;
        // Null values are intermediate steps and are passed on as pauses; the last value that is
        // not null is the result.
        for (auto&& value : Fetch(*item)) {
            if (value == nullptr) {
                co_yield 0;
                continue;
            }
            last = std::move(value);
        }
        const IdSet ids = ToIds(last.get());
        _parent->UpdateResult(*item, ids);
        // The ids form a union, so an element found by several packages of a folder is acted on
        // once.
        _activeIds.insert(ids.begin(), ids.end());
    }
    // The options come before the recount, because Recount ends by replacing _activeIds with the
    // unassigned elements.
    ApplyOptions(_activeIds);
    for (int pause : Recount(_activeIds)) {
        co_yield std::move(pause);
    }
}

// Brings the other packages up to date after a run. If A was run and B and C lie outside it, B and
// C are evaluated here and the Unassigned row gets all elements outside A, B and C. `assigned` is
// taken by value, so the coroutine owns a set it can extend while _activeIds changes.
base::Generator<int> PackageExecutor::Recount(IdSet assigned) {
    const auto justRun = _parent->GetChildPackages(_package.get());
    std::shared_ptr<BasePackageItem> unassigned;
    for (const auto& item : _parent->GetChildPackages(nullptr)) {
        if (item->IsProxy()) {
            unassigned = item;
            continue;
        }
        // What these packages found is already in `assigned`, so a second evaluation would add
        // nothing.
        if (std::find(justRun.begin(), justRun.end(), item) != justRun.end()) {
            continue;
        }
        for (int pause : CountPackage(*item, assigned, true)) {
            co_yield pause;
        }
        // After an abort `assigned` is incomplete, and the rest computed from it would be too
        // large, so the Unassigned row keeps its earlier result.
        if (Abort()) {
            co_return;
        }
    }
    if (unassigned == nullptr || _elementStorage == nullptr) {
        co_return;
    }
    AssignTheRest(*unassigned, assigned);
}

base::Generator<int> PackageExecutor::CountPackage(BasePackageItem& item, IdSet& assigned, bool abortable) {
    std::shared_ptr<PackageDefinitionResult> last;
    for (auto&& value : Fetch(item)) {
        if (abortable && Abort()) {
            co_return;
        }
        if (value == nullptr) {
            co_yield 0;
            continue;
        }
        last = std::move(value);
    }
    const IdSet ids = ToIds(last.get());
    _parent->UpdateResult(item, ids);
    assigned.insert(ids.begin(), ids.end());
}

void PackageExecutor::AssignTheRest(BasePackageItem& unassigned, const IdSet& assigned) {
    IdSet rest;
    GuidSet guids;
    for (const auto& id : _elementStorage->Ids()) {
        if (!assigned.contains(id)) {
            rest.insert(id);
            guids.insert(_elementStorage->GetUid(id.Id()));
        }
    }
    _parent->UpdateResult(unassigned, rest, &guids);
    // RunUnassigned applies its mode to this set afterwards; for RunPackages the mode has been
    // applied by now.
    _activeIds = std::move(rest);
}

// The unassigned elements are known only once every other package has been counted, so the counts
// here are not abortable and the mode is applied last.
base::Generator<int> PackageExecutor::RunUnassigned() {
    IdSet assigned;
    std::shared_ptr<BasePackageItem> unassigned;
    for (const auto& item : _parent->GetChildPackages(nullptr)) {
        if (item->IsProxy()) {
            unassigned = item;
            continue;
        }
        for (int pause : CountPackage(*item, assigned, false)) {
            co_yield pause;
        }
    }
    if (unassigned == nullptr || _elementStorage == nullptr) {
        co_return;
    }
    AssignTheRest(*unassigned, assigned);
    ApplyOptions(_activeIds);
}

void PackageExecutor::ApplyOptions(const IdSet& ids) const {
    switch (_mode) {
        case Mode::Select: {
            interaction::Selection* selection = _parent->Selection();
            if (selection == nullptr) {
                return;
            }
            // The selection takes a contiguous span, which a set cannot offer, hence the copy.
            const std::vector<model::elements::ElementIdentifier> list(ids.begin(), ids.end());
            selection->SetSelection(std::span<const model::elements::ElementIdentifier>(list),
                                    interaction::SelectOperation::Exclusive);
            return;
        }
        case Mode::Show:
        case Mode::Hide:
        case Mode::ShowOnly:
            if (_elementStorage == nullptr) {
                return;
            }
            SetEnabledWhere(*_elementStorage,
                            [&](const model::elements::ElementIdentifier& id) -> std::optional<bool> {
                                // With ids {5}, ShowOnly answers true for 5 and false for 6, while
                                // Hide answers false for 5 and nullopt for 6, whose state is kept.
                                // An empty set therefore hides everything under ShowOnly and
                                // changes nothing under Show or Hide.
                                const bool in = ids.contains(id);
                                if (_mode == Mode::ShowOnly) {
                                    return in;
                                }
                                return in ? std::optional<bool>(_mode == Mode::Show) : std::nullopt;
                            });
            return;
        case Mode::RefreshOnly:
            return;
    }
}

PackageTestingFilter::PackageTestingFilter(std::shared_ptr<PackagesTree> parent,
                                           std::shared_ptr<BasePackageItem> item, Mode mode,
                                           PackageServices services)
    : AbstractPackageExecutor(std::move(parent), std::move(services)),
      _mode(mode),
      _package(std::move(item)) {}

core::Routine PackageTestingFilter::Execute() {
    // Fetch yields nothing for a folder, and the modes below would then act on an empty set, so
    // folders end here.
    if (_package == nullptr || _package->IsFolder() || _parent == nullptr) {
        SetIsFinished(true);
        co_return;
    }
    SetIsRunning(true);
    // The destructor resets the flags however the coroutine ends: normally, by an exception, or
    // when its suspended frame is destroyed. The job must outlive that frame, since the guard
    // refers to it.
    struct Finish {
        PackageTestingFilter& Job;
        ~Finish() {
            Job.SetIsRunning(false);
            Job.SetIsFinished(true);
        }
    } finish{*this};
    std::shared_ptr<PackageDefinitionResult> last;
    for (auto&& value : Fetch(*_package)) {
        if (value == nullptr) {
            co_yield nullptr;
            continue;
        }
        last = std::move(value);
    }
    IdSet ids = ToIds(last.get());
    _parent->UpdateResult(*_package, ids);
    switch (_mode) {
        case Mode::HighLight:
            if (auto* background = _services.Background ? _services.Background() : nullptr) {
                background->SetHighlight(std::move(ids));
            }
            break;
        case Mode::ShowOnly:
            if (_elementStorage != nullptr) {
                SetEnabledWhere(*_elementStorage,
                                [&](const model::elements::ElementIdentifier& id) -> std::optional<bool> {
                                    return ids.contains(id);
                                });
            }
            break;
        case Mode::ShowOnlyWithBackup:
            if (_elementStorage != nullptr) {
                GuidSet previous;
                for (auto&& properties : _elementStorage->AllElementProperties()) {
                    // The old state is read before SetEnabled below changes it, so one pass both
                    // records and filters.
                    if (properties.GetEnabled()) {
                        previous.insert(properties.Uid());
                    }
                    const bool in = ids.contains(properties.Id());
                    if (properties.GetEnabled() != in) {
                        properties.SetEnabled(in);
                    }
                }
                // Stored after the pass, as the set of GUIDs that were enabled; elements missing
                // from it were hidden.
                _parent->PreviousElementStates = std::move(previous);
            }
            break;
    }
}

}  // namespace qzr::packages
