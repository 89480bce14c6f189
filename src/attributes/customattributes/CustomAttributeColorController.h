#pragma once

// Colouring the model by a code-list custom attribute whose list has colours: every element shows the
// colour of its current custom value, kept up to date while values change.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "core/jobs/ExecutionController.h"
#include "core/messages/Event.h"
#include "model/render/ElementColorSources.h"

namespace qzr::model::render {
class MeshController;
}

namespace qzr::attributes {

class IAttributeSet;

// The colour and line-width factor of one element.
struct DisplayStyle {
    std::optional<math::types::Color> Color;
    float LineWidthFactor = 0.0F;
};

// The style of every coloured element: 3D elements by their index (a model's elements are numbered
// densely), any other element by its identifier. Style 0 is none.
class ElementStyles {
public:
    std::uint32_t AddStyle(const DisplayStyle& style);
    void Set(const ElementIdentifier& element, std::uint32_t style);
    void Erase(const ElementIdentifier& element) { Set(element, 0); }
    const DisplayStyle* Get(const ElementIdentifier& element) const;

private:
    std::vector<DisplayStyle> _styles{DisplayStyle{}};
    std::vector<std::uint32_t> _threeD;
    std::unordered_map<ElementIdentifier, std::uint32_t> _others;
};

struct ColorOption {
    std::string Text;
    std::function<void()> Action;
};

class AbstractColorController : public std::enable_shared_from_this<AbstractColorController> {
public:
    explicit AbstractColorController(AttributeSource source, std::shared_ptr<CustomAttributeStore> store);
    virtual ~AbstractColorController();

    AttributeSource Source() const { return _source; }
    bool IsEnabled() const { return _elementColors != nullptr; }
    const std::shared_ptr<ChangeableCustomAttribute>& CurrentAttribute() const { return _currentAttribute; }
    void SetCurrentAttribute(std::shared_ptr<ChangeableCustomAttribute> attribute);
    const std::vector<ColorOption>& ColorOptions() const { return _colorOptions; }
    int SelectedColorIndex() const { return _selectedColorIndex; }

    // Starts colouring by the attribute; the attribute coloured by already, or one without colours, ends it.
    void ColorBy(const std::shared_ptr<ChangeableCustomAttribute>& attribute);
    void Reset();
    std::optional<math::types::Color> GetColor(const ElementIdentifier& element) const;
    std::optional<DisplayStyle> GetStyle(const ElementIdentifier& element) const;
    static bool HasColorDefinition(const ICustomAttribute* attribute);
    void BuildOptions();

    // Builds the element styles from the attribute's set, grouped by custom value.
    void ApplyAttributeSet(const IAttributeSet& set);

    core::Event<> ColorOptionsChanged;
    core::Event<> SelectedCustomAttributeChanged;

protected:
    virtual void UpdateColors(bool resetColor) = 0;

private:
    core::Routine InitColorMapping(bool kept);
    core::Routine UpdateMapping(std::optional<std::string> customValue);
    void Unsubscribe();

    AttributeSource _source;
    std::shared_ptr<CustomAttributeStore> _store;
    std::shared_ptr<ElementStyles> _elementColors;
    std::shared_ptr<ChangeableCustomAttribute> _currentAttribute;
    std::vector<ColorOption> _colorOptions;
    int _selectedColorIndex = 0;
    core::RoutineHandle _initColorMapping;
    std::uint64_t _valueSubscription = 0;
    std::uint64_t _definitionSubscription = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The 3D model's colouring; the mesh controller asks it for each element's colour.
class DefaultColorController final : public AbstractColorController,
                                     public model::render::ICustomAttributeDefaultColors {
public:
    // The colours shown go to the meshes `meshes` gives (none: nowhere).
    DefaultColorController(std::shared_ptr<CustomAttributeStore> store,
                           std::function<model::render::MeshController*()> meshes);
    bool IsEnabled() const override { return AbstractColorController::IsEnabled(); }
    std::optional<math::types::Color> GetColor(const ElementIdentifier& element) const override {
        return AbstractColorController::GetColor(element);
    }
    // Called after each change of the colouring (the window redraws).
    std::function<void()> ColorsUpdated;

protected:
    void UpdateColors(bool resetColor) override;

private:
    std::function<model::render::MeshController*()> _meshes;
};

// While an attribute of the 3D model is edited, the elements it does not concern go to the background.
class CustomAttributeEditingColors final : public model::render::ICustomAttributeEditing {
public:
    explicit CustomAttributeEditingColors(std::shared_ptr<CustomAttributeStore> store)
        : _store(std::move(store)) {}
    bool IsInEditingMode() const override { return _store->IsEditing(); }
    bool IsMarked(const ElementIdentifier& element) const override { return _store->IsMarked(element); }

private:
    std::shared_ptr<CustomAttributeStore> _store;
};

}  // namespace qzr::attributes
