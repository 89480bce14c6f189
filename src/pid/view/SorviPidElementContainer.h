#pragma once

// The index of everything drawn on one sheet: display texts and line paths by their element identifier and
// by their parent's, text markers, colour keys and gap closers, and the sheet's bounds. It holds references
// only; the display elements belong to the scene below the sheet.

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Rect.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/view/SorviPidUtilities.h"

namespace qzr::engine {
class RectTransform;
class TextGraphic;
}  // namespace qzr::engine

namespace qzr::pid {

class SorviPidColor;
class SorviPidHighlighter;
class SorviPidKeyItem;
class SorviPidKeyTextItem;
class SorviPidLinePath;

using model::elements::ElementIdentifier;

class SorviPidElementContainer final : public engine::Component {
public:
    using Text = engine::TextGraphic;

    const std::vector<Text*>& AllTexts() const { return _allTexts; }
    std::vector<SorviPidLinePath*> AllPaths() const;
    // Identifiers of line paths only.
    std::vector<ElementIdentifier> AllElementIdentifiers() const;
    const std::vector<SorviPidLinePath*>& AllGapCloser() const { return _gapCloser; }
    const std::vector<SorviPidLinePath*>& AllTextmarker() const { return _allTextmarker; }
    // The colour key: its texts and its colour rectangles.
    const std::vector<SorviPidKeyTextItem*>& AllKeyItems() const { return _allKeyItems; }
    const std::vector<SorviPidKeyItem*>& AllKeyColorRectItems() const { return _allKeyColorRectItems; }

    void AddText(Text* text);
    void AddLinePath(SorviPidLinePath* linePath);
    // Drops every text of the text's identifier from the identifier index.
    void RemoveText(Text* text, const ElementIdentifier& parentId);
    // Drops only this text.
    void RemoveTextById(Text* text, const ElementIdentifier& parentId);
    void RemoveLinePath(SorviPidLinePath* linePath);
    // Drops every index entry of a path that goes, whatever its ids say by now.
    void ForgetLinePath(const SorviPidLinePath* linePath);
    void AddTextmarker(SorviPidLinePath* textMarker);
    void RemoveTextmarker(SorviPidLinePath* textMarker);
    void AddGapCloser(SorviPidLinePath* gapCloser) { _gapCloser.push_back(gapCloser); }
    // Destroys every gap closer and forgets them.
    void DestroyGapClosers();
    void AddKey(SorviPidKeyTextItem* keyItem) { _allKeyItems.push_back(keyItem); }
    void AddKeyColorRect(SorviPidKeyItem* keyItem) { _allKeyColorRectItems.push_back(keyItem); }
    void RemoveKeyColorRect(SorviPidKeyItem* keyItem) { std::erase(_allKeyColorRectItems, keyItem); }
    // Forgets every element and the cached bounds (the reader destroys the elements next).
    void ClearContainer();

    // Nothing (not an empty list) when no text has that identifier.
    const std::vector<Text*>* GetTexts(const ElementIdentifier& uid) const;
    const std::vector<Text*>& GetChildrenTexts(const ElementIdentifier& parentId) const;
    SorviPidLinePath* GetPath(const ElementIdentifier& id) const;
    const std::vector<SorviPidLinePath*>& GetChildrenPaths(const ElementIdentifier& parentUid) const;
    SorviPidLinePath* GetTextmarker(const ElementIdentifier& uid) const;
    SorviPidLinePath* GetParent(const SorviPidHighlighter* highlighter) const;

    std::vector<SorviPidHighlighter*> GetSorviPidHighlighter(const ElementIdentifier& identifier) const;
    std::vector<SorviPidHighlighter*> GetSorviPidHighlighters() const;
    // The colours of every text, line path, key text and key rectangle.
    std::vector<SorviPidColor*> GetAllPathsAndTexts() const;

    // The bounds of the given parts, or of the whole sheet (cached) when none are given, with a margin of 5;
    // nothing when there is nothing to bound.
    std::optional<math::types::Rect> CalculatePidSize(const std::vector<SorviPidHighlighter*>& elements = {});
    // Adds every text and line path as it stands now (not the size kept from the first measuring).
    void AddBoundsOfAll(SorviPidUtilities::WorldBounds& bounds) const;

private:
    std::unordered_map<ElementIdentifier, std::vector<Text*>> _textsParentUidIndexed;
    std::unordered_map<ElementIdentifier, std::vector<Text*>> _textsUidIndexed;
    std::unordered_map<ElementIdentifier, std::vector<SorviPidLinePath*>> _linePathsParentUidIndexed;
    std::unordered_map<ElementIdentifier, SorviPidLinePath*> _linePathsUidIndexed;
    // Keys in the order they were added, so walks over the sheet are repeatable.
    std::vector<ElementIdentifier> _textKeys;
    std::vector<ElementIdentifier> _linePathKeys;
    const std::vector<Text*> _emptyTexts;
    const std::vector<SorviPidLinePath*> _emptyLinepaths;
    std::vector<Text*> _allTexts;
    std::vector<SorviPidLinePath*> _allLinePaths;
    std::unordered_set<SorviPidLinePath*> _allLinePathSet;
    std::vector<SorviPidLinePath*> _allTextmarker;
    std::unordered_map<ElementIdentifier, SorviPidLinePath*> _textmarkerUidIndexed;
    std::optional<std::optional<math::types::Rect>> _pidSize;
    std::vector<SorviPidLinePath*> _gapCloser;
    std::vector<SorviPidKeyTextItem*> _allKeyItems;
    std::vector<SorviPidKeyItem*> _allKeyColorRectItems;
};

}  // namespace qzr::pid
