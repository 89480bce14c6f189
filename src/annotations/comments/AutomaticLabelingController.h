#pragma once

// Automatic labels: the objects nearest to the camera get a label that shows the values of a chosen list
// of attributes, one value per line. The labels are 3D comments made through the comment manager,
// marked as made automatically and never saved; each update deletes the labels it made before and makes
// the new set. Updates run when the streaming work ends (after a camera move that loaded geometry), when
// one of the four labelling settings changes while labelling is on, when the selection of attributes
// changes and when the filter list is set. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "annotations/AnnotationServices.h"
#include "annotations/comments/Comment.h"
#include "annotations/comments/CommentOverlappingPrevention.h"
#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "base/Generator.h"
#include "core/collections/OrderedMap.h"
#include "core/messages/Lifetime.h"
#include "math/types/Color.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::core {
class GuiStateHandler;
struct GuiStateChangedEventArgs;
}  // namespace qzr::core

namespace qzr::interaction {
class IMainCameraInterface;
}
namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::attributes {
class AttributeKeyManager;
class IAttributeKeyRepository;
}  // namespace qzr::attributes

namespace qzr::annotations {

class CommentManager;

// A name and its value; a plain record.
struct AttributeWithValue {
    AttributeWithValue() = default;
    AttributeWithValue(std::string name, std::string value)
        : Name(std::move(name)), Value(std::move(value)) {}
    std::string Name;
    std::string Value;
};

class AutomaticLabelingController {
public:
    using ElementIdentifier = model::elements::ElementIdentifier;

    // The labels are comments of `comments`; the attributes offered are the keys of `keys`' answer (the
    // model's keys of the 3D source); `services` gives the GUI state, the executor that reads the values
    // and the element registry.
    // The objects the clipping hides now, which get no label.
    using ClippedObjects = std::function<std::unordered_set<model::elements::ElementIdentifier>()>;
    AutomaticLabelingController(std::weak_ptr<annotations::CommentManager> comments,
                                AnnotationServices services,
                                std::function<attributes::AttributeKeyManager*()> keys,
                                ClippedObjects clipped);
    ~AutomaticLabelingController();
    AutomaticLabelingController(const AutomaticLabelingController&) = delete;
    AutomaticLabelingController& operator=(const AutomaticLabelingController&) = delete;

    // The controller of the running program, or null.
    static AutomaticLabelingController* Instance();

    // The comment manager the labels are comments of, while it is there.
    annotations::CommentManager* CommentManager() const;
    // The main camera of the comments' manager (none while there is none).
    const interaction::IMainCameraInterface* MainCamera() const;

    // Every key of the model's attributes that is not selected, sorted by name.
    std::vector<std::string> AvailableAttributes() const;
    // The selection; an empty one takes the default first.
    const std::vector<std::string>& SelectedAttributes();
    void SetSelectedAttributesToDefault();
    // Keeps the names the model knows (ignoring case) and relabels; with none left, the default
    // selection comes back and every label goes.
    void SetSelectedAttributes(const std::vector<std::string>& attributes);
    // Only these objects get labels; none labels every object.
    void SetSceneObjectFilterList(const std::optional<std::vector<ElementIdentifier>>& list);
    void ClearCreatedLabels();

    bool Active() const { return _active; }
    void SetActive(bool value) { _active = value; }

    void ReadAttributesForLabelsAndDoUpdate();
    void UpdateLabels(const attributes::FilteredAttributes& idToAttributes);
    std::string GetLabelTextForAttributes(const attributes::ElementAttributeValues& attributeWithValue) const;
    core::OrderedMap<std::string, ElementIdentifier> GetLabelTextsToSceneObject(
        const std::unordered_map<ElementIdentifier, std::string>& idToLabelTextToDisplay);
    void AttachLabelsToElements(const core::OrderedMap<std::string, ElementIdentifier>& labelToElementId);
    base::Generator<ElementIdentifier> CalculateNearestObjectsForScreen();
    ElementIdentifier GetObjectClosestToCamera(const ElementIdentifier& first,
                                               const ElementIdentifier& second);
    float GetObjectDistanceToCamera(const ElementIdentifier& element);

    // The labels made, by object.
    const std::unordered_map<ElementIdentifier, Comments::CommentPtr>& CreatedComments() const {
        return _createdComments;
    }
    std::int32_t MaxLabelsCount() const { return _maxLabelsCount; }
    std::int32_t LabelFontSize() const { return _labelFontSize; }
    const math::types::Color& LabelColor() const { return _labelColor; }
    bool Enabled() const { return _automaticLabelingEnabled; }

private:
    attributes::IAttributeKeyRepository* _attributeKeyRepository() const;
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& args);
    model::elements::MasterElementStorage* Elements() const;

    CommentOverlappingPrevention _overlappingManager;
    std::unordered_map<ElementIdentifier, Comments::CommentPtr> _createdComments;
    std::int32_t _maxLabelsCount = 10;
    bool _automaticLabelingEnabled = false;
    std::int32_t _labelFontSize = 12;
    math::types::Color _labelColor{0.0F, 0.0F, 0.0F, 0.0F};
    std::weak_ptr<annotations::CommentManager> _comments;
    AnnotationServices _services;
    std::function<attributes::AttributeKeyManager*()> _keys;
    ClippedObjects _clipped;
    model::elements::MasterElementStorage* _masterElementStorage = nullptr;
    std::vector<std::string> _selectedAttributes;
    bool _active = false;
    std::optional<std::unordered_set<ElementIdentifier>> _filterList;
    std::uint64_t _stoppedWorkToken = 0;
    std::uint64_t _guiToken = 0;
    core::Lifetime _lifetime;
};

}  // namespace qzr::annotations
