#pragma once

// The plant's objects as the attribute files and the sheets read them: one at a time, by their place in
// the plant, so that a large plant can make each on demand instead of holding them all.

#include <cstddef>
#include <string>
#include <unordered_map>

#include "core/ids/Guid.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::testing {

class SampleObjectSource {
public:
    virtual ~SampleObjectSource() = default;

    virtual std::size_t Count() const = 0;
    virtual core::Guid Uid(std::size_t object) const = 0;
    virtual std::string Name(std::size_t object) const = 0;
    virtual std::size_t AttributeCount(std::size_t object) const = 0;
    // The name of an object's attribute; it stays valid as long as the source.
    virtual const std::string& Key(std::size_t object, std::size_t attribute) const = 0;
    virtual std::string Value(std::size_t object, std::size_t attribute) const = 0;
    // Whether more than one object of the plant has this attribute's value under the same name.
    virtual bool Shared(std::size_t object, std::size_t attribute) const = 0;

    // The value of the object's first attribute of that name, or empty.
    std::string ValueOf(std::size_t object, const std::string& key) const;
};

// The objects of a plant held in memory.
class PlantObjects final : public SampleObjectSource {
public:
    explicit PlantObjects(const SamplePlant& plant);

    std::size_t Count() const override { return _plant.Objects.size(); }
    core::Guid Uid(std::size_t object) const override { return _plant.Objects[object].Uid; }
    std::string Name(std::size_t object) const override { return _plant.Objects[object].Name; }
    std::size_t AttributeCount(std::size_t object) const override {
        return _plant.Objects[object].Attributes.size();
    }
    const std::string& Key(std::size_t object, std::size_t attribute) const override {
        return _plant.Objects[object].Attributes[attribute].Key;
    }
    std::string Value(std::size_t object, std::size_t attribute) const override {
        return _plant.Objects[object].Attributes[attribute].Value;
    }
    bool Shared(std::size_t object, std::size_t attribute) const override;

private:
    static std::string UseKey(const SampleAttribute& attribute);

    const SamplePlant& _plant;
    std::unordered_map<std::string, int> _uses;
};

}  // namespace qzr::testing
