#pragma once

// The pop-up choice list: a modal list on the screen canvas that offers a few entries, reports the one
// picked (or that the user dismissed it) once through its callback and then goes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/ui/WidgetComponent.h"

class QLabel;
class QVBoxLayout;

namespace qzr::shell {

class DialogBackground;
class DropDownListUIHandler;
class UiToggle;

struct DropDownListItem {
    DropDownListItem(std::string id, std::string displayName = {})
        : ID(std::move(id)), DisplayName(std::move(displayName)) {}
    std::string ID;
    std::string DisplayName;
};

using DropDownListItemPtr = std::shared_ptr<const DropDownListItem>;
using DropDownListCallback = std::function<void(const DropDownListItemPtr& item, bool cancelled)>;

class DropDownListViewItem {
public:
    explicit DropDownListViewItem(QWidget* parent);

    void Initialise(DropDownListItemPtr item, DropDownListUIHandler* handler, bool selected);
    void OnClick(bool value);

    QLabel* DisplayName = nullptr;
    UiToggle* Toggle = nullptr;
    QWidget* Root = nullptr;

private:
    DropDownListItemPtr _item;
    DropDownListUIHandler* _handler = nullptr;
};

class DropDownListUIHandler : public WidgetComponent {
public:
    DropDownListUIHandler();

    QVBoxLayout* ContentList = nullptr;
    DialogBackground* Background = nullptr;

    // Makes one entry per item; the pre-selected one (the same object) starts on.
    void Initialise(std::vector<DropDownListItemPtr> items, DropDownListCallback onSelect,
                    const DropDownListItemPtr& preSelected);
    void OnSelect(const DropDownListItemPtr& item);
    void OnBackgroundClick();

    const std::vector<std::unique_ptr<DropDownListViewItem>>& Entries() const { return _entries; }

private:
    void Report(const DropDownListItemPtr& item, bool cancelled);

    std::vector<DropDownListItemPtr> _items;
    std::vector<std::unique_ptr<DropDownListViewItem>> _entries;
    DropDownListCallback _onSelect;
    bool _reported = false;
};

class DropDownListFactory {
public:
    static constexpr const char* DefaultTemplate = "Prefabs/UI/DropDownList";

    // Opens the list made from the template of that name on the screen canvas.
    static DropDownListUIHandler* Create(const std::string& templateName,
                                         std::vector<DropDownListItemPtr> items,
                                         DropDownListCallback onSelect,
                                         const DropDownListItemPtr& preSelected);
};

}  // namespace qzr::shell
