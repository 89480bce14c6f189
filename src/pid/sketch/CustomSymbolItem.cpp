/*
 * Builds symbols from files in the model's catalogue folder and keeps their attributes, text
 * labels, leader line and related element in step. The factory copies the descriptor into the
 * item, checks the path and starts a load; when the file arrives, a callback hands over the
 * vertices and texts, and CreateItem() joins the parts under the first path and shifts them to a
 * common origin. Attribute values of the related element also arrive through callbacks, so both
 * kinds of callback check that the item still lives before touching it. Serialize() and
 * ToSvgElement() turn the finished item back into a descriptor or svg elements.
 */
#include "pid/sketch/CustomSymbolItem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "attributes/customattributes/CustomAttributeUtilities.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/Lifetime.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/vector/Elements.h"
#include "pid/view/CustomSymbolItem.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "shared/uri/Uri.h"

namespace qzr::pid::sketch {

namespace {

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    // Both sides are lowered, so the case of either does not matter. An empty part is found in any
    // text, because find() then returns 0.
    return base::Ascii::Lower(text).find(base::Ascii::Lower(part)) != std::string::npos;
}

// A font family as CSS may hold it: nothing that ends the declaration or opens another.
std::string CssFontFamily(std::string_view family) {
    // Characters are dropped rather than escaped, so the rest of the name runs together:
    // "Arial;fill:red" becomes "Arialfillred", which stays one value within the style attribute.
    std::string out;
    for (const char c : family) {
        if (c != ';' && c != ':' && c != '"' && c != '\'' && c != '{' && c != '}' && c != '<' && c != '>') {
            out += c;
        }
    }
    return out;
}

std::string UidText(const core::Guid& uid) {
    // An empty uid gives empty text, which is what the connected item attribute shows while no
    // element is related. Other uids are written in upper case.
    return uid.IsEmpty() ? std::string() : base::Ascii::Upper(uid.ToString("N"));
}

}  // namespace

std::optional<std::string> CustomSymbolItem::Source() const {
    // A Path that is set wins, even an empty one; FileName is the fallback, and the result is
    // empty when neither is set.
    return Path ? Path : FileName;
}

// Decided by the text of the source alone: the folder name may stand anywhere in it and in any
// case. The answer controls which attributes AddAttributes() creates and whether
// UpdateRelatedObjectId() writes any.
bool CustomSymbolItem::IsIsolationPoint() const {
    const auto source = Source();
    return source && ContainsIgnoreCase(*source, _isolationPointsFolderName);
}

// Until the symbol's file has arrived there is no path and there may be no vertices, so the item's
// position stands in. Afterwards it is the middle of the bounding box in world coordinates, which
// need not be the position, since the origin can lie off centre.
Vector2 CustomSymbolItem::Center() const {
    if (LinePath == nullptr || Vertices.empty()) {
        return Position();
    }
    const math::types::Bounds box = GetBoundingBox(VerticesWorld());
    return {box.center.x, box.center.y};
}

// Returns the part of the source from the catalogue folder on, with forward slashes, or nothing
// when the source is refused. With a folder named F, "C:\old\F\a\b.svg" gives "F/a/b.svg", while
// "F/../b.svg" and "a/b.svg" give nothing.
std::optional<std::string> CustomSymbolItem::SafeSymbolPath(std::string_view source) {
    std::string path(source);
    std::replace(path.begin(), path.end(), '\\', '/');
    // Lowering ASCII letters keeps the length, so a position found in the lowered text is valid in
    // the original as well. The result therefore keeps its own upper and lower case.
    const std::string lower = base::Ascii::Lower(path);
    const std::string folder = base::Ascii::Lower(CatalogueFolderName);
    // The catalogue folder as a whole step of the path.
    std::size_t at = lower.find(folder);
    // A hit inside a longer name does not count. With a folder named F, "OldF/F/x.svg" passes over
    // the first F, which has no slash in front of it, and stops at the second.
    while (at != std::string::npos) {
        const bool starts = at == 0 || lower[at - 1] == '/';
        const std::size_t after = at + folder.size();
        if (starts && after < lower.size() && lower[after] == '/') {
            break;
        }
        at = lower.find(folder, at + 1);
    }
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // What came before the folder (an older absolute location) is dropped only for locations that
    // reached the catalogue through the model; anything that names a host or scheme after it is refused.
    path = path.substr(at);
    // Runs after the cut, so the colon of a drive letter in front of the folder does no harm,
    // while one behind it refuses the path.
    if (path.find(':') != std::string::npos || path.find("//") != std::string::npos ||
        path.find('?') != std::string::npos || path.find('#') != std::string::npos) {
        return std::nullopt;
    }
    std::size_t start = 0;
    // The condition includes the end of the text so that a trailing slash is noticed: in "F/a/"
    // the last step starts at 4, which is the size, comes out empty and refuses the path.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view step(path.data() + start, end - start);
        // Empty steps and the two dot steps are refused so that the path cannot climb out of the
        // folder or name it in a roundabout way; control characters are refused as well.
        if (step.empty() || step == "." || step == ".." || std::any_of(step.begin(), step.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20;
            })) {
            return std::nullopt;
        }
        start = end + 1;
    }
    return path;
}

std::shared_ptr<BaseDescriptor> CustomSymbolItem::Serialize() const {
    auto d = CreateDescriptor<CustomSymbolDescriptor>();
    // A symbol known by FileName is saved under Path when the folder name occurs in it, cut to
    // start there. Otherwise the FileName is kept as it is, and the log says so.
    if (FileName) {
        const std::size_t at = base::Ascii::Lower(*FileName).find(base::Ascii::Lower(CatalogueFolderName));
        if (at != std::string::npos) {
            d->Path = FileName->substr(at);
        } else {
            d->FileName = FileName;
            core::Logger().LogWarning("CustomSymbolItem - Upgrading to path failed: " + *FileName);
        }
    } else {
        d->Path = Path;
    }
    d->LeaderVectorX = LeaderVectorX;
    d->LeaderVectorY = LeaderVectorY;
    // The live leader line replaces the stored vector, because its ends may have moved since. Its
    // first point is the far end and its last the attachment, the order CreateLeaderLineDatas()
    // gives: far end (50, 40) and attachment (20, 10) save (30, 30).
    if (LeaderLine != nullptr && LeaderLine->OriginalVertices().size() >= 2) {
        const std::vector<Vector2>& line = LeaderLine->OriginalVertices();
        d->LeaderVectorX = line.front().x - line.back().x;
        d->LeaderVectorY = line.front().y - line.back().y;
    }
    d->RelatedObjectUid = _relatedObjectUid;
    // The lookup can answer after Serialize() has returned, so the custom attributes may reach the
    // descriptor later than the other values.
    SerializeCustomAttributes(d);
    return d;
}

void CustomSymbolItem::SerializeCustomAttributes(
    const std::shared_ptr<CustomSymbolDescriptor>& descriptor) const {
    // Raised before the lookup starts, so an answer that comes at once cannot bring the counter
    // below its starting value. The callback lowers it whether or not there were values; a path
    // that skipped this would leave the job counted as pending.
    ++ReceivingCustomAttributeJobs;
    SketchItemFactory::LookupAttributes(ElementId, true, true,
                                        [descriptor](std::optional<attributes::AttributeValues> values) {
                                            if (values && !values->empty()) {
                                                TextMap custom(false);
                                                for (const auto& [key, value] : *values) {
                                                    // An attribute without a value is saved as empty
                                                    // text, so its key is not lost.
                                                    custom.Set(key, value.value_or(std::string()));
                                                }
                                                descriptor->CustomAttributes = std::move(custom);
                                            }
                                            --ReceivingCustomAttributeJobs;
                                        });
}

// Writes the saved custom attributes back under the item's element id. It quietly does nothing
// when there are none or when this source has no custom attribute service.
void CustomSymbolItem::UpdateCustomAttributes(const CustomSymbolDescriptor& descriptor) const {
    if (!descriptor.CustomAttributes || descriptor.CustomAttributes->empty()) {
        return;
    }
    try {
        if (attributes::AttributeServices::CustomAttributes()[model::AttributeSource::SorviPid] == nullptr) {
            return;
        }
    } catch (const std::exception&) {
        return;
    }
    std::unordered_map<std::string, std::string> values;
    for (const auto& [key, value] : *descriptor.CustomAttributes) {
        values.emplace(key, value);
    }
    attributes::CustomAttributeUtilities::UpdateCustomAttributes(std::string(_spId), ElementId, values,
                                                                 nullptr);
}

namespace {

// The symbol while it lives: lookups answer later, when it may be gone.
CustomSymbolItem* Alive(CustomSymbolItem* item, const core::OwnerToken& alive) {
    // The order matters: the token is tested first, because the pointer may dangle once the owner
    // is gone and must not be read before that. Requiring the store as well lets callers use
    // AttributeStore without a check of their own.
    return core::OwnerAlive(alive) && !item->isDestroyed() && item->AttributeStore ? item : nullptr;
}

// Tells two cases apart: null means the key is absent, while a pointer to an empty optional means
// the key is there without a value. The pointer leads into the given map and is valid only as long
// as that entry.
const std::optional<std::string>* Found(const attributes::AttributeValues& values, std::string_view key) {
    const auto at = values.find(std::string(key));
    return at == values.end() ? nullptr : &at->second;
}

}  // namespace

// Decides whether a symbol may be related to this element. An element of the drawing counts when
// the element store is there; an id from the sketch source counts only if no sketch item answers
// to it.
bool CustomSymbolItem::IsSorviPidElement(const std::optional<ElementIdentifier>& selectElementId) {
    if (!selectElementId || *selectElementId == ElementIdentifier::Empty) {
        return false;
    }
    const ElementIdentifier& id = *selectElementId;
    if (id.Source == model::elements::ElementSource::SorviPid) {
        return SketchItemFactory::Services().Stores.Elements() != nullptr;
    }
    auto* sketches = SketchItemFactory::Services().Stores.SketchElements();
    return id.Source == model::elements::ElementSource::SorviPidSketch && sketches != nullptr &&
           sketches->GetSketchItem(id.Id()) == nullptr;
}

// Picks the related element from the context in which the symbol is placed: the selected comment
// first, then what the pointer is over. When neither gives a usable element, the descriptor keeps
// the uid it came with.
void CustomSymbolItem::InitializeRelatedObjectUid(CustomSymbolDescriptor& descriptor) {
    // The element whose comment is selected comes first.
    if (const auto* comments = SketchItemFactory::Services().Comments()) {
        if (const std::optional<ElementIdentifier> element = comments->SelectedCommentElement();
            IsSorviPidElement(element)) {
            descriptor.RelatedObjectUid = SketchItemFactory::Services().Stores.GetUid(*element);
            return;
        }
    }
    SorviPidView* view = SketchItemFactory::CurrentView();
    SorviPidElementHighlighter* highlighter = view != nullptr ? view->ElementHighlighter : nullptr;
    if (highlighter == nullptr || highlighter->LastMouseOverElements.empty()) {
        return;
    }
    // The line under the pointer names the element; else any element the pointer is over.
    std::optional<ElementIdentifier> hovered;
    if (highlighter->LastMouseOverLinePath != nullptr) {
        // The id is searched for upwards from the path, because a path that is part of a larger
        // element need not carry an id container itself.
        if (const auto* ids =
                highlighter->LastMouseOverLinePath->GetComponentInParent<SorviPidIdContainer>()) {
            hovered = ids->Id();
        }
    }
    // Taking the first element is sound because an empty set has already led to a return above.
    if (!hovered || !highlighter->LastMouseOverElements.contains(*hovered)) {
        hovered = *highlighter->LastMouseOverElements.begin();
    }
    if (IsSorviPidElement(hovered)) {
        descriptor.RelatedObjectUid = SketchItemFactory::Services().Stores.GetUid(*hovered);
    }
}

// Fetches the number from the related element through a lookup, which may answer later. Unlike
// SetAttribute(), the callback overwrites a value that is already there, so the number follows a
// change of the related element.
void CustomSymbolItem::SetFlocNumberDelayed() {
    SorviPidView* view = View();
    if (view == nullptr || _relatedObjectUid.IsEmpty()) {
        return;
    }
    const ElementIdentifier related = view->GetId(_relatedObjectUid);
    if (related == ElementIdentifier::Empty) {
        return;
    }
    LookUpRelated(related, [](CustomSymbolItem& live, const attributes::AttributeValues& values) {
        const auto* floc = Found(values, _isolationPointFlocNumber);
        // A missing key leaves the old number alone; a key without a value empties it.
        if (floc == nullptr) {
            return;
        }
        const auto& attributes = live.AttributeStore->Attributes();
        if (const auto it = attributes.find(std::string(_isolationPointFlocNumber));
            it != attributes.end() && it->second) {
            it->second->SetValue(floc->value_or(std::string()));
        }
        live.AddAttributeValueChangedAction();
    });
}

// Common front for lookups on the related element. The function runs only if the item still lives,
// has its attribute store and at least one value came back, so it may rely on all three.
void CustomSymbolItem::LookUpRelated(
    const ElementIdentifier& related,
    std::function<void(CustomSymbolItem&, const attributes::AttributeValues&)> use) {
    CustomSymbolItem* item = this;
    SketchItemFactory::LookupAttributes(
        related, false, true,
        [item, alive = lifetimeToken(),
         use = std::move(use)](std::optional<attributes::AttributeValues> values) {
            if (CustomSymbolItem* live = Alive(item, alive); live != nullptr && values && !values->empty()) {
                use(*live, *values);
            }
        });
}

// Fills the description and tag attributes from the related element. SetAttribute() writes only to
// empty ones, so text that was typed in or filled earlier is kept.
void CustomSymbolItem::SetAttributesFromRelatedObject(bool) {
    SorviPidView* view = View();
    if (_relatedObjectUid.IsEmpty()) {
        // The texts were emptied with the related element.
        return;
    }
    // The id held by the item is preferred; the uid is translated through the view only when that
    // id is empty, and without a view there is then nothing to look up.
    ElementIdentifier related = RelatedObjectId;
    if (related == ElementIdentifier::Empty && view != nullptr) {
        related = view->GetId(_relatedObjectUid);
    }
    if (related == ElementIdentifier::Empty) {
        return;
    }
    LookUpRelated(related, [](CustomSymbolItem& live, const attributes::AttributeValues& values) {
        for (const std::string_view key :
             {_isolationPointSketchItemDescription, _isolationPointSketchItem_TAGID}) {
            if (const auto* value = Found(values, key)) {
                live.SetAttribute(std::string(key), value->value_or(std::string()));
                live.AddAttributeValueChangedAction();
            }
        }
    });
}

// Sets flags and value together on the store's attribute for this key. Without a store it does
// nothing.
void CustomSymbolItem::CreateAttribute(const std::string& key, const std::string& value, bool readOnly,
                                       bool deletable) {
    if (!AttributeStore) {
        return;
    }
    auto& provider = AttributeStore->CreateAttribute(key);
    provider.Definition().ReadOnly = readOnly;
    provider.SetValue(value);
    provider.SetDeletable(deletable);
}

void CustomSymbolItem::AddAttributes() {
    if (const auto source = Source()) {
        std::string name = *source;
        std::replace(name.begin(), name.end(), '\\', '/');
        // The folders go first, then the extension, and the percent escapes last:
        // "F\Valves\Gate%20valve.svg" ends as "Gate valve". Unescaping earlier could turn an
        // escaped slash into a real one and cut the name there. A name whose only dot comes first
        // keeps it.
        if (const auto slash = name.rfind('/'); slash != std::string::npos) {
            name = name.substr(slash + 1);
        }
        if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
            name.resize(dot);
        }
        CreateAttribute(std::string(_symbolName), shared::Uri::UnescapeDataString(name), true, false);
    }
    // These attributes are created before the two lookups below are started, because the callbacks
    // write only to attributes that exist.
    if (IsIsolationPoint()) {
        CreateAttribute(std::string(_isolationPointConnectedItemId), UidText(_relatedObjectUid), true, false);
        CreateAttribute(std::string(_isolationPointFlocNumber), "", true, false);
        CreateAttribute(std::string(_isolationPointSketchItemDescription), "", false, false);
        CreateAttribute(std::string(_isolationPointSketchItem_TAGID), "", false, false);
        if (!_relatedObjectUid.IsEmpty()) {
            SetFlocNumberDelayed();
        }
        SetAttributesFromRelatedObject(false);
    }
    // The labels drawn in the symbol become editable attributes that start with the text in the
    // file; a label without a text object starts empty.
    for (const auto& [attribute, text] : AttributeTexts) {
        CreateAttribute(attribute, text != nullptr ? text->text() : std::string(), false, false);
    }
    AddAttributeValueChangedAction();
}

// May be called any number of times: _watched remembers the keys already subscribed, so a repeat
// picks up only new attributes and no change is handled twice.
void CustomSymbolItem::AddAttributeValueChangedAction() {
    if (!AttributeStore) {
        return;
    }
    for (const auto& [key, provider] : AttributeStore->Attributes()) {
        if (!provider || _watched.contains(key)) {
            continue;
        }
        // The store and its attributes live as long as the item.
        _watched[key] =
            provider->ValueChanged().Subscribe([this, name = key](const std::optional<std::string>& value) {
                ChangeAttributeValue(name, value.value_or(std::string()));
            });
    }
}

// Carries a new attribute value over to the label of the same name, ignoring case. An attribute
// without a label is left at that, and only the first match is changed.
void CustomSymbolItem::ChangeAttributeValue(const std::string& attributeName,
                                            const std::string& newAttributeValue) {
    for (const auto& [attribute, text] : AttributeTexts) {
        if (base::Ascii::EqualsIgnoreCase(attribute, attributeName)) {
            // Passes on the map's own spelling of the key, since the next method looks it up
            // exactly.
            ChangeTextValueAndPosition(attribute, newAttributeValue);
            return;
        }
    }
}

void CustomSymbolItem::ChangeTextValueAndPosition(const std::string& textAttributeName,
                                                  const std::string& newTextValue) {
    const auto found = AttributeTexts.find(textAttributeName);
    if (found == AttributeTexts.end() || found->second == nullptr) {
        return;
    }
    engine::TextGraphic& text = *found->second;
    auto* rect = text.GetComponent<engine::RectTransform>();
    if (rect == nullptr) {
        text.setText(newTextValue);
        return;
    }
    const float scale = rect->localScale().x;
    const Vector2 anchored = rect->anchoredPosition();
    // The centre is worked out before the text changes, because the preferred width depends on the
    // text. With x 10, scale 0.5 and width 40 it is 10 + 0.5 * 40 / 2 = 20; a new text of width 20
    // then starts at 20 - 5 = 15, so the label stays centred on the same spot.
    const float centre = anchored.x + scale * text.preferredWidth() / 2.0F;
    text.setText(newTextValue);
    rect->setAnchoredPosition({centre - scale * text.preferredWidth() / 2.0F, anchored.y});
}

// Fills an existing attribute that is still empty; it neither replaces a value nor creates a
// missing attribute.
void CustomSymbolItem::SetAttribute(const std::string& attributeKey, const std::string& newValue) {
    if (!AttributeStore) {
        return;
    }
    const auto& attributes = AttributeStore->Attributes();
    const auto it = attributes.find(attributeKey);
    if (it == attributes.end() || !it->second) {
        return;
    }
    if (it->second->Value().value_or(std::string()).empty()) {
        it->second->SetValue(newValue);
    }
}

void CustomSymbolItem::UpdateRelatedObjectId(const core::Guid& relatedObjectUid) {
    const bool hadOne = !_relatedObjectUid.IsEmpty();
    // Stored before the early return, so the uid is kept for ordinary symbols and for items
    // without an attribute store too. AddAttributes() reads it later, and the lookups below use
    // it.
    _relatedObjectUid = relatedObjectUid;
    if (!IsIsolationPoint() || !AttributeStore) {
        return;
    }
    const auto& attributes = AttributeStore->Attributes();
    bool wrote = false;
    if (const auto it = attributes.find(std::string(_isolationPointConnectedItemId));
        it != attributes.end() && it->second) {
        it->second->SetValue(UidText(relatedObjectUid));
        wrote = true;
    }
    // Losing the related element empties both texts. Going from one element to another does not,
    // and SetAttribute() then keeps the values that are there.
    if (relatedObjectUid.IsEmpty()) {
        for (const std::string_view key :
             {_isolationPointSketchItemDescription, _isolationPointSketchItem_TAGID}) {
            if (const auto it = attributes.find(std::string(key)); it != attributes.end() && it->second) {
                it->second->SetValue(std::string());
            }
        }
    }
    if (attributes.find(std::string(_isolationPointFlocNumber)) != attributes.end()) {
        SetFlocNumberDelayed();
    }
    SetAttributesFromRelatedObject(hadOne);
    if (wrote) {
        AddAttributeValueChangedAction();
    }
}

// Exports the paths first, then the leader line, then the texts, so the texts come last and are
// painted on top. Heights are turned over, because svg counts y downwards: a text at world y 30 on
// a sheet 100 high is written at 70.
std::vector<SvgElement> CustomSymbolItem::ToSvgElement(float svgHeight) const {
    std::vector<SvgElement> out;
    if (LinePath == nullptr) {
        return out;
    }
    const std::string& name = sceneObject().name();
    // A part without a fill or stroke colour of its own gets "none", so recolouring cannot fill an
    // open shape. Otherwise KeepColor selects the file's colour; without it the part's initial
    // colour is used, or the item's colour if the part has no colour component.
    const auto colourText = [this](const SorviPidLinePath& path,
                                   const std::optional<math::types::Color>& own) {
        if (!own) {
            return std::string("none");
        }
        if (KeepColor) {
            return ColorToHex(*own, false);
        }
        const auto* part = path.GetComponent<SorviPidColor>();
        return ColorToHex(part != nullptr ? part->InitialColor() : Color, false);
    };
    for (const SorviPidLinePath* path : LinePath->GetComponentsInChildren<SorviPidLinePath>(true)) {
        std::string d = BaseSketchItem::ToSvgPathMove(*path, svgHeight);
        // A path that yields no data would give an empty element, so it is left out.
        if (d.empty()) {
            continue;
        }
        SvgElement e;
        e.Name = "path";
        e.Attributes.emplace_back("id", name + "-" + path->name());
        e.Attributes.emplace_back("style", "fill:" + colourText(*path, path->FillColor) +
                                               ";stroke:" + colourText(*path, path->StrokeColor) +
                                               ";stroke-width:" + DoubleToString(path->Thickness) +
                                               ";stroke-linecap:butt;stroke-linejoin:round;"
                                               "stroke-miterlimit:10;stroke-dasharray:none;stroke-opacity:1");
        e.Attributes.emplace_back("d", std::move(d));
        out.push_back(std::move(e));
    }
    if (LeaderLine != nullptr) {
        for (SvgElement& e : LeaderLine->ToSvgElement(svgHeight)) {
            out.push_back(std::move(e));
        }
    }
    // Euler angles are in degrees, the functions want radians. With y turned over, the sine
    // changes its place in the matrix: at 90 degrees a is 0 and b is 1, so the text runs along (0,
    // -1), which is upwards in svg. The item's angle is used for all its texts.
    const double theta = static_cast<double>(transform().eulerAngles().z) * std::numbers::pi / 180.0;
    const double a = std::cos(theta);
    const double b = std::sin(theta);
    for (const engine::TextGraphic* text : GetComponentsInChildren<engine::TextGraphic>(true)) {
        const auto* rect = text->GetComponent<engine::RectTransform>();
        const float scale = rect != nullptr ? rect->localScale().x : 1.0F;
        const std::string family = CssFontFamily(text->font().family);
        const math::types::Vector3 world = text->transform().position();
        SvgElement e;
        e.Name = "text";
        e.Attributes.emplace_back("id", name + "-" + text->sceneObject().name());
        // The size on the sheet is font size times the label's own scale: 12 at a scale of 0.5 is
        // written as 6px.
        e.Attributes.emplace_back("style", "font-variant:normal;font-weight:normal;font-size:" +
                                               DoubleToString(static_cast<double>(scale) * text->fontSize()) +
                                               "px;font-family:" + family + ";writing-mode:lr-tb;fill:" +
                                               ColorToHex(text->color(), false) +
                                               ";fill-opacity:1;fill-rule:nonzero;stroke:none");
        e.Attributes.emplace_back("transform", "matrix(" + DoubleToString(a) + ", " + DoubleToString(-b) +
                                                   "," + DoubleToString(b) + "," + DoubleToString(a) + "," +
                                                   DoubleToString(world.x) + "," +
                                                   DoubleToString(svgHeight - world.y) + ")");
        e.Text = text->text();
        out.push_back(std::move(e));
    }
    return out;
}

// Gives the two ends of the leader line in world coordinates. LeaderX and LeaderY are counted in
// the coordinates of the symbol file, so the given midpoint is taken off before the conversion,
// just as CreateItem() takes its pivot off the vertices.
std::vector<LeaderLineData> CustomSymbolItem::CreateLeaderLineDatas(
    Vector2 midpoint, bool focusRelatedObject, bool useLastClickedLinePathCoordinateForLeaderLineEnd) const {
    const Vector2 attach{LeaderX, LeaderY};
    const Vector2 start = ToWorld(attach - midpoint);
    Vector2 vector{LeaderVectorX, LeaderVectorY};
    SorviPidView* view = View();
    SorviPidLinePath* related = nullptr;
    if (focusRelatedObject && RelatedObjectId != ElementIdentifier::Empty && view != nullptr &&
        view->ElementContainer != nullptr) {
        related = view->ElementContainer->GetPath(RelatedObjectId);
        // With the pointer already over the related element the stored vector is kept; otherwise
        // the line is aimed at the centre of that element.
        if (related != nullptr && !IsMouseOverRelatedObject(*related)) {
            vector = SorviPidLeaderLine::CreateRelatedObjectCenter(*related) - start;
        }
    }
    Vector2 end = ToWorld(attach + vector - midpoint);
    // This replaces the end worked out above. A found related path implies that view is not null,
    // which is why view is used here without another test.
    if (related != nullptr && useLastClickedLinePathCoordinateForLeaderLineEnd &&
        view->ElementHighlighter != nullptr) {
        // The point of the element's line nearest to where it was last clicked.
        if (related->OriginalVertices.size() >= 2) {
            end = BaseSketchItem::CalculateClosestPoint(
                *related, view->ElementHighlighter->LastClickedLinePathCoordinate);
        }
    }
    // The far end comes first and the attachment second. Serialize() subtracts the last point from
    // the first and would save the reversed vector if this order changed.
    return {LeaderLineData{end, true}, LeaderLineData{start, false}};
}

bool CustomSymbolItem::IsMouseOverRelatedObject(const SorviPidLinePath& relatedObjectLinePath) {
    SorviPidView* view = SketchItemFactory::CurrentView();
    const SorviPidElementHighlighter* highlighter = view != nullptr ? view->ElementHighlighter : nullptr;
    // Compares the names of the scene objects and not the paths themselves, so another path whose
    // object has the same name counts as well.
    return highlighter != nullptr && highlighter->LastMouseOverLinePath != nullptr &&
           highlighter->LastMouseOverLinePath->sceneObject().name() ==
               relatedObjectLinePath.sceneObject().name();
}

// Relates the symbol to whatever the end of the leader line was dragged onto; an element that does
// not qualify clears the relation. Symbols without a leader line ignore the call.
void CustomSymbolItem::DragSnapPointAdjustLeaderLine(const std::optional<ElementIdentifier>& element) {
    if (LeaderLine == nullptr) {
        return;
    }
    // The id has to be set first, because UpdateRelatedObjectId() ends in
    // SetAttributesFromRelatedObject(), which prefers it to the uid and would otherwise look up
    // the previous element.
    RelatedObjectId = IsSorviPidElement(element) ? *element : ElementIdentifier::Empty;
    UpdateRelatedObjectId(RelatedObjectId == ElementIdentifier::Empty
                              ? core::Guid()
                              : SketchItemFactory::Services().Stores.GetUid(RelatedObjectId));
}

// Factory.

BaseSketchItem* CustomSymbolFactory::CreateStandardItem(
    const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor =
        SketchItemFactory::CreateStandardDescriptor<CustomSymbolDescriptor>(SketchItemType::CustomSymbol);
    // The callback sees the default values and runs before the item is made, so what it changes
    // takes part in the creation.
    if (callback) {
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

BaseSketchItem* CustomSymbolFactory::CreateSceneObject(BaseDescriptor&) {
    return CreateItemObject("CustomSymbol").AddComponent<CustomSymbolItem>();
}

void CustomSymbolFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    auto& symbol = dynamic_cast<CustomSymbolItem&>(item);
    // Stays false until CreateItem() has finished, since the symbol's parts come only with its
    // file. An item whose file is refused or has no path therefore never counts as created.
    symbol.Created = false;
    if (const auto* d = dynamic_cast<const CustomSymbolDescriptor*>(&descriptor)) {
        symbol.FileName = d->FileName;
        symbol.Path = d->Path;
        symbol.LeaderVectorX = d->LeaderVectorX;
        symbol.LeaderVectorY = d->LeaderVectorY;
        symbol.UpdateRelatedObjectId(d->RelatedObjectUid);
        symbol.RelatedObjectId =
            d->RelatedObjectUid.IsEmpty() ? ElementIdentifier::Empty : View().GetId(d->RelatedObjectUid);
    }
}

// Checks the source and starts the load; the visible parts are built in the callback, which may
// run after this method has returned. Having neither path nor file name throws, while a refused
// path or a missing loader is logged and leaves the item without parts.
void CustomSymbolFactory::FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) {
    SorviPidView& view = View();
    auto& symbol = dynamic_cast<CustomSymbolItem&>(item);
    if (symbol.Layer != nullptr) {
        symbol.sceneObject().SetParent(&symbol.Layer->sceneObject(), false);
    }
    symbol.DrawingFactor = view.DrawingFactor;
    const bool hasFileName = symbol.FileName && !symbol.FileName->empty();
    const bool hasPath = symbol.Path && !symbol.Path->empty();
    if (!hasFileName && !hasPath) {
        throw base::ArgumentError("path");
    }
    // A path that is not empty is preferred to the file name, which covers descriptors that could
    // not be upgraded to a path.
    const std::string source = hasPath ? *symbol.Path : *symbol.FileName;
    const std::optional<std::string> path = CustomSymbolItem::SafeSymbolPath(source);
    if (!path) {
        core::Logger().LogError("The symbol file " + source +
                                " is not read: symbols are read only from the model's " +
                                std::string(CustomSymbolItem::CatalogueFolderName) + " folder");
        return;
    }
    const auto& load = SketchItemFactory::Services().LoadCustomSymbol;
    if (!load) {
        core::Logger().LogError("The symbol file " + *path + " is not read: no sheet reader reads symbols");
        return;
    }
    // A separate holder that the reader fills. The callback keeps it alive through its shared
    // pointer, so the load does not write into the sketch item's own fields.
    auto target = std::make_shared<pid::CustomSymbolItem>();
    target->DrawingFactor = symbol.DrawingFactor;
    target->Layout = symbol.GetComponent<engine::RectTransform>();
    // The reader places the symbol's parts from the rectangle's corner: a rectangle of no size puts that
    // corner at the item's position, where its vertices are counted from.
    if (target->Layout) {
        target->Layout->setSizeDelta({0, 0});
    }
    // The item stands at its place from now on, on its layer and with a rectangle of no size.
    symbol.SetPosition(descriptor.Position);
    // Copied, because the descriptor belongs to the caller and may be gone when the file arrives.
    const std::optional<TextMap> dynamic = descriptor.DynamicProperties;
    load(*path, target, [alive = symbol.lifetimeToken(), &symbol, target, dynamic] {
        // The token comes first: symbol is held by reference, and asking it anything after its end
        // would read freed memory.
        if (alive.expired() || symbol.isDestroyed()) {
            return;
        }
        // Where the symbol stands when its file arrives, which is not where it was made when it moved
        // meanwhile (a preview follows the pointer): the leader line is laid out from there.
        const Vector2 position = symbol.Position();
        // The vertices and texts must be in place before CreateItem(), which measures the bounding
        // box from them and creates attributes from the texts.
        symbol.Vertices.insert(symbol.Vertices.end(), target->Vertices.begin(), target->Vertices.end());
        symbol.AttributeTexts = target->AttributeTexts;
        // The related element is aimed at only when no leader vector was saved, so a reloaded
        // symbol keeps the line it was saved with.
        CustomSymbolFactory::CreateItem(symbol, symbol.LeaderVectorX == 0.0F && symbol.LeaderVectorY == 0.0F);
        if (SorviPidView* shown = symbol.View(); shown != nullptr && shown->UiElementFactory != nullptr) {
            // Set back after CreateItem(), which copies the thickness in use during the load into
            // the item. Left as it was, that thickness would carry over to whatever the shared
            // factory draws next.
            shown->UiElementFactory->LineThickness = 1.0F;
        }
        symbol.SetPosition(position);
        if (dynamic && symbol.AttributeStore) {
            for (const auto& [name, value] : *dynamic) {
                // The label is changed directly and the attribute then silently, so the saved
                // value appears on the drawing without a change notice going out for it.
                symbol.ChangeAttributeValue(name, value);
                symbol.AttributeStore->CreateAttribute(name).SetValueSilently(value);
            }
            symbol.AddAttributeValueChangedAction();
        }
    });
}

// Turns the loaded parts into one item: the first path becomes the root, the other paths and the
// texts hang below it, and all of them are moved so that the pivot lies at the item's position. It
// expects item.Vertices still in the coordinates of the file, and shifts them itself near the end.
void CustomSymbolFactory::CreateItem(CustomSymbolItem& item, bool focusRelatedObject) {
    SorviPidView* view = item.View();
    SorviPidElementContainer* container = view != nullptr ? view->ElementContainer : nullptr;
    const std::shared_ptr<Lintava::Graphic> graphic =
        view != nullptr && view->Reader != nullptr ? view->Reader->Graphic : nullptr;
    std::vector<SorviPidLinePath*> paths = item.GetComponentsInChildren<SorviPidLinePath>(true);
    if (paths.empty()) {
        // A symbol needs a path to hang its parts on.
        core::Logger().LogError("The symbol " + item.Source().value_or(std::string()) +
                                " has no path to draw");
        return;
    }
    // Read now because the vector is filled in further down, after which the item would no longer
    // look as if it needed one.
    const bool needsVector = item.LeaderVectorX == 0.0F && item.LeaderVectorY == 0.0F;
    const bool hasLeader = graphic && graphic->LeaderVectorX != 0.0F && graphic->LeaderVectorY != 0.0F;
    // Remembered here and applied again at the end, when the parts are in their final places
    // around the pivot.
    const Vector3 rotation = item.Rotation();
    const math::types::Bounds box = BaseSketchItem::GetBoundingBox(item.Vertices);
    const Vector2 lo{box.min().x, box.min().y};
    const float w = box.size().x;
    const float h = box.size().y;

    SorviPidLinePath* first = paths.front();
    item.LinePath = first;
    first->Routing = true;
    item.KeepColor = graphic && graphic->KeepColor;
    // A factor that is missing or not positive is replaced by the reference factor, so the
    // division below has a usable divisor. With a drawing factor of 2 and a symbol factor of 0.5
    // the scale is 4.
    const float symbolFactor = graphic && graphic->DrawingFactor > 0.0F
                                   ? graphic->DrawingFactor
                                   : BaseSketchItem::ReferenceDrawingFactor;
    item.ScaleFactor = item.DrawingFactor / symbolFactor;
    if (view != nullptr && view->UiElementFactory != nullptr) {
        item.LineThickness = view->UiElementFactory->LineThickness;
    }
    if (needsVector && graphic) {
        // Both components are scaled by the width, so the vector keeps its angle: a width of 20
        // and (0.5, 1) give (10, 20).
        item.LeaderVectorX = w * graphic->LeaderVectorX;
        item.LeaderVectorY = w * graphic->LeaderVectorY;
    }
    // The file gives the attachment as fractions of the bounding box: with a left edge at 10, a
    // width of 20 and a fraction of 0.5, it lies at x 20. Without a graphic it falls on the lower
    // corner.
    item.LeaderX = lo.x + w * (graphic ? graphic->LeaderX : 0.0F);
    item.LeaderY = lo.y + h * (graphic ? graphic->LeaderY : 0.0F);
    // A symbol with a leader line is placed by that line: it snaps, but can neither join a routing
    // nor be rotated.
    item.AllowAddToRouting = !hasLeader;
    item.AllowRotate = !hasLeader;
    item.AllowSnap = hasLeader;

    // Does nothing for a symbol that keeps the colours of its file; otherwise the part's initial
    // colour becomes the item's, which ToSvgElement() reads later.
    const auto recolour = [&item](engine::Component& part) {
        if (item.KeepColor) {
            return;
        }
        if (auto* colour = part.GetComponent<SorviPidColor>()) {
            colour->SetInitialColor(item.Color);
        }
    };
    for (std::size_t k = 0; k < paths.size(); ++k) {
        SorviPidLinePath* path = paths[k];
        if (k > 0) {
            path->Routing = true;
            // Further paths keep their place in the world while they move below the first one.
            // They leave the sheet's index and lose their highlighter, so the first path alone
            // stands for the element.
            path->sceneObject().SetParent(&first->sceneObject(), true);
            if (container != nullptr) {
                container->RemoveLinePath(path);
            }
            SorviPidUtilities::RemoveHighlighter(path->sceneObject());
        }
        recolour(*path);
    }
    Vector2 pivot = item.SymbolOrigin;
    // A zero origin counts as not yet chosen. The file's own origin comes next, given as
    // fractions: corner (10, 20), width 40 and fractions (0.5, 0) give (30, 20). Failing that, the
    // centre of the box is used.
    if (pivot == Vector2()) {
        if (graphic && (graphic->SymbolOriginX != 0.0F || graphic->SymbolOriginY != 0.0F)) {
            pivot = {lo.x + w * graphic->SymbolOriginX, lo.y + h * graphic->SymbolOriginY};
        } else {
            pivot = {box.center.x, box.center.y};
        }
    }
    for (SorviPidLinePath* path : paths) {
        for (Vector2& v : path->OriginalVertices) {
            v = v - pivot;
        }
    }
    if (hasLeader && item.LeaderLine == nullptr) {
        const core::GuiStateHandler* state = SketchItemFactory::Services().Program.GuiState;
        // The setting is read only after it is known to have a value. If it asks for the centre,
        // the point nearest to the last click is not used as the end of the line.
        const bool centre =
            state != nullptr &&
            !state->Get(core::ConfigKey::SorviPidUseReferenceObjectCenterForLeaderLinePosition).IsNone() &&
            state->GetValue<bool>(core::ConfigKey::SorviPidUseReferenceObjectCenterForLeaderLinePosition);
        item.AllowSnap = true;
        // Made while item.Vertices are still unshifted; the pivot is passed along so that the
        // attachment point is converted to match. The check for an existing line keeps a second
        // one from being made.
        item.LeaderLine = SorviPidLeaderLine::Create(
            item, item.CreateLeaderLineDatas(pivot, focusRelatedObject, !centre), true);
    }
    for (engine::TextGraphic* text : item.GetComponentsInChildren<engine::TextGraphic>(true)) {
        // Done before the first path is moved below, so the texts go along with it. They also
        // leave the index, since they belong to the symbol and not to an element of their own.
        text->sceneObject().SetParent(&first->sceneObject(), true);
        if (container != nullptr) {
            container->RemoveTextById(text, ElementIdentifier::Empty);
        }
        SorviPidUtilities::RemoveHighlighter(text->sceneObject());
        if (!item.KeepColor) {
            text->setColor(item.Color);
        }
        recolour(*text);
    }
    // Moves the drawn parts by the pivot, matching the shift of the vertex lists. If one shifted
    // without the other, hit tests and exports based on the vertices would not agree with the
    // picture.
    if (auto* rect = first->GetComponent<engine::RectTransform>()) {
        rect->setAnchoredPosition(rect->anchoredPosition() - pivot);
    } else {
        first->transform().Translate({-pivot.x, -pivot.y, 0}, engine::Space::Self);
    }
    item.SymbolOrigin = pivot;
    auto* ids = first->GetComponent<SorviPidIdContainer>();
    if (ids == nullptr) {
        ids = first->sceneObject().AddComponent<SorviPidIdContainer>();
    }
    // The path carries the item's id before it is added to the index again further down, so that
    // both refer to the same element.
    ids->SetId(item.ElementId);
    for (Vector2& v : item.Vertices) {
        v = v - pivot;
    }
    if (rotation != Vector3()) {
        item.SetRotation(rotation);
    }
    if (container != nullptr) {
        container->AddLinePath(first);
    }
    // An item that already has attributes keeps them untouched. For a new one the defaults go in
    // first and the symbol's own attributes after them.
    if (item.AttributeStore && item.AttributeStore->Attributes().empty()) {
        if (const auto& defaults = SketchItemFactory::Services().AddDefaultAttributes) {
            defaults(item);
        }
        item.AddAttributes();
    }
    // Set last, so that a true value means the geometry, the index entry and the attributes are
    // all in place.
    item.Created = true;
}

}  // namespace qzr::pid::sketch
