#pragma once

// The demo plant repeated on a grid of sites until it holds the number of objects asked for, made area
// by area: a writer receives the octree entries, procedural nodes and mesh nodes as each is done, and
// reads the objects' texts from the area number and the base object on demand.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/sample/SampleObjects.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::testing {

// What a scaled plant hands out as it is made, in plant order.
class ScaledPlantSink {
public:
    virtual ~ScaledPlantSink() = default;
    // The next objects' octree entries.
    virtual void Objects(std::vector<model::SerializationModel::ObjectInfo> objects) = 0;
    // A node file's content once no later part goes into it.
    virtual void ProceduralNode(std::int32_t node,
                                model::SerializationModel::ProceduralCollection shapes) = 0;
    virtual void MeshNode(int level, std::int32_t node, model::SerializationModel::MeshCollection meshes) = 0;
};

// The objects of a scaled plant, each made from its area and base object when asked for.
class ScaledSampleObjects final : public SampleObjectSource {
public:
    ScaledSampleObjects(const SamplePlant& base, std::size_t objects);

    std::size_t Count() const override { return _count; }
    core::Guid Uid(std::size_t object) const override;
    std::string Name(std::size_t object) const override;
    std::size_t AttributeCount(std::size_t object) const override;
    const std::string& Key(std::size_t object, std::size_t attribute) const override;
    std::string Value(std::size_t object, std::size_t attribute) const override;
    bool Shared(std::size_t object, std::size_t attribute) const override;

    SampleObject Object(std::size_t object) const;
    std::size_t PerArea() const { return _base.Objects.size(); }
    std::size_t Areas() const { return _areas; }
    // Names, tags and line numbers carry the area's number.
    static std::string AreaNumber(std::size_t area) { return std::to_string(100 + area); }

private:
    // The base object's value as the area of that number has it.
    std::string AreaValue(std::size_t base, std::size_t attribute, const std::string& area) const;
    std::string AreaPath(std::size_t base, const std::string& area) const;

    const SamplePlant& _base;
    std::size_t _count;
    std::size_t _areas;
    // The objects of the last area, which may be cut short.
    std::size_t _inLastArea;
    // Per base object and attribute: how many objects of a whole area, and of the last one, have its value
    // (for a value that names its area), or how many of the plant have it (for one that does not).
    struct Uses {
        bool OwnToArea = false;
        std::size_t InArea = 0;
        std::size_t InLastArea = 0;
        std::size_t InPlant = 0;
    };
    std::vector<std::vector<Uses>> _uses;
};

class ScaledSamplePlant {
public:
    // At least one object.
    explicit ScaledSamplePlant(std::size_t objects);
    ~ScaledSamplePlant();

    const SamplePlant& Base() const { return _base; }
    const ScaledSampleObjects& Objects() const { return _objects; }
    // The union of every part's bounds, taken in plant order.
    model::SerializationModel::BoundsD ViewBounds() const;
    // Makes the plant area by area, handing each piece to the sink as it is done.
    void Make(ScaledPlantSink& sink);

private:
    class Builder;

    SamplePlant _base;
    ScaledSampleObjects _objects;
    std::unique_ptr<Builder> _builder;
};

}  // namespace qzr::testing
