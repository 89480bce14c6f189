#include "pid/view/SorviPidElementContainer.h"

#include <algorithm>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidKeyItem.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUtilities.h"

namespace qzr::pid {

namespace {

std::string Name(const ElementIdentifier& id) {
    return model::elements::ToString(id.Source) + " " + std::to_string(id.Id());
}

template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
    if (auto found = std::find(list.begin(), list.end(), item); found != list.end()) {
        list.erase(found);
    }
}

template <class K, class T>
void EraseKey(std::unordered_map<ElementIdentifier, K>& map, std::vector<ElementIdentifier>& keys,
              const ElementIdentifier& key) {
    if (map.erase(key) > 0) {
        std::erase(keys, key);
    }
}

}  // namespace

std::vector<SorviPidLinePath*> SorviPidElementContainer::AllPaths() const {
    return _allLinePaths;
}

std::vector<ElementIdentifier> SorviPidElementContainer::AllElementIdentifiers() const {
    return _linePathKeys;
}

void SorviPidElementContainer::AddText(Text* text) {
    const auto* ids = text != nullptr ? text->GetComponent<SorviPidIdContainer>() : nullptr;
    if (ids == nullptr) {
        return;
    }
    try {
        auto [entry, added] = _textsUidIndexed.try_emplace(ids->Id());
        if (added) {
            _textKeys.push_back(ids->Id());
        }
        entry->second.push_back(text);
        if (ids->ParentId() != ElementIdentifier::Empty) {
            _textsParentUidIndexed[ids->ParentId()].push_back(text);
        }
        _allTexts.push_back(text);
    } catch (const std::exception&) {
        core::Logger().LogError("AddText failed (duplicate id?) UID " + Name(ids->Id()) +
                                " parentUid: " + Name(ids->ParentId()));
    }
}

void SorviPidElementContainer::AddLinePath(SorviPidLinePath* linePath) {
    const auto* ids = linePath != nullptr ? linePath->GetComponent<SorviPidIdContainer>() : nullptr;
    if (ids == nullptr) {
        return;
    }
    if (ids->Id() != ElementIdentifier::Empty) {
        if (_linePathsUidIndexed.try_emplace(ids->Id(), linePath).second) {
            _linePathKeys.push_back(ids->Id());
        } else {
            core::Logger().LogError("Adding '" + linePath->name() +
                                    "' to _linePathsUidIndexed for container '" + Name(ids->Id()) +
                                    "' failed. A entry for this key is already existing");
        }
    }
    if (ids->ParentId() != ElementIdentifier::Empty) {
        _linePathsParentUidIndexed[ids->ParentId()].push_back(linePath);
    }
    if (_allLinePathSet.insert(linePath).second) {
        _allLinePaths.push_back(linePath);
    }
    linePath->IndexedIn = this;
}

void SorviPidElementContainer::ForgetLinePath(const SorviPidLinePath* linePath) {
    for (auto found = _linePathsUidIndexed.begin(); found != _linePathsUidIndexed.end();) {
        if (found->second == linePath) {
            std::erase(_linePathKeys, found->first);
            found = _linePathsUidIndexed.erase(found);
        } else {
            ++found;
        }
    }
    for (auto& [parent, paths] : _linePathsParentUidIndexed) {
        std::erase(paths, linePath);
    }
    for (auto found = _textmarkerUidIndexed.begin(); found != _textmarkerUidIndexed.end();) {
        found = found->second == linePath ? _textmarkerUidIndexed.erase(found) : std::next(found);
    }
    std::erase(_allTextmarker, linePath);
    std::erase(_gapCloser, linePath);
    if (_allLinePathSet.erase(const_cast<SorviPidLinePath*>(linePath)) > 0) {
        std::erase(_allLinePaths, linePath);
    }
}

void SorviPidElementContainer::RemoveText(Text* text, const ElementIdentifier& parentId) {
    if (const auto* ids = text->GetComponent<SorviPidIdContainer>()) {
        EraseKey<std::vector<Text*>, Text>(_textsUidIndexed, _textKeys, ids->Id());
    }
    if (auto found = _textsParentUidIndexed.find(parentId); found != _textsParentUidIndexed.end()) {
        EraseOne(found->second, text);
    }
    EraseOne(_allTexts, text);
}

void SorviPidElementContainer::RemoveTextById(Text* text, const ElementIdentifier& parentId) {
    for (auto& [key, list] : _textsUidIndexed) {
        EraseOne(list, text);
    }
    if (auto found = _textsParentUidIndexed.find(parentId); found != _textsParentUidIndexed.end()) {
        EraseOne(found->second, text);
    }
    EraseOne(_allTexts, text);
}

void SorviPidElementContainer::RemoveLinePath(SorviPidLinePath* linePath) {
    if (const auto* ids = linePath->GetComponent<SorviPidIdContainer>()) {
        EraseKey<SorviPidLinePath*, SorviPidLinePath>(_linePathsUidIndexed, _linePathKeys, ids->Id());
    }
    if (_allLinePathSet.erase(linePath) > 0) {
        EraseOne(_allLinePaths, linePath);
    }
}

void SorviPidElementContainer::AddTextmarker(SorviPidLinePath* textMarker) {
    _allTextmarker.push_back(textMarker);
    if (const auto* ids = textMarker->GetComponent<SorviPidIdContainer>();
        ids != nullptr && ids->Id() != ElementIdentifier::Empty) {
        if (!_textmarkerUidIndexed.try_emplace(ids->Id(), textMarker).second) {
            throw base::ArgumentError("An item with the same key has already been added. Key: " +
                                      Name(ids->Id()));
        }
    }
}

void SorviPidElementContainer::RemoveTextmarker(SorviPidLinePath* textMarker) {
    EraseOne(_allTextmarker, textMarker);
    if (const auto* ids = textMarker->GetComponent<SorviPidIdContainer>()) {
        _textmarkerUidIndexed.erase(ids->Id());
    }
}

void SorviPidElementContainer::DestroyGapClosers() {
    const std::vector<SorviPidLinePath*> closers = std::move(_gapCloser);
    _gapCloser.clear();
    for (SorviPidLinePath* closer : closers) {
        if (closer != nullptr && !closer->isDestroyed()) {
            engine::Destroy(&closer->sceneObject());
        }
    }
}

void SorviPidElementContainer::ClearContainer() {
    _textsParentUidIndexed.clear();
    _textsUidIndexed.clear();
    _linePathsParentUidIndexed.clear();
    _linePathsUidIndexed.clear();
    _textKeys.clear();
    _linePathKeys.clear();
    _allTexts.clear();
    _allLinePaths.clear();
    _allLinePathSet.clear();
    _allTextmarker.clear();
    _textmarkerUidIndexed.clear();
    _gapCloser.clear();
    _pidSize.reset();
}

const std::vector<SorviPidElementContainer::Text*>* SorviPidElementContainer::GetTexts(
    const ElementIdentifier& uid) const {
    const auto found = _textsUidIndexed.find(uid);
    return found == _textsUidIndexed.end() || found->second.empty() ? nullptr : &found->second;
}

const std::vector<SorviPidElementContainer::Text*>& SorviPidElementContainer::GetChildrenTexts(
    const ElementIdentifier& parentId) const {
    const auto found = _textsParentUidIndexed.find(parentId);
    return found == _textsParentUidIndexed.end() ? _emptyTexts : found->second;
}

SorviPidLinePath* SorviPidElementContainer::GetPath(const ElementIdentifier& id) const {
    if (id == ElementIdentifier::Empty) {
        return nullptr;
    }
    const auto found = _linePathsUidIndexed.find(id);
    return found == _linePathsUidIndexed.end() ? nullptr : found->second;
}

const std::vector<SorviPidLinePath*>& SorviPidElementContainer::GetChildrenPaths(
    const ElementIdentifier& parentUid) const {
    const auto found = _linePathsParentUidIndexed.find(parentUid);
    return found == _linePathsParentUidIndexed.end() ? _emptyLinepaths : found->second;
}

SorviPidLinePath* SorviPidElementContainer::GetTextmarker(const ElementIdentifier& uid) const {
    const auto found = _textmarkerUidIndexed.find(uid);
    return found == _textmarkerUidIndexed.end() ? nullptr : found->second;
}

SorviPidLinePath* SorviPidElementContainer::GetParent(const SorviPidHighlighter* highlighter) const {
    const auto* ids = highlighter != nullptr ? highlighter->IdContainer() : nullptr;
    if (ids == nullptr || ids->ParentId() == ElementIdentifier::Empty) {
        return nullptr;
    }
    return GetPath(ids->ParentId());
}

std::vector<SorviPidHighlighter*> SorviPidElementContainer::GetSorviPidHighlighter(
    const ElementIdentifier& identifier) const {
    std::vector<SorviPidHighlighter*> found;
    const auto add = [&](const engine::Component* part) {
        if (part != nullptr) {
            if (auto* h = part->GetComponent<SorviPidHighlighter>()) {
                found.push_back(h);
            }
        }
    };
    if (const auto* texts = GetTexts(identifier)) {
        for (const Text* text : *texts) {
            add(text);
        }
    }
    add(GetPath(identifier));
    add(GetTextmarker(identifier));
    return found;
}

std::vector<SorviPidHighlighter*> SorviPidElementContainer::GetSorviPidHighlighters() const {
    std::vector<SorviPidHighlighter*> found;
    for (const ElementIdentifier& key : _textKeys) {
        for (const Text* text : _textsUidIndexed.at(key)) {
            if (auto* h = text->GetComponent<SorviPidHighlighter>()) {
                found.push_back(h);
            }
        }
    }
    for (const ElementIdentifier& key : _linePathKeys) {
        if (auto* h = _linePathsUidIndexed.at(key)->GetComponent<SorviPidHighlighter>()) {
            found.push_back(h);
        }
    }
    for (SorviPidLinePath* marker : _allTextmarker) {
        if (auto* h = marker->GetComponent<SorviPidHighlighter>()) {
            found.push_back(h);
        }
    }
    return found;
}

std::vector<SorviPidColor*> SorviPidElementContainer::GetAllPathsAndTexts() const {
    std::vector<SorviPidColor*> parts;
    for (const Text* text : _allTexts) {
        if (auto* c = text->GetComponent<SorviPidColor>()) {
            parts.push_back(c);
        }
    }
    for (const SorviPidLinePath* path : _allLinePaths) {
        if (auto* c = path->GetComponent<SorviPidColor>()) {
            parts.push_back(c);
        }
    }
    for (const SorviPidKeyTextItem* key : _allKeyItems) {
        if (auto* c = key->GetComponent<SorviPidColor>()) {
            parts.push_back(c);
        }
    }
    for (const SorviPidKeyItem* key : _allKeyColorRectItems) {
        if (auto* c = key->GetComponent<SorviPidColor>()) {
            parts.push_back(c);
        }
    }
    return parts;
}

std::optional<math::types::Rect> SorviPidElementContainer::CalculatePidSize(
    const std::vector<SorviPidHighlighter*>& elements) {
    if (_pidSize && elements.empty()) {
        return *_pidSize;
    }
    SorviPidUtilities::WorldBounds bounds;
    if (!elements.empty()) {
        for (const SorviPidHighlighter* h : elements) {
            bounds.Add(*h);
        }
        return bounds.Rect();
    }
    AddBoundsOfAll(bounds);
    _pidSize = bounds.Rect();
    return *_pidSize;
}

void SorviPidElementContainer::AddBoundsOfAll(SorviPidUtilities::WorldBounds& bounds) const {
    for (const Text* text : _allTexts) {
        if (text != nullptr) {
            bounds.Add(*text);
        }
    }
    for (const SorviPidLinePath* path : _allLinePaths) {
        for (const SorviPidLinePath* part : path->GetComponentsInChildren<SorviPidLinePath>()) {
            bounds.Add(*part);
        }
    }
}

}  // namespace qzr::pid
