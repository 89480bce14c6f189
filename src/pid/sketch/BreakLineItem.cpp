/*
 * Splits chosen paths off a sheet element and makes them one sketch item that can be saved,
 * recreated from its descriptor and exported to SVG. Creation runs through hooks that build on
 * each other: CreateSceneObject regroups the scene objects and puts the BreakLineItem on the first
 * path found, TransferDescriptorValues stores the parent and the path names, and FinishCreation
 * needs both to stamp the new identifier and fill an empty attribute store. What derives from the
 * parent arrives through two chained lookups, whose callbacks first check that the item still
 * lives.
 */
#include "pid/sketch/BreakLineItem.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "attributes/customattributes/CustomAttributeUtilities.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/Lifetime.h"
#include "engine/scene/SceneObject.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchSvgExport.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "shared/text/AttributeValueConcatenator.h"

namespace qzr::pid::sketch {

namespace {

std::string DrawingName(const SorviPidView& view) {
    const auto& drawing = view.Drawing();
    if (drawing == nullptr) {
        return {};
    }
    // A display name that is set wins even when it is empty; the file name counts only without
    // one. The result serves the error messages alone.
    return drawing->DisplayName.value_or(drawing->FileName.value_or(std::string()));
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) {
            out += ", ";
        }
        out += name;
    }
    return out;
}

// The path's object, or the routing line's object that holds it when the path belongs to a routing line.
engine::SceneObject* Movable(SorviPidLinePath& path, const RoutingItem* routing) {
    engine::SceneObject* own = &path.sceneObject();
    // Either sign of a routing line is enough, the caller's routing or the path's own flag. A path
    // without a parent object falls back to itself, so the result is never null.
    if ((routing != nullptr || path.Routing) && own->parent() != nullptr) {
        return own->parent();
    }
    return own;
}

// Merges the two ways a descriptor can name paths: PathNames {"p1"} with PathName "p2" gives
// {"p1", "p2"}. A PathName that is empty or only white space is dropped. The cast to unsigned char
// is needed because isspace is undefined for negative char values.
std::vector<std::string> DescriptorPathNames(const BreakLineDescriptor& descriptor) {
    std::vector<std::string> names = descriptor.PathNames.value_or(std::vector<std::string>{});
    if (descriptor.PathName &&
        std::any_of(descriptor.PathName->begin(), descriptor.PathName->end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)) == 0; })) {
        names.push_back(*descriptor.PathName);
    }
    return names;
}

void SetReadOnlyAttribute(attributes::ElementAttributeStore& store, const std::string& key,
                          const std::string& value, bool readOnly) {
    auto& provider = store.CreateAttribute(key);
    // The value goes in before the read-only flag is set. Attributes made here can't be deleted,
    // even those left editable with readOnly false.
    provider.SetValueSilently(value);
    provider.SetDeletable(false);
    provider.Definition().ReadOnly = readOnly;
}

// The custom attribute definitions of the sheets, none before they are loaded.
std::shared_ptr<attributes::CustomAttributeStore> SheetCustomAttributes() {
    // Turns a standard exception from the lookup into null, so callers have a single case to test
    // and a sheet without definitions doesn't stop the creation of a break line.
    try {
        return attributes::AttributeServices::CustomAttributes()[model::AttributeSource::SorviPid];
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::optional<std::string> MetaValue(const attributes::CustomAttributeStore& store, const std::string& key) {
    // Looks up with find so that a missing key (nullopt) stays distinct from a key with an empty
    // value; BreakLineAddConfiguredAttribute treats the two differently for the template.
    const auto at = store.MetaConfiguration.find(key);
    return at == store.MetaConfiguration.end() ? std::nullopt : std::optional<std::string>(at->second);
}

// The item while it lives: lookups answer later, when it may be gone.
BreakLineItem* Alive(BreakLineItem* item, const core::OwnerToken& alive) {
    // The token must be tested first: once the owner is gone, even isDestroyed() would read freed
    // memory. The store is checked here because the callbacks dereference it without a further
    // test.
    return core::OwnerAlive(alive) && !item->isDestroyed() && item->AttributeStore ? item : nullptr;
}

}  // namespace

std::shared_ptr<BaseDescriptor> BreakLineItem::Serialize() const {
    auto d = CreateDescriptor<BreakLineDescriptor>();
    // A break line without a parent is written with an empty uid instead of asking the store for
    // one.
    d->ParentUid = ParentId == ElementIdentifier::Empty
                       ? core::Guid()
                       : SketchItemFactory::Services().Stores.GetUid(ParentId);
    // These are the merged names from DescriptorPathNames, so a descriptor that came with only a
    // PathName is written back with PathNames.
    d->PathNames = PathNames;
    return d;
}

std::string BreakLineItem::SvgId() const {
    return LinePath != nullptr ? LinePath->sceneObject().name() : "BreakLine" + ElementId.ToString();
}

std::vector<SvgElement> BreakLineItem::ToSvgElement(shared::XmlDocument& document, float svgHeight) const {
    const std::string id = SvgId();
    if (!ReplacedLinePathName.empty()) {
        // The exported sheet still holds the path under its old name, so the search uses the name
        // stored at creation and not SvgId(). Only this first path is renamed; further paths of
        // the break line keep their ids.
        if (shared::XmlNode path = FindSvgElementById(document.document_element(), ReplacedLinePathName)) {
            path.attribute("id").set_value(id.c_str());
            return {};
        }
    }
    std::vector<SvgElement> out = ToSvgElement(svgHeight);
    if (!out.empty()) {
        // An id that the common output already has is overwritten, not joined by a second one,
        // because an XML element can't carry the same attribute twice.
        if (auto first = std::find_if(out.front().Attributes.begin(), out.front().Attributes.end(),
                                      [](const auto& a) { return a.first == "id"; });
            first != out.front().Attributes.end()) {
            first->second = id;
        } else {
            out.front().Attributes.insert(out.front().Attributes.begin(), {"id", id});
        }
    }
    return out;
}

BaseSketchItem* BreakLineFactory::CreateStandardItem(const std::function<void(BaseDescriptor&)>&) {
    return nullptr;
}

std::string BreakLineFactory::FormatElementIdentifier(const ElementIdentifier& id) {
    std::string text = SketchItemFactory::Services().Stores.GetUid(id).ToString("N");
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return text;
}

void BreakLineFactory::ConvertLinePathToBreakLine(SorviPidElementContainer& container,
                                                  SorviPidLinePath& pathWithId,
                                                  const std::vector<SorviPidLinePath*>& children,
                                                  RoutingItem* routing, SorviPidLinePath& target,
                                                  const std::vector<SorviPidLinePath*>& taken) {
    // The place where the whole element hangs. Paths taken out are put here, beside the element
    // and no longer below it.
    engine::SceneObject* outside = Movable(pathWithId, routing)->parent();
    // The simple case: the identifier sits on another path, so the target just moves out and the
    // element keeps its identifier and its entry in the container.
    if (&target != &pathWithId) {
        Movable(target, routing)->SetParent(outside, true);
        return;
    }
    // From here on the target is the path with the identifier. Example: an element has paths A
    // (with the identifier), B and C, and only A is taken. B becomes the holder, C is hung below
    // B, B moves out beside A and receives the identifier, and the container then lists B instead
    // of A.
    SorviPidLinePath* holder = &pathWithId;
    for (SorviPidLinePath* child : children) {
        // The identifier stays with the element: never on a path that leaves it too.
        if (child != &pathWithId && !child->isDestroyed() &&
            std::find(taken.begin(), taken.end(), child) == taken.end()) {
            holder = child;
            break;
        }
    }
    if (holder != &pathWithId) {
        for (SorviPidLinePath* child : children) {
            // The remaining paths may hang below the old identifier path, so they are moved under
            // the holder; otherwise they would go along with the break line.
            if (child != &pathWithId && child != holder && !child->isDestroyed()) {
                Movable(*child, routing)->SetParent(Movable(*holder, routing), true);
            }
        }
        Movable(*holder, routing)->SetParent(outside, true);
        // The identifier is copied, not taken away: the target's container keeps the old one until
        // FinishCreation overwrites it with the break line's.
        const auto* ids = pathWithId.GetComponent<SorviPidIdContainer>();
        auto* moved = holder->sceneObject().AddComponent<SorviPidIdContainer>();
        if (ids != nullptr) {
            moved->TextIdentifier = ids->TextIdentifier;
            moved->SetId(ids->Id());
            moved->SetParentId(ids->ParentId());
        }
        holder->sceneObject().AddComponent<SorviPidHighlighter>();
        if (routing != nullptr) {
            // Searched only after the holder has moved, since the result depends on the objects
            // now above it. That routing line stands for the rest of the element and so needs the
            // element's identifier.
            if (auto* above = holder->GetComponentInParent<RoutingItem>();
                above != nullptr && ids != nullptr) {
                above->ElementId = ids->Id();
            }
        }
    } else {
        // No path stays behind, so the whole element becomes the break line and nobody inherits
        // its identifier.
        Movable(target, routing)->SetParent(outside, true);
    }
    container.RemoveLinePath(&target);
    SorviPidUtilities::RemoveHighlighter(target.sceneObject());
    // With no other holder the element has no line path left to list. FinishCreation adds the
    // target again once it carries its new identifier.
    if (holder != &target) {
        container.AddLinePath(holder);
    }
}

BaseSketchItem* BreakLineFactory::CreateSceneObject(BaseDescriptor& descriptor) {
    auto* info = dynamic_cast<BreakLineDescriptor*>(&descriptor);
    SorviPidView& view = View();
    if (info == nullptr || view.ElementContainer == nullptr) {
        return nullptr;
    }
    // Resolves the uid to an identifier and that to the path carrying it. An unknown uid gives the
    // empty identifier, which is never passed to GetPath; both failures end in the same log entry
    // and a null item.
    const ElementIdentifier parent = view.GetId(info->ParentUid);
    SorviPidLinePath* pathWithId =
        parent == ElementIdentifier::Empty ? nullptr : view.ElementContainer->GetPath(parent);
    if (pathWithId == nullptr) {
        core::Logger().LogError("Parent [" + info->ParentUid.ToString() + "] not found in [" +
                                DrawingName(view) + "]");
        return nullptr;
    }
    RoutingItem* routing = RoutingFactory::GetRoutingFromLinePath(pathWithId);
    // The paths of a routing line lie below the routing object, not below the path with the
    // identifier, so the search must start there to see them all.
    const engine::SceneObject& root = routing != nullptr ? routing->sceneObject() : pathWithId->sceneObject();
    const std::vector<SorviPidLinePath*> children = root.GetComponentsInChildren<SorviPidLinePath>(true);
    const std::vector<std::string> names = DescriptorPathNames(*info);
    std::vector<SorviPidLinePath*> targets;
    // The order of the targets follows the scene, not the descriptor: names {"b", "a"} over
    // children a, b make a the first target. One match is enough to go on; only no match at all is
    // an error.
    for (SorviPidLinePath* child : children) {
        if (std::find(names.begin(), names.end(), child->sceneObject().name()) != names.end()) {
            targets.push_back(child);
        }
    }
    if (targets.empty()) {
        core::Logger().LogError("Cannot find " + JoinNames(names));
        return nullptr;
    }
    SorviPidLinePath* first = targets.front();
    // All targets are passed along as the taken paths, so that the element's identifier can't move
    // to a path that a later round of the loop takes out.
    ConvertLinePathToBreakLine(*view.ElementContainer, *pathWithId, children, routing, *first, targets);
    auto* item = first->sceneObject().AddComponent<BreakLineItem>();
    // Kept for ToSvgElement, which finds the sheet's path in the export by this name.
    item->ReplacedLinePathName = first->sceneObject().name();
    item->IsRouting = RoutingFactory::GetRoutingFromLinePath(first) != nullptr;
    for (std::size_t i = 1; i < targets.size(); ++i) {
        ConvertLinePathToBreakLine(*view.ElementContainer, *pathWithId, children, routing, *targets[i],
                                   targets);
        // The conversion leaves each further path beside the element. Hanging it below the first
        // one makes the break line a single subtree, which FinishCreation relies on when it stamps
        // the identifiers.
        Movable(*targets[i], routing)->SetParent(&first->sceneObject(), true);
    }
    return item;
}

void BreakLineFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    // The reference cast throws std::bad_cast for an item of another type, while the pointer cast
    // below yields null for a foreign descriptor and ends quietly.
    auto& breakLine = dynamic_cast<BreakLineItem&>(item);
    const auto* info = dynamic_cast<const BreakLineDescriptor*>(&descriptor);
    if (info == nullptr) {
        return;
    }
    breakLine.ParentId = View().GetId(info->ParentUid);
    // A missing parent is only logged here. The path names are still stored, and FinishCreation
    // then leaves out SP_ID_OLD.
    if (breakLine.ParentId == ElementIdentifier::Empty) {
        core::Logger().LogError("Parent [" + info->ParentUid.ToString() + "] not found in [" +
                                DrawingName(View()) + "]");
    }
    breakLine.PathNames = DescriptorPathNames(*info);
}

void BreakLineFactory::FinishCreation(BaseDescriptor&, BaseSketchItem& item) {
    auto& breakLine = dynamic_cast<BreakLineItem&>(item);
    SorviPidView& view = View();
    auto* path = item.sceneObject().GetComponent<SorviPidLinePath>();
    item.LinePath = path;
    if (path == nullptr) {
        return;
    }
    // Reaches the paths hung below the first one too, so that they all answer to the break line's
    // identifier. It also replaces a parent identifier that a converted path still carries.
    for (SorviPidIdContainer* ids : path->GetComponentsInChildren<SorviPidIdContainer>(true)) {
        ids->SetId(item.ElementId);
        ids->TextIdentifier = item.ElementId.ToString();
    }
    if (path->GetComponent<SorviPidIdContainer>() == nullptr) {
        auto* ids = path->sceneObject().AddComponent<SorviPidIdContainer>();
        ids->SetId(item.ElementId);
        ids->TextIdentifier = item.ElementId.ToString();
    }
    auto* highlighter = path->GetComponent<SorviPidHighlighter>();
    // ConvertLinePathToBreakLine strips the highlighter from a path that carried the element's
    // identifier, so one is added back where it is missing.
    if (highlighter == nullptr) {
        highlighter = path->sceneObject().AddComponent<SorviPidHighlighter>();
    }
    if (view.ElementContainer != nullptr) {
        view.ElementContainer->AddLinePath(path);
    }
    // Black counts as no colour: (0, 0, 0.5) is passed on, (0, 0, 0) is not. An item with a layer
    // doesn't get its own colour here.
    if (item.Layer == nullptr && (item.Color.r != 0.0F || item.Color.g != 0.0F || item.Color.b != 0.0F)) {
        highlighter->SetAssumedColor(item.Color);
    }
    // A new break line (its descriptor brought no attributes) gets its identity and its parent's.
    if (item.AttributeStore != nullptr && item.AttributeStore->Attributes().empty()) {
        attributes::ElementAttributeStore& store = *item.AttributeStore;
        // These must be written before the parent's attributes are fetched, because keys already
        // present are skipped there. So a break line with id 42 keeps its name "Routing 42"
        // whatever name the parent has.
        SetReadOnlyAttribute(store, "SP_ID", FormatElementIdentifier(item.ElementId), true);
        SetReadOnlyAttribute(store, _breakLineKey, "true", true);
        if (breakLine.ParentId != ElementIdentifier::Empty) {
            SetReadOnlyAttribute(store, "SP_ID_OLD", FormatElementIdentifier(breakLine.ParentId), true);
        }
        SetReadOnlyAttribute(store, "Name", "Routing " + std::to_string(item.ElementId.Id()), false);
        store.RegisterToRepository();
        BreakLineAddParentAttributes(breakLine);
    }
    if (breakLine.IsRouting) {
        // The routing object around the path may still carry another identifier; it has to match
        // the item's.
        if (auto* routing = RoutingFactory::GetRoutingFromLinePath(path)) {
            routing->ElementId = item.ElementId;
        }
    }
}

}  // namespace qzr::pid::sketch

namespace qzr::pid::sketch {

void BreakLineFactory::BreakLineAddParentAttributes(BreakLineItem& breakLine) {
    const ElementIdentifier parent = breakLine.ParentId;
    BreakLineItem* item = &breakLine;
    // The callback may run after the item is destroyed, so it captures this token with the raw
    // pointer and goes through Alive before touching the item.
    const core::OwnerToken alive = breakLine.lifetimeToken();
    // Without a sheet element as parent there is nothing to copy, but the configured attribute is
    // still due.
    if (!CustomSymbolItem::IsSorviPidElement(parent)) {
        BreakLineAddConfiguredAttribute(breakLine);
        return;
    }
    SketchItemFactory::LookupAttributes(
        parent, false, false, [item, alive, parent](std::optional<attributes::AttributeValues> values) {
            BreakLineItem* live = Alive(item, alive);
            if (live == nullptr) {
                return;
            }
            attributes::ElementAttributeStore& store = *live->AttributeStore;
            const std::string spId = FormatElementIdentifier(live->ElementId);
            // A lookup without a result counts as an empty list, so the configured attribute is
            // still added below.
            for (const auto& [key, value] : values ? *values : attributes::AttributeValues()) {
                if (base::Ascii::EqualsIgnoreCase(key, "SP_ID")) {
                    // The parent's custom values, kept by its SP_ID, go with the break line's.
                    if (SheetCustomAttributes() != nullptr) {
                        attributes::CustomAttributeUtilities::CopyCustomAttributeValues(
                            "SP_ID", parent, live->ElementId, value.value_or(std::string()), spId);
                    }
                    continue;
                }
                if (store.Attributes().find(key) != store.Attributes().end()) {
                    continue;
                }
                SetReadOnlyAttribute(store, key, value.value_or(std::string()), true);
            }
            // Called only after the copying, so that the template can use the values taken from
            // the parent.
            BreakLineAddConfiguredAttribute(*live);
        });
}

void BreakLineFactory::BreakLineAddConfiguredAttribute(BreakLineItem& breakLine) {
    const auto custom = SheetCustomAttributes();
    if (custom == nullptr) {
        return;
    }
    const std::optional<std::string> name = MetaValue(*custom, _breakLineAttributeKey);
    const std::optional<std::string> definition = MetaValue(*custom, _breakLineValueKey);
    // Both keys must be configured and the attribute needs a name. An empty template is let
    // through.
    if (!name || !definition || name->empty()) {
        return;
    }
    BreakLineItem* item = &breakLine;
    const core::OwnerToken alive = breakLine.lifetimeToken();
    SketchItemFactory::LookupAttributes(
        breakLine.ElementId, true, true,
        [item, alive, name = *name,
         definition = *definition](std::optional<attributes::AttributeValues> values) {
            BreakLineItem* live = Alive(item, alive);
            if (live == nullptr || !values) {
                return;
            }
            std::unordered_map<std::string, std::string> known;
            for (const auto& [key, value] : *values) {
                // A null value becomes an empty text, so the template finds the key even when the
                // attribute has no value.
                known.emplace(key, value.value_or(std::string()));
            }
            const std::string text =
                shared::AttributeValueConcatenator::ParseAttributeDefinition(definition, true)
                    .GetValue(known);
            // Unlike the copied attributes this one stays editable, though it can't be deleted.
            auto& provider = live->AttributeStore->CreateAttribute(name);
            provider.Definition().ReadOnly = false;
            provider.SetDeletable(false);
            provider.SetValue(text);
        });
}

}  // namespace qzr::pid::sketch
