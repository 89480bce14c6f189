#pragma once

// The plain records that rebuild a sketch item: what is saved, what undo snapshots and sketch
// configurations hold and what copy and paste pass around. Each item type has one descriptor class; the
// item type number in "Type" chooses the class when a descriptor is read.
//
// The JSON form is byte-stable: written, read and written again it gives the same text. A descriptor
// writes its own fields first, in declaration order, then the common ones.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ids/Guid.h"
#include "core/json/OrderedJson.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::pid::sketch {

using math::types::Vector2;
using math::types::Vector3;

enum class SketchItemType : std::int32_t {
    None = 0,
    Comment = 1,
    BreakLine = 2,
    TextMarker = 3,
    Routing = 4,
    Rectangle = 5,
    Circle = 6,
    Valve = 7,
    CustomSymbol = 8,
    SorviPidLayer = 9,
    Text = 10,
    Equipment = 11,
    Legend = 12,
};
inline constexpr std::int32_t SketchItemTypeCount = 13;

// "Rectangle", "SorviPidLayer", ...; the number for a value outside the enumeration.
std::string SketchItemTypeName(SketchItemType type);

enum class LegendType : std::int32_t { None = 0, DisplayStyle = 1, Layer = 2, CustomAttribute = 3 };

// A text map that keeps its keys in the order they were first set. With ignoreCase, keys that differ only
// in letter case are one key (the first spelling stays, the later value wins).
template <typename T>
class OrderedTextMap {
public:
    explicit OrderedTextMap(bool ignoreCase = false) : _ignoreCase(ignoreCase) {}

    bool IgnoresCase() const { return _ignoreCase; }
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

    void Set(std::string key, T value) {
        const std::string folded = Fold(key);
        if (auto it = _index.find(folded); it != _index.end()) {
            _entries[it->second].second = std::move(value);
            return;
        }
        _index.emplace(folded, _entries.size());
        _entries.emplace_back(std::move(key), std::move(value));
    }
    const T* Find(std::string_view key) const {
        auto it = _index.find(Fold(key));
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }
    bool Remove(std::string_view key) {
        auto it = _index.find(Fold(key));
        if (it == _index.end()) {
            return false;
        }
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(it->second));
        Reindex();
        return true;
    }
    void Clear() {
        _entries.clear();
        _index.clear();
    }
    friend bool operator==(const OrderedTextMap& a, const OrderedTextMap& b) {
        return a._entries == b._entries;
    }

private:
    std::string Fold(std::string_view key) const;
    void Reindex() {
        _index.clear();
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            _index.emplace(Fold(_entries[i].first), i);
        }
    }

    bool _ignoreCase;
    std::vector<std::pair<std::string, T>> _entries;
    std::unordered_map<std::string, std::size_t> _index;
};

std::string FoldTextKey(std::string_view key, bool ignoreCase);
template <typename T>
std::string OrderedTextMap<T>::Fold(std::string_view key) const {
    return FoldTextKey(key, _ignoreCase);
}

using TextMap = OrderedTextMap<std::string>;

struct DynamicPropertiesSetting {
    bool ReadOnly = false;
    bool Deletable = false;
    friend bool operator==(const DynamicPropertiesSetting&, const DynamicPropertiesSetting&) = default;
};
using SettingsMap = OrderedTextMap<DynamicPropertiesSetting>;

// The drawing a comment belongs to, as a comment descriptor carries it.
struct AssociatedDrawing {
    std::optional<std::string> FileName;
    std::optional<std::string> OriginalFileName;
    std::optional<std::string> DrawingFolder;
    std::optional<std::string> DisplayName;
    bool HideInTree = false;
    std::optional<std::string> OriginalOrCurrentFileName;
    std::optional<std::string> Path;
    friend bool operator==(const AssociatedDrawing&, const AssociatedDrawing&) = default;
};

struct EquipmentSubMesh {
    std::vector<Vector2> MeshPoints;
    std::vector<bool> IsMoveOp;
};

class BaseSketchItem;

// The common part of every descriptor. Descriptors are shared, mutable records: one object may be held
// at once by a configuration, a saved model and an undo snapshot.
class BaseDescriptor : public std::enable_shared_from_this<BaseDescriptor> {
public:
    virtual ~BaseDescriptor() = default;

    std::optional<std::string> LayerName;
    SketchItemType Type = SketchItemType::None;
    core::Guid ObjectId;
    std::string Name;
    Vector2 Position;
    Vector3 Rotation;
    math::types::Color Color{0, 0, 0, 0};
    bool Visible = false;
    float LineThickness = 0.0F;
    // Missing (null in JSON) is kept apart from empty.
    std::optional<TextMap> DynamicProperties = TextMap(true);
    std::optional<SettingsMap> DynamicPropertiesSettings = SettingsMap(false);

    // A deep copy of the same class.
    virtual std::shared_ptr<BaseDescriptor> Clone() const = 0;
    // Builds the live item on the current sheet through the item type's factory.
    virtual BaseSketchItem* CreateSketchItem();

    // The whole object: own fields first, then the common ones.
    core::OrderedJson ToJson() const;
    // Applies the members of a JSON object; members it does not know are ignored.
    void ApplyJson(const core::OrderedJson& json);

protected:
    virtual void WriteOwnFields(core::OrderedJson& out) const = 0;
    virtual void ReadOwnField(std::string_view key, const core::OrderedJson& value) = 0;
};

template <typename Derived>
class DescriptorOf : public BaseDescriptor {
public:
    std::shared_ptr<BaseDescriptor> Clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

class BreakLineDescriptor final : public DescriptorOf<BreakLineDescriptor> {
public:
    core::Guid ParentUid;
    std::optional<std::string> PathName;
    std::optional<std::vector<std::string>> PathNames;

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

class CircleDescriptor final : public DescriptorOf<CircleDescriptor> {
public:
    float Radius = 10.0F;

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

class CommentDescriptor final : public DescriptorOf<CommentDescriptor> {
public:
    std::optional<std::string> Text;
    std::int32_t FontSize = 0;
    core::Guid RelatedObjectUid;
    Vector2 StartPosition;
    Vector2 EndPosition;
    bool LineVisible = false;
    bool IsIsolationPoint = false;
    std::optional<std::string> Key;
    bool IsAutoLabeling = false;
    std::optional<std::string> AttributeName;
    std::optional<TextMap> IsolationPointCustomAttributes = TextMap(false);
    std::optional<AssociatedDrawing> AssociatedElement;

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

class CustomSymbolDescriptor final : public DescriptorOf<CustomSymbolDescriptor> {
public:
    std::optional<std::string> FileName;
    std::optional<std::string> Path;
    float LeaderVectorX = 0.0F;
    float LeaderVectorY = 0.0F;
    core::Guid RelatedObjectUid;
    std::optional<TextMap> CustomAttributes = TextMap(false);

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

class EquipmentDescriptor final : public DescriptorOf<EquipmentDescriptor> {
public:
    std::optional<std::vector<Vector2>> Vertices;
    std::optional<std::vector<EquipmentSubMesh>> SubMeshes;

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

class SorviPidLayerDescriptor final : public DescriptorOf<SorviPidLayerDescriptor> {
public:
    std::optional<std::string> DrawingName;
    bool IsActive = false;

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

class LegendDescriptor final : public DescriptorOf<LegendDescriptor> {
public:
    sketch::LegendType LegendType = sketch::LegendType::None;
    float FontSize = 0.0F;

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

class RectangleDescriptor final : public DescriptorOf<RectangleDescriptor> {
public:
    float Width = 20.0F;
    float Height = 20.0F;

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

class RoutingDescriptor final : public DescriptorOf<RoutingDescriptor> {
public:
    std::optional<std::vector<Vector2>> Vertices;
    core::Guid FromItemObjectId;
    core::Guid ToItemObjectId;
    core::Guid ConvertedLinePathObjectId;
    Vector2 ConvertedLinePathMidpoint;
    core::Guid ParentUid;

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

class TextDescriptor final : public DescriptorOf<TextDescriptor> {
public:
    double FontSize = 0.0;
    std::optional<std::string> FontName;
    std::optional<std::string> TextContent;
    core::Guid ParentUid;

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

class TextMarkerDescriptor final : public DescriptorOf<TextMarkerDescriptor> {
public:
    std::optional<std::vector<Vector2>> Points;
    float Thickness = 0.0F;

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

class ValveDescriptor final : public DescriptorOf<ValveDescriptor> {
public:
    float Width = 9.0F;
    float Height = 5.0F;

protected:
    void WriteOwnFields(core::OrderedJson& out) const override;
    void ReadOwnField(std::string_view key, const core::OrderedJson& value) override;
};

// Binds each item type to its descriptor class; None is abstract.
class SketchItemTypeToDescriptorBinding {
public:
    // A new descriptor of the bound class with its constructor defaults. An ignored type fails with
    // "Abstract types do not have a binding: " and its name (ArgumentError); a type outside the table with
    // a KeyNotFoundError.
    static std::shared_ptr<BaseDescriptor> Create(SketchItemType type);
    static bool IsIgnored(SketchItemType type) { return type == SketchItemType::None; }
    // Logs the item types that are neither bound nor ignored.
    static void CheckError();
};

// How much outside descriptor text is believed.
struct DescriptorReadLimits {
    std::size_t MaxBytes = std::size_t{512} << 20;
    int MaxDepth = 64;
    // Parsed, a JSON value costs some hundred bytes whatever its text: a text of tiny values (a few
    // megabytes, a few kilobytes zipped) would otherwise take gigabytes.
    std::int64_t MaxValues = std::int64_t{1} << 21;
};

// Every descriptor of a JSON array of descriptor objects. A malformed text, an object without "Type", a
// type without a class, a value of the wrong kind or text beyond the limits fails the whole read with a
// FormatError (ArgumentError / KeyNotFoundError for the type binding) that names the cause.
std::vector<std::shared_ptr<BaseDescriptor>> ReadDescriptors(std::string_view text,
                                                             const DescriptorReadLimits& limits = {});
// One descriptor object.
std::shared_ptr<BaseDescriptor> ReadDescriptor(std::string_view text,
                                               const DescriptorReadLimits& limits = {});
std::shared_ptr<BaseDescriptor> DescriptorFromJson(const core::OrderedJson& json);
// Indented with two blanks per level.
std::string WriteDescriptors(const std::vector<std::shared_ptr<BaseDescriptor>>& descriptors);
std::string WriteDescriptor(const BaseDescriptor& descriptor);

// Parses outside JSON text within the limits (size, nesting depth and number of values, before anything is
// built).
core::OrderedJson ParseBoundedJson(std::string_view text, const DescriptorReadLimits& limits);

// "#RRGGBBAA": each channel clamped to 0..1, times 255, rounded half to even.
std::string ColorToHex(const math::types::Color& color, bool withAlpha);
// With or without "#", 6 or 8 hexadecimal digits (alpha 255 when absent); anything else is opaque black.
math::types::Color ColorFromHex(std::string_view text);

}  // namespace qzr::pid::sketch
