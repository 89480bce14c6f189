#pragma once

// The package tree: folders holding packages and sub folders, and the conditions that define a package.
// A package is not a stored list of objects: evaluating its conditions against the loaded model yields
// them, one small step per frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Generator.h"
#include "core/ids/Guid.h"
#include "math/algebra/BoundsD.h"
#include "packages/GuidSet.h"
#include "packages/RowSet.h"

namespace qzr::packages {

class IContext;
class PackageFolder;

// A stream of matching objects; an empty value is a pause: the producer is not finished and wants the
// current step to end.
using ObjectStream = base::Generator<std::optional<core::Guid>>;

// Hands the objects of the stream to `take` in blocks of a few hundred; every pause of the stream ends a
// block and is one element.
base::Generator<int> TakeInBlocks(ObjectStream objects,
                                  std::function<void(std::span<const core::Guid>)> take);

// What one evaluation finds; the conditions change it in place. Over a context with rows it is kept as
// rows of the storage until someone asks for its GUIDs.
class PackageDefinitionResult {
public:
    PackageDefinitionResult() = default;
    // An evaluation over the rows of `rows`' storage, none found yet.
    explicit PackageDefinitionResult(RowSet rows) : _rows(std::move(rows)), _usesRows(true) {}

    bool UsesRows() const { return _usesRows; }
    RowSet& Rows() { return _rows; }
    const RowSet& Rows() const { return _rows; }
    // The GUIDs of the objects found; rows are turned into them on the first call.
    const GuidSet& FoundObjects() const;
    // For changes by GUID: a result kept as rows is turned into GUIDs and stays so.
    GuidSet& FoundObjects();
    std::size_t Count() const { return _usesRows ? _rows.Count() : _foundObjects.size(); }

private:
    mutable GuidSet _foundObjects;
    mutable bool _guidsMade = false;
    RowSet _rows;
    bool _usesRows = false;
};

enum class ConsolidationMode : std::int32_t { Base = 0, AndNot = 1, Or = 2, And = 3 };
enum class AttributeConditionComparison : std::int32_t { Equals = 0, NotEquals = 1, Like = 2, NotLike = 3 };
enum class VolumeConditionMode : std::int32_t {
    Includes = 0,
    Overlaps = 1,
    NotIncludes = 2,
    NotOverlaps = 3
};

// One cell of an export row: a text or a number.
struct ConditionCell {
    std::optional<std::string> Text;
    double Number = 0.0;

    static ConditionCell OfText(std::string text) { return ConditionCell{std::move(text), 0.0}; }
    static ConditionCell OfNumber(double number) { return ConditionCell{std::nullopt, number}; }
    bool IsNumber() const { return !Text.has_value(); }
    bool operator==(const ConditionCell&) const = default;
};
using ConditionRow = std::vector<ConditionCell>;

class IPackageCondition {
public:
    virtual ~IPackageCondition() = default;
    virtual ConsolidationMode GetConsolidationMode() const = 0;
    virtual void SetConsolidationMode(ConsolidationMode mode) = 0;
    // Evaluates the condition and combines its objects into `result`; every element is one step.
    virtual base::Generator<int> ModifiyResult(const IContext& context,
                                               PackageDefinitionResult& result) const = 0;
    virtual bool SupportsSubConditions() const = 0;
    virtual std::vector<std::unique_ptr<IPackageCondition>>* SubConditions() = 0;
    virtual const std::vector<std::unique_ptr<IPackageCondition>>* SubConditions() const = 0;
    virtual std::vector<ConditionRow> AllConditonRows() const = 0;
    virtual std::unique_ptr<IPackageCondition> Clone() const = 0;
    // Lets the context start the work the condition and its sub conditions will ask for.
    virtual void Prepare(const IContext& context) const { (void)context; }
};

using ConditionList = std::vector<std::unique_ptr<IPackageCondition>>;

class BaseCondition : public IPackageCondition {
public:
    explicit BaseCondition(ConsolidationMode mode) : _consolidationMode(mode) {}

    ConsolidationMode GetConsolidationMode() const override { return _consolidationMode; }
    void SetConsolidationMode(ConsolidationMode mode) override { _consolidationMode = mode; }
    base::Generator<int> ModifiyResult(const IContext& context,
                                       PackageDefinitionResult& result) const override;

    // The condition's matches, without combining.
    virtual ObjectStream FindMatchingObjects(const IContext& context) const = 0;
    // The same matches as rows of `rows`' storage, added to `rows`; every element is one step. By default
    // the GUIDs of FindMatchingObjects are looked up.
    virtual base::Generator<int> FindMatchingRows(const IContext& context, RowSet& rows) const;

    // Applies a condition list to one result, condition after condition; every element is one step.
    static base::Generator<int> CollectResultForSubConditions(const IContext& context,
                                                              const ConditionList& subConditions,
                                                              PackageDefinitionResult& result);
    static void PrepareAll(const IContext& context, const ConditionList& conditions);
    // Combines `found` into `result` by `mode`.
    static void Combine(ConsolidationMode mode, GuidSet& found, PackageDefinitionResult& result);
    static void Combine(ConsolidationMode mode, RowSet& found, RowSet& result);

protected:
    ConditionCell ConsolidationCell() const;

private:
    base::Generator<int> ModifyRows(const IContext& context, RowSet& result) const;
    ConsolidationMode _consolidationMode;
};

class AttributeCondition final : public BaseCondition {
public:
    AttributeCondition(ConsolidationMode mode, AttributeConditionComparison comparison,
                       std::string attributeName, std::string attributeValue)
        : BaseCondition(mode),
          AttributeName(std::move(attributeName)),
          AttributeValue(std::move(attributeValue)),
          CompareOperation(comparison) {}

    bool SupportsSubConditions() const override { return false; }
    ConditionList* SubConditions() override { return nullptr; }
    const ConditionList* SubConditions() const override { return nullptr; }
    std::vector<ConditionRow> AllConditonRows() const override;
    ObjectStream FindMatchingObjects(const IContext& context) const override;
    base::Generator<int> FindMatchingRows(const IContext& context, RowSet& rows) const override;
    std::unique_ptr<IPackageCondition> Clone() const override;
    void Prepare(const IContext& context) const override;

    std::string AttributeName;
    std::string AttributeValue;
    AttributeConditionComparison CompareOperation;
};

class VolumeCondition final : public BaseCondition {
public:
    VolumeCondition(ConsolidationMode mode, VolumeConditionMode volumeMode, const math::BoundsD& volume)
        : BaseCondition(mode), Volume(volume), Mode(volumeMode) {}

    bool SupportsSubConditions() const override { return false; }
    ConditionList* SubConditions() override { return nullptr; }
    const ConditionList* SubConditions() const override { return nullptr; }
    std::vector<ConditionRow> AllConditonRows() const override;
    ObjectStream FindMatchingObjects(const IContext& context) const override;
    base::Generator<int> FindMatchingRows(const IContext& context, RowSet& rows) const override;
    std::unique_ptr<IPackageCondition> Clone() const override;

    math::BoundsD Volume;
    VolumeConditionMode Mode;
};

class GroupCondition final : public BaseCondition {
public:
    GroupCondition(ConsolidationMode mode, ConditionList subConditions)
        : BaseCondition(mode), _subConditions(std::move(subConditions)) {}

    bool SupportsSubConditions() const override { return true; }
    ConditionList* SubConditions() override { return &_subConditions; }
    const ConditionList* SubConditions() const override { return &_subConditions; }
    std::vector<ConditionRow> AllConditonRows() const override;
    ObjectStream FindMatchingObjects(const IContext& context) const override;
    base::Generator<int> FindMatchingRows(const IContext& context, RowSet& rows) const override;
    std::unique_ptr<IPackageCondition> Clone() const override;
    void Prepare(const IContext& context) const override { PrepareAll(context, _subConditions); }

private:
    ConditionList _subConditions;
};

// Finds every object whose box overlaps the box, grown by Radius, of an object its sub conditions find.
class SorviVolumeCondition final : public BaseCondition {
public:
    SorviVolumeCondition(ConsolidationMode mode, double radius, ConditionList subConditions)
        : BaseCondition(mode), Radius(radius), _subConditions(std::move(subConditions)) {}

    bool SupportsSubConditions() const override { return true; }
    ConditionList* SubConditions() override { return &_subConditions; }
    const ConditionList* SubConditions() const override { return &_subConditions; }
    std::vector<ConditionRow> AllConditonRows() const override;
    ObjectStream FindMatchingObjects(const IContext& context) const override;
    base::Generator<int> FindMatchingRows(const IContext& context, RowSet& rows) const override;
    std::unique_ptr<IPackageCondition> Clone() const override;
    void Prepare(const IContext& context) const override { PrepareAll(context, _subConditions); }

    double Radius;

private:
    ConditionList _subConditions;
};

ConditionList CloneConditions(const ConditionList& conditions);

// A node of the package tree: a folder or a package.
class IPackageDefinition {
public:
    virtual ~IPackageDefinition() = default;
    virtual const std::string& Name() const = 0;
    virtual void SetName(std::string name) = 0;
    virtual PackageFolder* Parent() const = 0;
    virtual bool IsSerialisable() const = 0;
    // Sets the parent link only, leaving every folder's lists as they are.
    virtual void SetParent(PackageFolder* folder) = 0;
    // From the top-level folder below the root down to the node itself; the root's name is never part.
    virtual std::vector<std::string> Path() const = 0;
};

class PackageDefinition;

// A folder owns its sub folders and packages. Adding a node that already has a parent, or removing one
// through a folder that is not its parent, is an InvalidOperationError that leaves the tree unchanged.
class PackageFolder final : public IPackageDefinition {
public:
    explicit PackageFolder(std::string name) : _name(std::move(name)) {}
    // Creates the folder and adds it to `parent` (required).
    static PackageFolder& Create(std::string name, PackageFolder& parent);
    ~PackageFolder() override;
    PackageFolder(const PackageFolder&) = delete;
    PackageFolder& operator=(const PackageFolder&) = delete;

    const std::string& Name() const override { return _name; }
    void SetName(std::string name) override { _name = std::move(name); }
    PackageFolder* Parent() const override { return _parentFolder; }
    bool IsSerialisable() const override { return true; }
    void SetParent(PackageFolder* folder) override { _parentFolder = folder; }
    std::vector<std::string> Path() const override;

    std::vector<PackageDefinition*> PackageDefinitions() const;
    std::vector<PackageFolder*> ChildFolders() const;
    // Packages plus sub folders directly in this folder.
    std::int32_t TotalCount() const {
        return static_cast<std::int32_t>(_definitions.size() + _childFolders.size());
    }

    PackageDefinition& AddPackageDefinition(std::unique_ptr<PackageDefinition> definition);
    PackageFolder& AddChildFolder(std::unique_ptr<PackageFolder> folder);
    // The removed node, now without a parent, goes to the caller.
    std::unique_ptr<PackageDefinition> RemovePackageDefinition(PackageDefinition& definition);
    std::unique_ptr<PackageFolder> RemoveChildFolder(PackageFolder& folder);

    // Depth first: the packages of the sub folders before the folder's own; packages that are not
    // serialisable are left out.
    std::vector<PackageDefinition*> AllPackages() const;

private:
    std::vector<std::unique_ptr<PackageDefinition>> _definitions;
    std::vector<std::unique_ptr<PackageFolder>> _childFolders;
    PackageFolder* _parentFolder = nullptr;
    std::string _name;
};

class PackageDefinition : public IPackageDefinition {
public:
    explicit PackageDefinition(std::string name) : _name(std::move(name)) {}
    // Creates the package and adds it to `parent` (required).
    static PackageDefinition& Create(std::string name, PackageFolder& parent);
    PackageDefinition(const PackageDefinition&) = delete;
    PackageDefinition& operator=(const PackageDefinition&) = delete;

    const std::string& Name() const override { return _name; }
    void SetName(std::string name) override { _name = std::move(name); }
    PackageFolder* Parent() const override { return _parentFolder; }
    bool IsSerialisable() const override { return true; }
    void SetParent(PackageFolder* folder) override { _parentFolder = folder; }
    std::vector<std::string> Path() const override;

    void AddCondition(std::unique_ptr<IPackageCondition> condition) {
        Conditions.push_back(std::move(condition));
    }
    std::vector<ConditionRow> AllConditionRows() const;
    // Every element but the last is none; the last is the finished result.
    virtual base::Generator<std::shared_ptr<PackageDefinitionResult>> ExecuteAsync(
        std::shared_ptr<const IContext> context) const;

    ConditionList Conditions;

private:
    PackageFolder* _parentFolder = nullptr;
    std::string _name;
};

// The texts of the package files.
const char* ToText(ConsolidationMode mode);
const char* ToText(AttributeConditionComparison comparison);
const char* ToText(VolumeConditionMode mode);

}  // namespace qzr::packages
