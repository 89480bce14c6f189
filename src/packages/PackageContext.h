#pragma once

// What package conditions ask of the model: objects by attribute value and objects by their boxes. The
// implementations answer from the 3D model of the loaded package; P&ID and the user's own elements are
// never found.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "math/algebra/BoundsD.h"
#include "packages/PackageModel.h"
#include "packages/PackageServices.h"

namespace qzr::model::elements {
class ElementStorage;
}

namespace qzr::packages {

class IAttributeRepository {
public:
    virtual ~IAttributeRepository() = default;
    // Exact comparison without case, or a whole-value wildcard pattern ("*" and "%" any run, "?" at most
    // one character, "_" exactly one).
    virtual ObjectStream FindMatchingObjects(std::string attribute, std::string value,
                                             bool useWildcards) const = 0;
    // Every 3D object the match does not find, those without the attribute included.
    virtual ObjectStream FindNotMatchingObjects(std::string attribute, std::string value,
                                                bool useWildcards) const = 0;
    // Tells the repository that a match (or its complement) will be asked for, so that it may start
    // working on it beside the others; the answers do not change.
    virtual void PrepareMatch(const std::string& attribute, const std::string& value,
                              bool useWildcards) const {
        (void)attribute;
        (void)value;
        (void)useWildcards;
    }
    // What FindMatchingObjects finds (FindNotMatchingObjects when `negate`), added to `rows` as rows of
    // its storage; every element is a pause. By default the GUIDs found are looked up.
    virtual base::Generator<int> FindMatchingRows(std::string attribute, std::string value, bool useWildcards,
                                                  bool negate, RowSet& rows) const;
};

class IGraphicsRepository {
public:
    virtual ~IGraphicsRepository() = default;
    virtual std::optional<math::BoundsD> GetObjectBounds(const core::Guid& objectId) const = 0;
    virtual ObjectStream FindOverlappingObjects(math::BoundsD volume) const = 0;
    virtual ObjectStream FindNotOverlappingObjects(math::BoundsD volume) const = 0;
    virtual ObjectStream FindIncludedObjects(math::BoundsD volume) const = 0;
    virtual ObjectStream FindNotIncludedObjects(math::BoundsD volume) const = 0;
    // What the volume condition of `mode` finds, added to `rows` as rows of its storage; every element is
    // a pause. By default the GUIDs found are looked up.
    virtual base::Generator<int> FindMatchingRows(math::BoundsD volume, VolumeConditionMode mode,
                                                  RowSet& rows) const;
    // The objects of a volume condition of `mode`.
    ObjectStream FindObjects(math::BoundsD volume, VolumeConditionMode mode) const;
};

class IContext {
public:
    virtual ~IContext() = default;
    virtual const IAttributeRepository& AttributeRepository() const = 0;
    virtual const IGraphicsRepository& GraphicsRepository() const = 0;
    // The storage whose rows an evaluation may keep its objects as (one where no two rows carry the same
    // GUID), or none: the objects are then GUIDs only.
    virtual const model::elements::ElementStorage* RowStorage() const { return nullptr; }
};

// Adds the rows of the GUIDs of `objects` to `rows` (GUIDs its storage lacks are left out), block by
// block; every pause of the stream is one.
base::Generator<int> AddRowsOf(ObjectStream objects, RowSet& rows);

// Runs an attribute search of the 3D model as a job of the job executor and streams its hits. Prepared
// matches start their searches at once, side by side on the workers; a search that no stream took is
// aborted when the repository goes.
class AttributeRepository final : public IAttributeRepository {
public:
    // The searches run on the executor of `services` over its model's objects.
    explicit AttributeRepository(PackageServices services) : _services(std::move(services)) {}
    AttributeRepository(const AttributeRepository&) = delete;
    AttributeRepository& operator=(const AttributeRepository&) = delete;
    ~AttributeRepository() override;

    ObjectStream FindMatchingObjects(std::string attribute, std::string value,
                                     bool useWildcards) const override;
    ObjectStream FindNotMatchingObjects(std::string attribute, std::string value,
                                        bool useWildcards) const override;
    void PrepareMatch(const std::string& attribute, const std::string& value,
                      bool useWildcards) const override;
    base::Generator<int> FindMatchingRows(std::string attribute, std::string value, bool useWildcards,
                                          bool negate, RowSet& rows) const override;

    struct RunningSearch;

private:
    using SearchKey = std::tuple<std::string, std::string, bool>;
    std::shared_ptr<RunningSearch> StartSearch(const std::string& attribute, const std::string& value,
                                               bool useWildcards) const;
    // The prepared search of the match, or one started now.
    std::shared_ptr<RunningSearch> TakeSearch(const std::string& attribute, const std::string& value,
                                              bool useWildcards) const;
    model::elements::ElementStorage* ElementStorage() const;
    PackageServices _services;
    mutable model::elements::ElementStorage* _elementStorage = nullptr;
    // Started searches not yet taken by a stream, in the order they were prepared.
    mutable std::multimap<SearchKey, std::shared_ptr<RunningSearch>> _prepared;
};

// Tests the box of every 3D object against a volume; both boxes pass through the scene's single-precision
// coordinates first, so they are compared with the same rounding. Touching counts.
class GraphicsRepository final : public IGraphicsRepository {
public:
    using BoundsCriterion = bool (*)(const math::BoundsD& objectBounds, const math::BoundsD& volume);

    // The objects are those of the model `services` answers.
    explicit GraphicsRepository(PackageServices services) : _services(std::move(services)) {}

    std::optional<math::BoundsD> GetObjectBounds(const core::Guid& objectId) const override;
    ObjectStream FindOverlappingObjects(math::BoundsD volume) const override;
    ObjectStream FindNotOverlappingObjects(math::BoundsD volume) const override;
    ObjectStream FindIncludedObjects(math::BoundsD volume) const override;
    ObjectStream FindNotIncludedObjects(math::BoundsD volume) const override;
    base::Generator<int> FindMatchingRows(math::BoundsD volume, VolumeConditionMode mode,
                                          RowSet& rows) const override;

    static bool IncludedBoundsCriterion(const math::BoundsD& objectBounds, const math::BoundsD& volume);
    static bool OverlappingBoundsCriterion(const math::BoundsD& objectBounds, const math::BoundsD& volume);

private:
    ObjectStream BuildResult(math::BoundsD volume, BoundsCriterion criterion, bool negate) const;
    // Calls `take` with the row of every object whose box meets the criterion (or, negated, does not).
    template <typename Take>
    void ForEachRow(math::BoundsD volume, BoundsCriterion criterion, bool negate, Take&& take) const;
    model::elements::ElementStorage* ElementStorage() const;
    PackageServices _services;
    mutable model::elements::ElementStorage* _elementStorage = nullptr;
};

// The context of one package evaluation. The model's own repositories answer in rows of its 3D storage.
class PackageContext final : public IContext {
public:
    // The model's own repositories, of the model `services` answers.
    explicit PackageContext(const PackageServices& services);
    PackageContext(std::unique_ptr<IAttributeRepository> attributes,
                   std::unique_ptr<IGraphicsRepository> graphics)
        : _attributes(std::move(attributes)), _graphics(std::move(graphics)) {}

    const IAttributeRepository& AttributeRepository() const override { return *_attributes; }
    const IGraphicsRepository& GraphicsRepository() const override { return *_graphics; }
    const model::elements::ElementStorage* RowStorage() const override { return _rowStorage; }

    static void AddWarning(const std::string& text);
    static void AddError(const std::string& text);

private:
    std::unique_ptr<IAttributeRepository> _attributes;
    std::unique_ptr<IGraphicsRepository> _graphics;
    const model::elements::ElementStorage* _rowStorage = nullptr;
};

}  // namespace qzr::packages
