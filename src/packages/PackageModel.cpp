/*
 * Builds the package tree and evaluates a package's conditions into a set of objects. ExecuteAsync
 * prepares the conditions, then runs them in list order over one shared result, and each condition
 * merges its matches into that result by its consolidation mode. The result is held either as rows
 * of the element storage or as GUIDs, so the evaluation has two parallel paths that must give the
 * same objects. Everything long-running is a coroutine whose elements are pauses, and callers must
 * pass these on for the work to stay in small steps. The same conditions can also be flattened to
 * rows of cells for export, while folders own their nodes and keep the parent links in step with
 * their lists.
 */
#include "packages/PackageModel.h"

#include <algorithm>
#include <utility>

#include "base/Errors.h"
#include "model/elements/ElementStorage.h"
#include "packages/PackageContext.h"

namespace qzr::packages {

namespace {

// Climbs the parent links, so names arrive leaf first and are reversed at the end. For a package P
// in folder A below root R it collects P, A, R, drops R and returns A, P. A node without a parent
// yields an empty path, because its own name is then the one dropped.
template <typename Node>
std::vector<std::string> PathOf(const Node& node) {
    std::vector<std::string> names;
    names.push_back(node.Name());
    for (const PackageFolder* folder = node.Parent(); folder != nullptr; folder = folder->Parent()) {
        names.push_back(folder->Name());
    }
    // The last name collected is the root's.
    names.pop_back();
    std::reverse(names.begin(), names.end());
    return names;
}

// Writes a nested condition as a bracket: a head row, the rows of the sub conditions, then an
// "End" row with the same kind. Rows carry no depth, so this pairing is all that shows where a
// nested list stops. A Group with one attribute condition gives three rows.
std::vector<ConditionRow> NestedRows(const ConditionCell& consolidation, const char* kind,
                                     std::optional<double> number, const ConditionList& subConditions) {
    std::vector<ConditionRow> rows;
    ConditionRow head{consolidation, ConditionCell::OfText(kind)};
    // Tests whether a number was passed, not its value, so a radius of 0 still gets its cell.
    if (number) {
        head.push_back(ConditionCell::OfNumber(*number));
    }
    rows.push_back(std::move(head));
    for (const auto& condition : subConditions) {
        auto sub = condition->AllConditonRows();
        rows.insert(rows.end(), std::make_move_iterator(sub.begin()), std::make_move_iterator(sub.end()));
    }
    rows.push_back({ConditionCell::OfText("End"), ConditionCell::OfText(kind)});
    return rows;
}

}  // namespace

const char* ToText(ConsolidationMode mode) {
    switch (mode) {
        case ConsolidationMode::Base:
            return "";
        case ConsolidationMode::AndNot:
            return "And Not";
        case ConsolidationMode::Or:
            return "Or";
        case ConsolidationMode::And:
            return "And";
    }
    // Reached by a value outside the enumerators, which gives a text here, whereas Combine throws
    // for it.
    return "";
}

const char* ToText(AttributeConditionComparison comparison) {
    switch (comparison) {
        case AttributeConditionComparison::Equals:
            return "==";
        case AttributeConditionComparison::NotEquals:
            return "!=";
        case AttributeConditionComparison::Like:
            return "Like";
        case AttributeConditionComparison::NotLike:
            return "Not Like";
    }
    return "";
}

const char* ToText(VolumeConditionMode mode) {
    switch (mode) {
        case VolumeConditionMode::Includes:
            return "Includes";
        case VolumeConditionMode::Overlaps:
            return "Overlaps";
        case VolumeConditionMode::NotIncludes:
            return "Not Includes";
        case VolumeConditionMode::NotOverlaps:
            return "Not Overlaps";
    }
    return "";
}

// Gathers objects so that `take` can handle many at once. With 300 objects, a pause and 10 more,
// `take` gets 256, then 44, then one step is yielded, and the last 10 follow at the end. A full
// block alone doesn't end the step; only a pause in the stream does.
base::Generator<int> TakeInBlocks(ObjectStream objects,
                                  std::function<void(std::span<const core::Guid>)> take) {
    constexpr std::size_t BlockSize = 256;
    std::vector<core::Guid> block;
    block.reserve(BlockSize);
    // `take` never sees an empty block. The span it gets points into `block`, which is cleared and
    // refilled afterwards, so `take` must not keep it.
    const auto flush = [&] {
        if (!block.empty()) {
            take(block);
        }
        block.clear();
    };
    for (auto&& guid : objects) {
        if (!guid) {
            // Objects gathered so far are handed over before the pause, so whatever `take` updates
            // is up to date whenever the caller regains control.
            flush();
            co_yield 0;
            continue;
        }
        block.push_back(*guid);
        if (block.size() == BlockSize) {
            flush();
        }
    }
    // Hands over the remainder, as a stream seldom ends exactly on a full block or a pause.
    flush();
}

// --- Results -------------------------------------------------------------------------------------

const GuidSet& PackageDefinitionResult::FoundObjects() const {
    if (_usesRows && !_guidsMade) {
        _foundObjects.clear();
        if (const auto* storage = _rows.Storage()) {
            _foundObjects.reserve(_rows.Count());
            _rows.ForEach([&](std::int32_t row) { _foundObjects.insert(storage->GetUid(row)); });
        }
        _guidsMade = true;
    }
    return _foundObjects;
}

GuidSet& PackageDefinitionResult::FoundObjects() {
    // The rows must become GUIDs before they are dropped below, otherwise the objects found so far
    // would be lost. For a result already held as GUIDs this call does nothing.
    std::as_const(*this).FoundObjects();
    // From here on the GUID set is the only record, so later conditions take the GUID path in
    // ModifiyResult.
    _usesRows = false;
    _rows = RowSet();
    return _foundObjects;
}

// --- Conditions ------------------------------------------------------------------------------------

void BaseCondition::Combine(ConsolidationMode mode, RowSet& found, RowSet& result) {
    switch (mode) {
        case ConsolidationMode::Base:
            result = std::move(found);
            return;
        case ConsolidationMode::AndNot:
            result.Subtract(found);
            return;
        case ConsolidationMode::Or:
            result.UniteWith(found);
            return;
        case ConsolidationMode::And:
            result.IntersectWith(found);
            return;
    }
    throw base::ArgumentOutOfRangeError("Unknown consolidation mode " +
                                        std::to_string(static_cast<std::int32_t>(mode)));
}

base::Generator<int> BaseCondition::FindMatchingRows(const IContext& context, RowSet& rows) const {
    // Pauses in the object stream come through as steps, so a condition without its own row search
    // still works over rows, at the price of one look-up per object.
    for (int step : AddRowsOf(FindMatchingObjects(context), rows)) {
        co_yield std::move(step);
    }
}

// Collects all matches in a separate set first and combines once at the end, so `result` stays as
// it was until the search has finished. The caller must make sure that `result` has a storage.
base::Generator<int> BaseCondition::ModifyRows(const IContext& context, RowSet& result) const {
    RowSet found(*result.Storage(), result.RowCount());
    for (int step : FindMatchingRows(context, found)) {
        co_yield std::move(step);
    }
    Combine(_consolidationMode, found, result);
    co_yield 0;
}

// May change `found` as well as `result`: Base moves it out and Or can swap the two. Taking the
// non-const FoundObjects also turns a result held as rows into GUIDs.
void BaseCondition::Combine(ConsolidationMode mode, GuidSet& found, PackageDefinitionResult& result) {
    GuidSet& r = result.FoundObjects();
    switch (mode) {
        case ConsolidationMode::Base:
            r = std::move(found);
            return;
        case ConsolidationMode::AndNot:
            for (const auto& guid : found) {
                r.erase(guid);
            }
            return;
        case ConsolidationMode::Or:
            // A union is the same either way round, so the smaller set is inserted into the
            // larger. With 10 objects in the result and 1000 found, only 10 are inserted.
            if (r.size() < found.size()) {
                std::swap(r, found);
            }
            r.insert(found.begin(), found.end());
            return;
        case ConsolidationMode::And:
            r.EraseIf([&](const core::Guid& guid) { return !found.contains(guid); });
            return;
    }
    throw base::ArgumentOutOfRangeError("Unknown consolidation mode " +
                                        std::to_string(static_cast<std::int32_t>(mode)));
}

// Picks the row path while the result is held as rows with a storage, and otherwise works by GUID.
// On the GUID path Or and And Not change the result block by block, so an evaluation dropped
// halfway leaves it partly changed.
base::Generator<int> BaseCondition::ModifiyResult(const IContext& context,
                                                  PackageDefinitionResult& result) const {
    if (result.UsesRows() && result.Rows().Storage() != nullptr) {
        for (int step : ModifyRows(context, result.Rows())) {
            co_yield std::move(step);
        }
        co_return;
    }
    // "Or" and "And Not" act on the result as the objects come; "And" keeps aside the objects that the
    // result holds too, which become the result at the end, as the first condition's objects do. The
    // objects are taken in blocks, whose look-ups overlap.
    GuidSet found;
    GuidSet& r = result.FoundObjects();
    // A plain bool array, because ContainsAll fills a span of bool and std::vector<bool> packs its
    // elements into bits. It is kept between blocks and replaced only when a larger block comes.
    std::unique_ptr<bool[]> held;
    std::size_t heldRoom = 0;
    const auto take = [&](std::span<const core::Guid> block) {
        switch (_consolidationMode) {
            case ConsolidationMode::Or:
                r.InsertAll(block);
                break;
            case ConsolidationMode::AndNot:
                for (const auto& guid : block) {
                    r.erase(guid);
                }
                break;
            case ConsolidationMode::And:
                if (heldRoom < block.size()) {
                    held = std::make_unique<bool[]>(block.size());
                    heldRoom = block.size();
                }
                // The test is against the result as it was before this condition, since `r` isn't
                // changed until the stream ends. With 1, 2, 3 in the result and 2, 4, 2 arriving,
                // `found` ends up holding just 2.
                r.ContainsAll(block, std::span<bool>(held.get(), block.size()));
                for (std::size_t i = 0; i < block.size(); ++i) {
                    if (held[i]) {
                        found.insert(block[i]);
                    }
                }
                break;
            // Base gathers every object. An unknown mode lands here too and is rejected by Combine
            // after the stream has ended.
            default:
                found.InsertAll(block);
        }
    };
    for (int step : TakeInBlocks(FindMatchingObjects(context), take)) {
        co_yield std::move(step);
    }
    // For And, `found` is already the intersection, so it simply replaces the result, just as it
    // does for Base. Or and And Not have nothing left to do.
    if (_consolidationMode == ConsolidationMode::And || _consolidationMode == ConsolidationMode::Base) {
        Combine(ConsolidationMode::Base, found, result);
    } else if (_consolidationMode != ConsolidationMode::Or &&
               _consolidationMode != ConsolidationMode::AndNot) {
        Combine(_consolidationMode, found, result);
    }
    // Ends the step after the combining, so the next condition in the list starts in a new one.
    co_yield 0;
}

// Strictly left to right, with no precedence between modes: A as Base, then Or B, then And C gives
// (A or B) and C. A Base condition further down discards all that came before it, and a list that
// starts with And on an empty result stays empty until an Or or Base follows.
base::Generator<int> BaseCondition::CollectResultForSubConditions(const IContext& context,
                                                                  const ConditionList& subConditions,
                                                                  PackageDefinitionResult& result) {
    for (const auto& condition : subConditions) {
        for (int step : condition->ModifiyResult(context, result)) {
            co_yield std::move(step);
        }
    }
}

// Nested lists are reached through each condition's own Prepare, which calls back here for groups.
void BaseCondition::PrepareAll(const IContext& context, const ConditionList& conditions) {
    for (const auto& condition : conditions) {
        condition->Prepare(context);
    }
}

ConditionCell BaseCondition::ConsolidationCell() const {
    return ConditionCell::OfText(ToText(_consolidationMode));
}

// One row of five cells, for example Or, Attribute, Color, ==, Red.
std::vector<ConditionRow> AttributeCondition::AllConditonRows() const {
    return {{ConsolidationCell(), ConditionCell::OfText("Attribute"), ConditionCell::OfText(AttributeName),
             ConditionCell::OfText(ToText(CompareOperation)), ConditionCell::OfText(AttributeValue)}};
}

// Like and NotLike differ from Equals and NotEquals only in the last argument, which turns on
// wildcards. This is not a coroutine, so an unknown comparison throws at the call itself.
ObjectStream AttributeCondition::FindMatchingObjects(const IContext& context) const {
    const IAttributeRepository& repository = context.AttributeRepository();
    switch (CompareOperation) {
        case AttributeConditionComparison::Equals:
            return repository.FindMatchingObjects(AttributeName, AttributeValue, false);
        case AttributeConditionComparison::NotEquals:
            return repository.FindNotMatchingObjects(AttributeName, AttributeValue, false);
        case AttributeConditionComparison::Like:
            return repository.FindMatchingObjects(AttributeName, AttributeValue, true);
        case AttributeConditionComparison::NotLike:
            return repository.FindNotMatchingObjects(AttributeName, AttributeValue, true);
    }
    throw base::ArgumentOutOfRangeError("Unknown attribute comparison " +
                                        std::to_string(static_cast<std::int32_t>(CompareOperation)));
}

// Splits the comparison into two flags, wildcards and negate. NotLike sets both, Equals sets
// neither, and NotEquals sets negate alone.
base::Generator<int> AttributeCondition::FindMatchingRows(const IContext& context, RowSet& rows) const {
    const bool wildcards = CompareOperation == AttributeConditionComparison::Like ||
                           CompareOperation == AttributeConditionComparison::NotLike;
    const bool negate = CompareOperation == AttributeConditionComparison::NotEquals ||
                        CompareOperation == AttributeConditionComparison::NotLike;
    // An unknown value would leave both flags false and pass for Equals, so it is rejected before
    // the search.
    if (CompareOperation != AttributeConditionComparison::Equals &&
        CompareOperation != AttributeConditionComparison::NotEquals && !wildcards) {
        throw base::ArgumentOutOfRangeError("Unknown attribute comparison " +
                                            std::to_string(static_cast<std::int32_t>(CompareOperation)));
    }
    for (int step : context.AttributeRepository().FindMatchingRows(AttributeName, AttributeValue, wildcards,
                                                                   negate, rows)) {
        co_yield std::move(step);
    }
}

// Negation isn't passed on, so Equals and NotEquals with the same name and value ask for the same
// preparation, as do Like and NotLike.
void AttributeCondition::Prepare(const IContext& context) const {
    const bool wildcards = CompareOperation == AttributeConditionComparison::Like ||
                           CompareOperation == AttributeConditionComparison::NotLike;
    context.AttributeRepository().PrepareMatch(AttributeName, AttributeValue, wildcards);
}

std::unique_ptr<IPackageCondition> AttributeCondition::Clone() const {
    return std::make_unique<AttributeCondition>(GetConsolidationMode(), CompareOperation, AttributeName,
                                                AttributeValue);
}

// One row of nine cells: the mode of combining, the kind, the volume mode, then the minimum corner
// and the maximum corner, each as X, Y, Z.
std::vector<ConditionRow> VolumeCondition::AllConditonRows() const {
    const auto min = Volume.Min();
    const auto max = Volume.Max();
    return {{ConsolidationCell(), ConditionCell::OfText("Volume"), ConditionCell::OfText(ToText(Mode)),
             ConditionCell::OfNumber(min.X), ConditionCell::OfNumber(min.Y), ConditionCell::OfNumber(min.Z),
             ConditionCell::OfNumber(max.X), ConditionCell::OfNumber(max.Y), ConditionCell::OfNumber(max.Z)}};
}

ObjectStream VolumeCondition::FindMatchingObjects(const IContext& context) const {
    return context.GraphicsRepository().FindObjects(Volume, Mode);
}

// Returns the repository's generator directly, so its steps reach the caller without a further
// coroutine in between.
base::Generator<int> VolumeCondition::FindMatchingRows(const IContext& context, RowSet& rows) const {
    return context.GraphicsRepository().FindMatchingRows(Volume, Mode, rows);
}

std::unique_ptr<IPackageCondition> VolumeCondition::Clone() const {
    return std::make_unique<VolumeCondition>(GetConsolidationMode(), Mode, Volume);
}

std::vector<ConditionRow> GroupCondition::AllConditonRows() const {
    return NestedRows(ConsolidationCell(), "Group", std::nullopt, _subConditions);
}

ObjectStream GroupCondition::FindMatchingObjects(const IContext& context) const {
    // The sub conditions work on a result of their own, so their modes act only inside the group.
    // The group's own mode is applied later, when ModifiyResult combines the objects yielded here.
    PackageDefinitionResult own;
    for (int step : CollectResultForSubConditions(context, _subConditions, own)) {
        (void)step;
        // An empty value passes the sub conditions' step on as a pause, which TakeInBlocks turns
        // back into a step.
        co_yield std::optional<core::Guid>{};
    }
    for (const auto& guid : own.FoundObjects()) {
        co_yield std::optional<core::Guid>(guid);
    }
}

base::Generator<int> GroupCondition::FindMatchingRows(const IContext& context, RowSet& rows) const {
    // Covers the same storage and row count as `rows`, which lets the sub conditions take the row
    // path and the two sets be united directly.
    PackageDefinitionResult own(RowSet(*rows.Storage(), rows.RowCount()));
    for (int step : CollectResultForSubConditions(context, _subConditions, own)) {
        (void)step;
        co_yield 0;
    }
    // Checked after the evaluation, because a condition that asks for the result's GUIDs to change
    // them turns it from rows into GUIDs for good.
    if (own.UsesRows()) {
        rows.UniteWith(own.Rows());
        co_return;
    }
    // The set is a parameter of the lambda and not a capture: captures live in the lambda object,
    // a temporary that may be gone when the coroutine resumes. The reference stays valid because
    // `own` lives in this coroutine's frame.
    for (int step : AddRowsOf(
             [](const GuidSet& found) -> ObjectStream {
                 for (const auto& guid : found) {
                     co_yield std::optional<core::Guid>(guid);
                 }
             }(own.FoundObjects()),
             rows)) {
        co_yield std::move(step);
    }
}

std::unique_ptr<IPackageCondition> GroupCondition::Clone() const {
    return std::make_unique<GroupCondition>(GetConsolidationMode(), CloneConditions(_subConditions));
}

std::vector<ConditionRow> SorviVolumeCondition::AllConditonRows() const {
    return NestedRows(ConsolidationCell(), "SorviVolume", Radius, _subConditions);
}

// Works in two phases: the sub conditions must finish before the first seed is used, then each
// seed costs one search of the repository. An object near two seeds is yielded twice, and
// collecting into a set removes the repeat.
ObjectStream SorviVolumeCondition::FindMatchingObjects(const IContext& context) const {
    PackageDefinitionResult seeds;
    for (int step : CollectResultForSubConditions(context, _subConditions, seeds)) {
        (void)step;
        co_yield std::optional<core::Guid>{};
    }
    const IGraphicsRepository& repository = context.GraphicsRepository();
    for (const auto& seed : seeds.FoundObjects()) {
        std::optional<math::BoundsD> box = repository.GetObjectBounds(seed);
        // A seed without bounds has no place to search around and adds nothing.
        if (!box) {
            continue;
        }
        box->Expand(Radius);
        for (auto&& guid : repository.FindOverlappingObjects(*box)) {
            co_yield std::move(guid);
        }
    }
}

base::Generator<int> SorviVolumeCondition::FindMatchingRows(const IContext& context, RowSet& rows) const {
    PackageDefinitionResult seeds(RowSet(*rows.Storage(), rows.RowCount()));
    for (int step : CollectResultForSubConditions(context, _subConditions, seeds)) {
        (void)step;
        co_yield 0;
    }
    const IGraphicsRepository& repository = context.GraphicsRepository();
    // Read through the const overload, so the GUIDs are made without giving up the rows of
    // `seeds`. The reference points into `seeds`, which must not change during the loop.
    const GuidSet& seedObjects = std::as_const(seeds).FoundObjects();
    for (const auto& seed : seedObjects) {
        std::optional<math::BoundsD> box = repository.GetObjectBounds(seed);
        if (!box) {
            continue;
        }
        box->Expand(Radius);
        // Each search adds to the same `rows`, so the outcome is the union over all seeds.
        for (int step : repository.FindMatchingRows(*box, VolumeConditionMode::Overlaps, rows)) {
            co_yield std::move(step);
        }
    }
}

std::unique_ptr<IPackageCondition> SorviVolumeCondition::Clone() const {
    return std::make_unique<SorviVolumeCondition>(GetConsolidationMode(), Radius,
                                                  CloneConditions(_subConditions));
}

// A deep copy, since groups clone their own lists in turn. Order is kept because it decides the
// result.
ConditionList CloneConditions(const ConditionList& conditions) {
    ConditionList copy;
    copy.reserve(conditions.size());
    for (const auto& condition : conditions) {
        copy.push_back(condition->Clone());
    }
    return copy;
}

// --- Folders and packages --------------------------------------------------------------------------

PackageFolder& PackageFolder::Create(std::string name, PackageFolder& parent) {
    return parent.AddChildFolder(std::make_unique<PackageFolder>(std::move(name)));
}

// Defined here, where PackageDefinition is complete: the class body sees only its declaration, and
// unique_ptr needs the full type to delete it.
PackageFolder::~PackageFolder() = default;

std::vector<std::string> PackageFolder::Path() const {
    return PathOf(*this);
}

// The pointers don't own anything and hold only while the nodes exist. As the list is a copy, a
// caller can remove packages from the folder while going through it.
std::vector<PackageDefinition*> PackageFolder::PackageDefinitions() const {
    std::vector<PackageDefinition*> list;
    for (const auto& definition : _definitions) {
        list.push_back(definition.get());
    }
    return list;
}

std::vector<PackageFolder*> PackageFolder::ChildFolders() const {
    std::vector<PackageFolder*> list;
    for (const auto& folder : _childFolders) {
        list.push_back(folder.get());
    }
    return list;
}

PackageDefinition& PackageFolder::AddPackageDefinition(std::unique_ptr<PackageDefinition> definition) {
    if (definition == nullptr) {
        throw base::ArgumentNullError("definition");
    }
    // Checked before anything changes. A package has to be taken out of its old folder first,
    // otherwise two folders would own it.
    if (definition->Parent() != nullptr) {
        throw base::InvalidOperationError("The package definition already belongs to another folder");
    }
    definition->SetParent(this);
    _definitions.push_back(std::move(definition));
    // The reference survives later additions, as the vector moves only the owning pointers and not
    // the packages.
    return *_definitions.back();
}

PackageFolder& PackageFolder::AddChildFolder(std::unique_ptr<PackageFolder> folder) {
    if (folder == nullptr) {
        throw base::ArgumentNullError("folder");
    }
    if (folder->Parent() != nullptr) {
        throw base::InvalidOperationError("The folder already belongs to another folder");
    }
    folder->SetParent(this);
    _childFolders.push_back(std::move(folder));
    return *_childFolders.back();
}

std::unique_ptr<PackageDefinition> PackageFolder::RemovePackageDefinition(PackageDefinition& definition) {
    const auto it = std::find_if(_definitions.begin(), _definitions.end(),
                                 [&](const auto& d) { return d.get() == &definition; });
    // Both the link and the list are checked, because SetParent can change the link without
    // touching any list.
    if (definition.Parent() != this || it == _definitions.end()) {
        throw base::InvalidOperationError("The package definition doesn't belong to this folder");
    }
    // Ownership is taken before the slot is erased; erasing first would destroy the package.
    std::unique_ptr<PackageDefinition> removed = std::move(*it);
    _definitions.erase(it);
    removed->SetParent(nullptr);
    return removed;
}

std::unique_ptr<PackageFolder> PackageFolder::RemoveChildFolder(PackageFolder& folder) {
    const auto it = std::find_if(_childFolders.begin(), _childFolders.end(),
                                 [&](const auto& f) { return f.get() == &folder; });
    if (folder.Parent() != this || it == _childFolders.end()) {
        throw base::InvalidOperationError("The package folder doesn't belong to this folder");
    }
    std::unique_ptr<PackageFolder> removed = std::move(*it);
    _childFolders.erase(it);
    removed->SetParent(nullptr);
    return removed;
}

// For a root holding package P and sub folders A with Q and B with R, the order is Q, R, P.
std::vector<PackageDefinition*> PackageFolder::AllPackages() const {
    std::vector<PackageDefinition*> all;
    // Walked with an explicit stack, so a deep tree read from a file costs no native stack.
    struct Frame {
        const PackageFolder* Folder;
        std::size_t NextChild;
    };
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.NextChild < top.Folder->_childFolders.size()) {
            // The index moves on before the push, so the folder continues with its next child when
            // it is on top again. The push may reallocate the stack and leave `top` dangling,
            // hence no use of it afterwards.
            const PackageFolder* child = top.Folder->_childFolders[top.NextChild++].get();
            stack.push_back({child, 0});
            continue;
        }
        // Reached only when all sub folders are done, which puts the folder's own packages after
        // theirs.
        for (const auto& definition : top.Folder->_definitions) {
            if (definition->IsSerialisable()) {
                all.push_back(definition.get());
            }
        }
        stack.pop_back();
    }
    return all;
}

PackageDefinition& PackageDefinition::Create(std::string name, PackageFolder& parent) {
    return parent.AddPackageDefinition(std::make_unique<PackageDefinition>(std::move(name)));
}

std::vector<std::string> PackageDefinition::Path() const {
    return PathOf(*this);
}

// Joins the rows of the top-level conditions in evaluation order; nested ones bring their own head
// and end rows.
std::vector<ConditionRow> PackageDefinition::AllConditionRows() const {
    std::vector<ConditionRow> rows;
    for (const auto& condition : Conditions) {
        auto sub = condition->AllConditonRows();
        rows.insert(rows.end(), std::make_move_iterator(sub.begin()), std::make_move_iterator(sub.end()));
    }
    return rows;
}

// The context is taken as a shared pointer by value, so the coroutine keeps it alive between
// steps. The package itself isn't kept alive: it must outlive the generator, and its Conditions
// must not be changed until the last element has come.
base::Generator<std::shared_ptr<PackageDefinitionResult>> PackageDefinition::ExecuteAsync(
    std::shared_ptr<const IContext> context) const {
    const model::elements::ElementStorage* storage = context->RowStorage();
    // A context with row storage gives a result held as rows, sized by the element count at the
    // start; without one the evaluation runs on GUIDs.
    auto result = storage != nullptr
                      ? std::make_shared<PackageDefinitionResult>(RowSet(*storage, storage->ElementsCount()))
                      : std::make_shared<PackageDefinitionResult>();
    // All conditions are announced before the first is evaluated, so work for later ones can begin
    // while earlier ones run.
    BaseCondition::PrepareAll(*context, Conditions);
    for (int step : BaseCondition::CollectResultForSubConditions(*context, Conditions, *result)) {
        (void)step;
        // An empty pointer tells the caller that the evaluation is still going on.
        co_yield std::shared_ptr<PackageDefinitionResult>{};
    }
    co_yield std::move(result);
}

}  // namespace qzr::packages
