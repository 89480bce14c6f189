#pragma once

// The user-tree objects of the P&ID viewer. SorviPIDLegendPositionObject is the single object that carries,
// for every P&ID drawing, where its legend stands on the sheet and a common default position, so that
// legend positions travel in project files (feature type SorviPidLegendPositions). The legend code makes it
// at the tree's root on first need (Install) and changes its positions in place. SorviPIDObject is the node
// kind of a P&ID drawing: known to the tree's tables, never offered, and it neither views, saves nor copies.

#include <functional>
#include <memory>
#include <string>

#include "core/ids/Guid.h"
#include "pid/annotate/LegendPositions.h"
#include "shared/containers/SerializationContainer.h"
#include "trees/BaseQZRObject.h"

namespace qzr::pid {
class SorviPidController;
namespace annotate {
class SorviPidLegendManager;
}
}  // namespace qzr::pid
namespace qzr::trees {
class ObjectTypeRegistry;
class TreeManager;
}  // namespace qzr::trees

namespace qzr::annotations {

// What the legend positions' object reaches: the user object tree it lives in, the P&ID viewer whose
// open sheets show the positions read (none while there is none) and the package's sheets by path, which
// the positions read are kept for.
struct LegendPositionServices {
    trees::TreeManager* Tree = nullptr;
    std::function<pid::SorviPidController*()> Viewer;
    pid::annotate::SorviPidLegendPersistenceManager::DrawingLookup Drawings;
    // The sheets' legends, moved to the positions read (none: they stay).
    pid::annotate::SorviPidLegendManager* Legends = nullptr;
};

class SorviPIDLegendPositionObject final : public trees::BaseQZRObject {
public:
    static constexpr const char* DefaultObjectName = "SorviPID legend positions";

    SorviPIDLegendPositionObject();

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::SorviPIDLegendPosition; }
    // Never made on the user's request.
    void CreateNewInstance(const trees::ObjectPtr&) override {}
    void DefaultAction() override {}
    trees::ObjectPtr CreateCopy() override { return nullptr; }
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override;

    pid::annotate::LegendPositionStore& Positions() { return _positions; }
    const core::Guid& Identifier() const { return _identifier; }

    // The object a project file brings. Its content is read first: a refused container (ArgumentError
    // "Wrong feature type: {0}" / "Unsupported version: {0}.{1}", or a damaged content) leaves the tree's
    // object as it was. Then the tree's object, when there is one, leaves the tree for the new one, and the
    // legends of open sheets move to their positions.
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                          const LegendPositionServices& services);
    static bool IsAvailable(trees::ObjectTypes parentType);

    // The tree's object, or none.
    static std::shared_ptr<SorviPIDLegendPositionObject> GetLegendPositionObject(
        const trees::TreeManager& tree);
    // The tree's object, made at the root when the tree has none. (It is here rather than on the legends'
    // persistence manager, which sits below the tree.)
    static std::shared_ptr<SorviPIDLegendPositionObject> GetOrCreateSorviPIDLegendPositionObject(
        trees::TreeManager& tree);

    // The kind's factory and reader in the tree's registry; the legends' positions are kept in the
    // services' tree from then on.
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry, LegendPositionServices services);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);

protected:
    void SetQuickActionTypes() override {}

private:
    pid::annotate::LegendPositionStore _positions;
    core::Guid _identifier = core::Guid::NewGuid();
};

class SorviPIDObject final : public trees::BaseQZRObject, public trees::IViewable {
public:
    static constexpr const char* DefaultObjectName = "SorviPID";

    SorviPIDObject();

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::SorviPID; }
    void DefaultAction() override {}
    // Each raises base::NotImplementedError.
    void View() override;
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;

    static void RegisterObjectType(trees::ObjectTypeRegistry& registry);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);

protected:
    void SetQuickActionTypes() override;
};

}  // namespace qzr::annotations
