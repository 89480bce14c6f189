/*
 * Puts labels with attribute values on the visible scene objects nearest to the camera and
 * rebuilds them when their inputs change. A labelling setting, a new attribute selection, a new
 * filter list or stopped work in ModelStats leads to ReadAttributesForLabelsAndDoUpdate, which
 * queues a job to load the values. The result goes to UpdateLabels, which forms the texts, deletes
 * the old labels, picks the objects and creates new comments through the comment manager. The
 * labels made are remembered in _createdComments, from which ClearCreatedLabels removes them
 * again.
 */
#include "annotations/comments/AutomaticLabelingController.h"

#include <algorithm>
#include <utility>

#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentManager.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "model/elements/MasterElementStorage.h"
#include "model/streaming/ModelStats.h"
#include "shared/colors/ColorHelper.h"

namespace qzr::annotations {

namespace {

using core::ConfigKey;
using math::types::Bounds;
using math::types::ScenePlane;
using math::types::Vector3;
using model::elements::ElementIdentifier;

// The controller built last. The destructor clears it only while it still points to the object
// being destroyed, so an older controller that goes away does not erase a newer one.
AutomaticLabelingController* g_instance = nullptr;

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (base::Ascii::Lower(text[i]) != base::Ascii::Lower(prefix[i])) {
            return false;
        }
    }
    return true;
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return base::Ascii::IsSpace(c); });
}

// The box lies on the inner side of every plane (or crosses it).
bool IsVisible(const Bounds& box, const std::array<ScenePlane, 6>& planes) {
    for (const ScenePlane& plane : planes) {
        const Vector3& n = plane.normal();
        // This is the corner of the box farthest along the plane's normal; if even this one lies
        // outside, the whole box does. With normal (1, 0, 0) and distance 0, a box with x from -3
        // to -1 gives -1 and is dropped, while one with x from -3 to 2 gives 2 and stays.
        const Vector3 positive{n.x >= 0 ? box.max().x : box.min().x, n.y >= 0 ? box.max().y : box.min().y,
                               n.z >= 0 ? box.max().z : box.min().z};
        if (Vector3::Dot(n, positive) + plane.distance() < 0.0F) {
            return false;
        }
    }
    return true;
}

}  // namespace

AutomaticLabelingController::AutomaticLabelingController(
    std::weak_ptr<annotations::CommentManager> comments, AnnotationServices services,
    std::function<attributes::AttributeKeyManager*()> keys, ClippedObjects clipped)
    : _comments(std::move(comments)),
      _services(std::move(services)),
      _keys(std::move(keys)),
      _clipped(std::move(clipped)) {
    g_instance = this;
    core::InitializationObserver::Observe<model::elements::MasterElementStorage>(
        [this](model::elements::MasterElementStorage* storage) { _masterElementStorage = storage; },
        _lifetime.Token());
    // Unlike the GUI subscription, this one gets no lifetime token. It ends when the destructor
    // unsubscribes it, which has to happen because the callback uses `this`.
    _stoppedWorkToken = model::streaming::ModelStats::StoppedWork().Subscribe(
        [this] { ReadAttributesForLabelsAndDoUpdate(); });
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            OnGuiStateChanged(args);
        },
        _lifetime.Token());
    // The store may already hold the user's values.
    if (const auto* gui = _services.GuiState) {
        _automaticLabelingEnabled = gui->GetValue<bool>(ConfigKey::AutomaticLabeling);
        _maxLabelsCount = gui->GetValue<std::int32_t>(ConfigKey::AutomaticLabelingObjectsCount);
        _labelFontSize = gui->GetValue<std::int32_t>(ConfigKey::AutomaticLabelingFontSize);
        if (const auto color = gui->GetValue<std::optional<std::string>>(ConfigKey::AutomaticLabelingColor)) {
            _labelColor = shared::ColorHelper::GetColorFromHex(*color);
        }
    }
    // Leaves the list empty if no attribute keys can be had yet. While it is empty no attributes
    // are read; SelectedAttributes tries again when it is asked.
    SetSelectedAttributesToDefault();
}

AutomaticLabelingController::~AutomaticLabelingController() {
    model::streaming::ModelStats::StoppedWork().Unsubscribe(_stoppedWorkToken);
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_guiToken);
    _lifetime.End();
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

AutomaticLabelingController* AutomaticLabelingController::Instance() {
    return g_instance;
}

annotations::CommentManager* AutomaticLabelingController::CommentManager() const {
    // The locked pointer is a temporary, so the result carries no ownership: use it at once and do
    // not store it. It is null once the manager is gone.
    return _comments.lock().get();
}

const interaction::IMainCameraInterface* AutomaticLabelingController::MainCamera() const {
    const annotations::CommentManager* comments = CommentManager();
    return comments != nullptr ? comments->MainCamera() : nullptr;
}

attributes::IAttributeKeyRepository* AutomaticLabelingController::_attributeKeyRepository() const {
    auto* keys = _keys ? _keys() : nullptr;
    return keys != nullptr ? &(*keys)[model::AttributeSource::Default] : nullptr;
}

model::elements::MasterElementStorage* AutomaticLabelingController::Elements() const {
    return _masterElementStorage != nullptr ? _masterElementStorage : _services.ElementRegistry();
}

std::vector<std::string> AutomaticLabelingController::AvailableAttributes() const {
    std::vector<std::string> result;
    auto* repository = _attributeKeyRepository();
    if (repository == nullptr) {
        return result;
    }
    const attributes::KeyList keys = repository->AllAttributeKeysList();
    if (!keys) {
        return result;
    }
    // Starting the set with the selected names makes insert fail for them as well as for repeats.
    // With "Area" selected, the keys "Zone", "Area", "Zone" give just "Zone".
    std::unordered_set<std::string> seen(_selectedAttributes.begin(), _selectedAttributes.end());
    for (const std::string& key : *keys) {
        if (seen.insert(key).second) {
            result.push_back(key);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

const std::vector<std::string>& AutomaticLabelingController::SelectedAttributes() {
    if (_selectedAttributes.empty()) {
        SetSelectedAttributesToDefault();
    }
    return _selectedAttributes;
}

void AutomaticLabelingController::SetSelectedAttributesToDefault() {
    // Has to come before AvailableAttributes, which leaves out the selected names; otherwise the
    // present default could not be chosen again.
    _selectedAttributes.clear();
    const std::vector<std::string> available = AvailableAttributes();
    // The list is sorted, so the first match in that order wins. "Area", "Equipment", "Zone" give
    // "Equipment"; without a match the first name, "Area", is taken.
    const auto equip = std::find_if(available.begin(), available.end(), [](const std::string& name) {
        return StartsWithIgnoringCase(name, "equip");
    });
    if (equip != available.end()) {
        _selectedAttributes.push_back(*equip);
    } else if (!available.empty()) {
        _selectedAttributes.push_back(available.front());
    }
}

void AutomaticLabelingController::SetSelectedAttributes(const std::vector<std::string>& attributes) {
    auto* repository = _attributeKeyRepository();
    std::vector<std::string> valid = repository != nullptr
                                         ? repository->ExcludeInvalidActiveAttributes(attributes)
                                         : std::vector<std::string>{};
    // Reached when no name is valid and also when there is no repository to check them. The labels
    // on show belong to the earlier selection, so they are removed.
    if (valid.empty()) {
        SetSelectedAttributesToDefault();
        ClearCreatedLabels();
        return;
    }
    _selectedAttributes = std::move(valid);
    ReadAttributesForLabelsAndDoUpdate();
}

void AutomaticLabelingController::SetSceneObjectFilterList(
    const std::optional<std::vector<ElementIdentifier>>& list) {
    if (list) {
        // A list that is given but empty lets no element through, while nullopt switches the
        // filter off.
        _filterList.emplace(list->begin(), list->end());
    } else {
        _filterList.reset();
    }
    ReadAttributesForLabelsAndDoUpdate();
}

void AutomaticLabelingController::ClearCreatedLabels() {
    if (auto* manager = CommentManager()) {
        for (const auto& [element, comment] : _createdComments) {
            manager->DeleteComment(comment, false);
        }
    }
    _createdComments.clear();
}

void AutomaticLabelingController::OnGuiStateChanged(const core::GuiStateChangedEventArgs& args) {
    switch (args.Key) {
        case ConfigKey::AutomaticLabeling:
            _automaticLabelingEnabled = args.GetNewValue<bool>();
            break;
        case ConfigKey::AutomaticLabelingObjectsCount:
            _maxLabelsCount = args.GetNewValue<std::int32_t>();
            break;
        case ConfigKey::AutomaticLabelingFontSize:
            _labelFontSize = args.GetNewValue<std::int32_t>();
            break;
        case ConfigKey::AutomaticLabelingColor:
            _labelColor = shared::ColorHelper::GetColorFromHex(args.GetNewValue<std::string>());
            break;
        default:
            // Other settings stop here, so that they start no attribute read.
            return;
    }
    if (_automaticLabelingEnabled) {
        ReadAttributesForLabelsAndDoUpdate();
    } else {
        ClearCreatedLabels();
    }
}

void AutomaticLabelingController::ReadAttributesForLabelsAndDoUpdate() {
    if (!_automaticLabelingEnabled || _selectedAttributes.empty()) {
        return;
    }
    auto* executor = _services.Executor;
    if (executor == nullptr) {
        return;
    }
    _active = true;
    const core::OwnerToken alive = _lifetime.Token();
    executor->EnqueueJob(std::make_shared<attributes::FilteredAttributeLoader>(
        _selectedAttributes, model::AttributeSource::Default,
        [this, alive](attributes::FilteredAttributes result) {
            // The job can finish after the controller is destroyed. The lambda holds its own copy
            // of the token, so this test does not touch `this`; no member may be used before it.
            if (!core::OwnerAlive(alive)) {
                return;
            }
            // Switched off while the attributes were read: the labels stay gone.
            if (_automaticLabelingEnabled) {
                UpdateLabels(result);
            } else {
                _active = false;
            }
        },
        false));
}

void AutomaticLabelingController::UpdateLabels(const attributes::FilteredAttributes& idToAttributes) {
    _active = true;
    // Resets the flag on every way out of the function, an exception included.
    struct ClearActive {
        bool& Flag;
        ~ClearActive() { Flag = false; }
    } clearActive{_active};
    std::unordered_map<ElementIdentifier, std::string> texts;
    texts.reserve(idToAttributes.size());
    for (const auto& [element, values] : idToAttributes) {
        texts.emplace(element, GetLabelTextForAttributes(values));
    }
    // The old labels have to go before new ones are attached: both are kept in _createdComments,
    // and clearing it later would delete the new ones too.
    ClearCreatedLabels();
    AttachLabelsToElements(GetLabelTextsToSceneObject(texts));
    std::vector<Comments::CommentPtr> comments;
    comments.reserve(_createdComments.size());
    for (const auto& [element, comment] : _createdComments) {
        comments.push_back(comment);
    }
    _overlappingManager.UpdateCommentPosition(comments, MainCamera());
}

std::string AutomaticLabelingController::GetLabelTextForAttributes(
    const attributes::ElementAttributeValues& attributeWithValue) const {
    std::string text;
    bool first = true;
    // Values follow the order of the selection, one to a line, and a missing one leaves no gap: A
    // = "P-101", B missing and C = "Pump" give "P-101", a line break and "Pump". The selection is
    // read now, not when the job was queued, so a name the result does not hold is skipped.
    for (const std::string& name : _selectedAttributes) {
        const auto entry = attributeWithValue.find(name);
        if (entry == attributeWithValue.end() || !entry->second) {
            continue;
        }
        if (!first) {
            text += '\n';
        }
        text += *entry->second;
        first = false;
    }
    return text;
}

// A coroutine that gathers and sorts all candidates in one go and then hands them out singly, so
// the caller can stop at its limit. Without a model or a camera it ends with no value.
base::Generator<ElementIdentifier> AutomaticLabelingController::CalculateNearestObjectsForScreen() {
    model::elements::MasterElementStorage* elements = Elements();
    const engine::Camera* camera = CommentBehaviour::ViewCamera(MainCamera());
    if (elements == nullptr || camera == nullptr) {
        co_return;
    }
    const auto clipped = _clipped ? _clipped() : std::unordered_set<ElementIdentifier>{};
    const auto planes = camera->CalculateFrustumPlanes();
    const Vector3 eye = camera->transform().position();
    struct Candidate {
        ElementIdentifier Id;
        float Distance = 0.0F;
    };
    std::vector<Candidate> candidates;
    for (const auto properties : elements->GetThreeDElementStorage().AllElementProperties()) {
        if (!properties.IsInScene() || !properties.GetEnabled() || clipped.contains(properties.Id())) {
            continue;
        }
        const Bounds& box = properties.Bounds();
        if (!IsVisible(box, planes)) {
            continue;
        }
        candidates.push_back({properties.Id(), box.SqrDistance(eye)});
    }
    // Squared distances sort like real ones. Elements at equal distance keep the order of the
    // storage.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.Distance < b.Distance; });
    for (const Candidate& candidate : candidates) {
        co_yield candidate.Id;
    }
}

// The result is a squared distance: 5 units away gives 25. It must not be compared with the plain
// distances in GetObjectClosestToCamera. Without a model or a camera it is 0.
float AutomaticLabelingController::GetObjectDistanceToCamera(const ElementIdentifier& element) {
    model::elements::MasterElementStorage* elements = Elements();
    const engine::Camera* camera = CommentBehaviour::ViewCamera(MainCamera());
    if (elements == nullptr || camera == nullptr) {
        return 0.0F;
    }
    return elements->GetThreeDElementStorage().GetElementProperties(element).Bounds().SqrDistance(
        camera->transform().position());
}

// Measures to the centres of the boxes, while the walk is sorted by distance to the boxes
// themselves, so of two elements with the same text the later one can still win. A tie, or a
// missing model or camera, gives `second`, which the caller fills with the element already chosen.
ElementIdentifier AutomaticLabelingController::GetObjectClosestToCamera(const ElementIdentifier& first,
                                                                        const ElementIdentifier& second) {
    model::elements::MasterElementStorage* elements = Elements();
    const engine::Camera* camera = CommentBehaviour::ViewCamera(MainCamera());
    if (elements == nullptr || camera == nullptr) {
        return second;
    }
    auto& storage = elements->GetThreeDElementStorage();
    const Vector3 eye = camera->transform().position();
    const float a = Vector3::Distance(eye, storage.GetElementProperties(first).Bounds().center);
    const float b = Vector3::Distance(eye, storage.GetElementProperties(second).Bounds().center);
    return a < b ? first : second;
}

// Keeps one element per text and counts texts, not elements. With a limit of 2 and the texts
// "P-1", "P-1", "V-2", "T-3" from near to far, the second "P-1" only competes for the place of the
// first, "V-2" brings the count to 2, and the walk ends before "T-3".
core::OrderedMap<std::string, ElementIdentifier> AutomaticLabelingController::GetLabelTextsToSceneObject(
    const std::unordered_map<ElementIdentifier, std::string>& idToLabelTextToDisplay) {
    core::OrderedMap<std::string, ElementIdentifier> result;
    std::int32_t count = 0;
    for (const ElementIdentifier& element : CalculateNearestObjectsForScreen()) {
        if (_filterList && !_filterList->contains(element)) {
            continue;
        }
        const auto text = idToLabelTextToDisplay.find(element);
        if (text == idToLabelTextToDisplay.end() || text->second.empty() || IsBlank(text->second)) {
            continue;
        }
        if (const auto existing = result.find(text->second); existing != result.end()) {
            existing->second = GetObjectClosestToCamera(element, existing->second);
        } else {
            result.insert({text->second, element});
            ++count;
        }
        if (count >= _maxLabelsCount) {
            break;
        }
    }
    return result;
}

void AutomaticLabelingController::AttachLabelsToElements(
    const core::OrderedMap<std::string, ElementIdentifier>& labelToElementId) {
    auto* manager = CommentManager();
    model::elements::MasterElementStorage* elements = Elements();
    if (manager == nullptr || elements == nullptr) {
        return;
    }
    bool alignLeft = false;
    for (const auto& [text, element] : labelToElementId) {
        CommentCreation creation;
        creation.FontColor = _labelColor;
        creation.FontSize = _labelFontSize;
        creation.IsDropped = false;
        creation.Save = false;
        creation.AlignTextRight = !alignLeft;
        creation.Visible = true;
        creation.LineVisible = true;
        creation.AllowOriginManipulation = false;
        creation.CreatedAutomatically = true;
        Comments::CommentPtr comment = manager->CreateComment(elements->GetUid(element), text, creation);
        if (comment) {
            if (const engine::Camera* camera = CommentBehaviour::ViewCamera(MainCamera())) {
                const CommentBounds bounds =
                    CommentOverlappingPrevention::GetCommentBounds(*camera, *comment);
                // Neighbouring labels are moved to opposite sides by a quarter of their width on
                // the screen: one 80 wide moves by -20, the next of that width by 20. Without a
                // camera a label stays where it was created.
                const float shift = bounds.ScreenBounds.width / 4.0F;
                CommentOverlappingPrevention::MoveElementOnScreen(
                    *camera, *comment, math::types::Vector2(alignLeft ? shift : -shift, 0.0F));
            }
            _createdComments[element] = comment;
        }
        // Switches even if no comment was created, so the side depends on the place in the list
        // and not on the number of labels made.
        alignLeft = !alignLeft;
    }
}

}  // namespace qzr::annotations
