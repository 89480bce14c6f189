/*
 * Shows one report result in a grid below a tool bar and three text lines, and turns button clicks
 * and cell edits into calls on the injected services or on the report's custom attributes. A
 * result enters through Init, which builds a new grid each time, so the same view serves the first
 * showing and every regeneration. Reload and the column choice save the grid's layout in the
 * post-processor configuration, reset the grid, drop the attribute subscriptions and ask for a new
 * result, which comes back through OnPostprocess to Init. The grid calls back into the view for
 * filtering, edits and selection. Result and grid are missing until Init has run, so the handlers
 * check for them.
 */
#include "output/ui/ReportView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <unordered_set>

#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "core/logging/IDebugLogger.h"
#include "output/reports/ReportDefinition.h"
#include "output/reports/ReportTarget.h"
#include "output/ui/ReportGridView.h"
#include "platform/Clipboard.h"
#include "shell/Texts.h"
#include "shell/ui/TermBinding.h"

namespace qzr::output {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A button of the report's tool bar; its text and tip follow the language. The bar puts the buttons that
// do not fit into its extension menu, so no label is cut.
QToolButton* AddButton(QToolBar* bar, QWidget* parent, const char* name, const char* text,
                       const char* tooltip, bool checkable = false) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    shell::BindTerms(button, [button, text = std::string(text), tooltip = std::string(tooltip)] {
        button->setText(Q(shell::Localize(text)));
        button->setToolTip(Q(shell::Localize(tooltip)));
    });
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

// The report's elements as the report attributes dialog names them.
std::string ScopeText(ReportTarget::Type scope) {
    switch (scope) {
        case ReportTarget::Type::Selected:
            return shell::Localize("Resources/Prefabs/UI/ReportAttributes/TXT_Selected");
        case ReportTarget::Type::Visible:
            return shell::Localize("Resources/Prefabs/UI/ReportAttributes/TXT_Visible");
        case ReportTarget::Type::All:
            return shell::Localize("Resources/Prefabs/UI/ReportAttributes/TXT_All");
        case ReportTarget::Type::CurrentDrawing:
            return shell::Localize(
                "Resources/Prefabs/UI/SorviPidReportAttributes/TXT_AllElementsInCurrentPid");
        case ReportTarget::Type::AllOpen:
            return shell::Localize(
                "Resources/Prefabs/UI/SorviPidReportAttributes/TXT_AllElementsFromAllOpenPids");
        // With no default case, a compiler that warns about unhandled enumerators can point out a
        // new scope here. Unknown, and a value outside the enumeration, take the general
        // description below.
        case ReportTarget::Type::Unknown:
            break;
    }
    return ReportTarget::GetReportTargetDescription(scope);
}

}  // namespace

// Builds the fixed parts only. The Content widget stays empty until Init puts a grid into it, and
// the buttons are connected before that, so a click may arrive while there is no grid.
ReportView::ReportView(ReportViewServices services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName("ReportView");
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName("ReportToolBar");
    bar->setMovable(false);
    bar->setFloatable(false);
    SelectButton = AddButton(bar, this, "SelectButton", "Prefabs/ReportView/TXT_Select",
                             "Prefabs/ReportView/TT_SelectUnderlyingObjects");
    ViewInModelButton = AddButton(bar, this, "ViewInModelButton", "Prefabs/ReportView/TXT_ShowInModel",
                                  "Prefabs/ReportView/TT_ViewInModel");
    SaveButton = AddButton(bar, this, "SaveButton", "Prefabs/ReportView/TXT_Save",
                           "Prefabs/ReportView/TT_SaveReportToExcelFile");
    ReloadButton = AddButton(bar, this, "ReloadButton", "Prefabs/ReportView/TXT_Reload",
                             "Prefabs/ReportView/TT_ReloadReport");
    CustomiseButton = AddButton(bar, this, "CustomiseButton", "Prefabs/ReportView/TXT_Columns",
                                "Prefabs/ReportView/TT_CustomiseReportAttributes");
    CopyDefinitionButton =
        AddButton(bar, this, "CopyDefinitionButton", "Prefabs/ReportView/TXT_CopyDefinition",
                  "Prefabs/ReportView/TT_CopyCurrentDefinition");
    QuickFilterToggle = AddButton(bar, this, "QuickFilterToggle", "Prefabs/ReportView/TXT_QuickFilter",
                                  "Prefabs/ReportView/TT_ShowHideQuickFilter", true);
    CombineToggle = AddButton(bar, this, "CombineToggle", "Prefabs/ReportView/TXT_AnyColumn",
                              "Prefabs/ReportView/TT_ToggleHiddenFilterCombineOption");
    layout->addWidget(bar);
    Title = new QLabel(this);
    Title->setObjectName("Title");
    // Left to itself, a label guesses whether its text is rich text; plain text makes a report
    // name containing markup appear exactly as written.
    Title->setTextFormat(Qt::PlainText);
    QFont titleFont = Title->font();
    titleFont.setBold(true);
    Title->setFont(titleFont);
    layout->addWidget(Title);
    DefinitionFilterText = new QLabel(this);
    DefinitionFilterText->setObjectName("DefinitionFilterText");
    DefinitionFilterText->setTextFormat(Qt::PlainText);
    layout->addWidget(DefinitionFilterText);
    DefinitionTargetText = new QLabel(this);
    DefinitionTargetText->setObjectName("DefinitionTargetText");
    DefinitionTargetText->setTextFormat(Qt::PlainText);
    layout->addWidget(DefinitionTargetText);
    Content = new QWidget(this);
    Content->setObjectName("Content");
    _contentLayout = new QVBoxLayout(Content);
    _contentLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the spare height to the grid's area; the bar and the labels have
    // stretch 0 and keep their own height.
    layout->addWidget(Content, 1);

    MenuEnabler.QuickFilterEnabler = QuickFilterToggle;
    MenuEnabler.SaveButtonEnabler = SaveButton;
    MenuEnabler.CustomiseButtonEnabler = CustomiseButton;
    MenuEnabler.ViewInModelButtonEnabler = ViewInModelButton;
    MenuEnabler.SelectButtonEnabler = SelectButton;
    MenuEnabler.ReloadButtonEnabler = ReloadButton;

    QObject::connect(SelectButton, &QToolButton::clicked, this, [this] { OnButtonClickHighlightObjects(); });
    QObject::connect(ViewInModelButton, &QToolButton::clicked, this, [this] { OnButtonClickViewInModel(); });
    QObject::connect(SaveButton, &QToolButton::clicked, this, [this] { OnButtonClickSave(); });
    QObject::connect(ReloadButton, &QToolButton::clicked, this, [this] { OnButtonClickReload(); });
    QObject::connect(CustomiseButton, &QToolButton::clicked, this, [this] { OnButtonClickCustomise(); });
    QObject::connect(CopyDefinitionButton, &QToolButton::clicked, this,
                     [this] { OnButtonClickCopyDefinition(); });
    // The toggled signal also fires when code changes the check state, not just on a user's click,
    // which is why Init blocks signals when it resets this button.
    QObject::connect(QuickFilterToggle, &QToolButton::toggled, this,
                     [this](bool on) { OnToggleQuickFilterLine(on); });
    QObject::connect(CombineToggle, &QToolButton::clicked, this,
                     [this] { OnToggleHiddenPhrasesColumnCombineOption(); });
    QuickFilterToggle->setChecked(false);
    // The title, the scope and the combine option in the language chosen, also after a change.
    shell::BindTerms(this, [this] {
        ShowCombineOption();
        // Before Init there is no result, and only the combine option's text needs refreshing.
        if (_result) {
            SetStatistics();
        }
    });
}

// The subscriptions call back through a raw pointer to this view, and an attribute can outlive it
// through shared ownership, so they have to be withdrawn before the view goes.
ReportView::~ReportView() {
    UnsubscribeCustomAttributes();
}

std::string ReportView::DisplayName() const {
    return _result ? _result->Name() : shell::Localize("Prefabs/ReportView/TXT_NewReport");
}

void ReportView::Deactivate() {
    hide();
}

// Showing alone does not change the stacking order; raising puts the view above sibling widgets
// that cover the same area.
void ReportView::Activate() {
    show();
    raise();
}

// The tab's identity is computed from the current report name on each call and not stored, so a
// result with another name gives the view another identity.
shell::TabInfo ReportView::GetTabInfo() const {
    return shell::TabInfo(shell::TabViewType::Report, DisplayName());
}

// Replaces whatever the view showed. The old grid is deleted at once, not when the event loop next
// runs, so pointers to it or its parts must not be used after this call. A null result is allowed:
// it leaves an empty grid, a title with 0 rows and buttons set for no configuration.
void ReportView::Init(std::shared_ptr<ReportGeneratorResult> result) {
    delete _grid.data();
    _grid = new ReportGridView(Content);
    _grid->setObjectName("ReportGrid");
    _contentLayout->addWidget(_grid);
    _result = std::move(result);
    {
        // Unchecking would otherwise emit toggled and reach the new grid before it has been given
        // its result.
        const QSignalBlocker block(QuickFilterToggle);
        QuickFilterToggle->setChecked(false);
    }
    IReportAttributeConfig* config = _result ? _result->Config().get() : nullptr;
    // The new grid has no selected rows yet, hence the count of 0.
    MenuEnabler.EnableButtons(config, 0);
    if (!_result) {
        SetStatistics();
        return;
    }
    _grid->Init(*_result, this, true);
    SubscribeCustomAttributes();
    // A layout saved by a reload or a column choice takes precedence over the sorting in the
    // report's definition, which therefore applies on the first showing. The saved layout is not
    // cleared after use, so a later Init applies it as well. It goes to the result and to the
    // grid, and only after the grid has been initialised with that result.
    if (_postProcessorConfig) {
        _result->SetPostProcessorConfig(*_postProcessorConfig);
        _grid->ApplyPostProcessorConfig(*_result);
    } else if (config != nullptr && config->Definition()) {
        _grid->ApplyInitialSorting(*config->Definition());
    }
    SetStatistics();
    _grid->show();
}

// Rebuilds the title from the result's counts. A report named Pipes with 20 rows, 5 of them
// passing the quick filter, reads "Pipes (5/20 rows)" in English; without a quick filter it reads
// "Pipes (20 rows)".
void ReportView::SetStatistics() {
    std::string title = DisplayName() + " (";
    if (_result && _result->HasQuickFilter()) {
        title += std::to_string(_result->QuickFilteredCount()) + "/";
    }
    title += std::to_string(_result ? _result->RowCount() : 0) + " " +
             shell::Localize("Prefabs/ReportView/TXT_Rows") + ")";
    Title->setText(Q(title));
    const IReportAttributeConfig* config = _result ? _result->Config().get() : nullptr;
    const ReportDefinition* definition = config != nullptr ? config->Definition().get() : nullptr;
    if (definition != nullptr && definition->Filter.IsFilled()) {
        DefinitionFilterText->setText(
            Q(shell::Localize("Prefabs/ReportView/TXT_Filter") + ":" + definition->Filter.ToString()));
    }
    DefinitionTargetText->setText(Q(shell::Localize("Prefabs/ReportView/TXT_TargetElements") + ": " +
                                    (config != nullptr ? ScopeText(config->Scope()) : std::string())));
}

bool ReportView::ApplyFilter(bool isReady) {
    if (!_result || !_grid) {
        return false;
    }
    // Large reports do not filter on a call that is not marked ready. With 299 rows the filter
    // runs at once; with 300 the call returns false and changes nothing until it is repeated with
    // true.
    if (!isReady && _result->RowCount() >= _maxInstantanousFiltering) {
        return false;
    }
    _grid->ApplyFilter(*_result);
    SetStatistics();
    return true;
}

// Writes an edited cell back to the elements behind the row. The column index is translated to an
// attribute key through the active keys, so both must be in the same order. An index out of range,
// a key without a custom attribute definition or an attribute of another kind ends the call with
// the cell unchanged.
void ReportView::ChangeCellValue(IReportResultRow& row, std::int32_t i, const std::string& cellValue) {
    if (!_result || !_result->Config()) {
        return;
    }
    const auto& keys = _result->Config()->ActiveKeys();
    if (i < 0 || static_cast<std::size_t>(i) >= keys.size()) {
        return;
    }
    const std::string& key = keys[static_cast<std::size_t>(i)];
    const auto found = _result->CustomAttributeDefinitions().find(key);
    if (found == _result->CustomAttributeDefinitions().end()) {
        return;
    }
    auto* attribute = dynamic_cast<attributes::ChangeableCustomAttribute*>(found->second.get());
    if (attribute == nullptr) {
        return;
    }
    if (auto* editable = dynamic_cast<EditableReportResultRow*>(&row)) {
        const std::vector<std::string> sourceKeys = attribute->SourceKeys();
        // Copies: writing a value notifies this view, which rewrites the rows' cells.
        const attributes::CustomAttributeToValue groups = editable->SourceValueGroups;
        for (const auto& [sourceKey, values] : groups) {
            // A row carries source values for several attributes; only the groups this attribute
            // takes its value from may receive the edit.
            if (std::find(sourceKeys.begin(), sourceKeys.end(), sourceKey) == sourceKeys.end()) {
                continue;
            }
            core::Logger().LogDebug("Custom attribute updates for [" + sourceKey + "] => " +
                                    std::to_string(values.size()));
            // One call is made per distinct source value, with all of its elements. If the row
            // groups three elements under A and one under B, typing X makes two calls, one for the
            // three and one for the single element.
            for (const auto& [sourceValue, elements] : values) {
                attribute->SetCustomValue(this, sourceValue, cellValue, elements, true);
            }
        }
    }
    // Setting the cell directly also covers a row of another type and a row in which no source
    // group matched, where the loop above writes nothing.
    row.Set(i, cellValue);
}

void ReportView::OnSelect(std::int32_t selectedIndicesCount) {
    MenuEnabler.EnableButtons(_result ? _result->Config().get() : nullptr, selectedIndicesCount);
}

void ReportView::OnDeselect() {}

// Collects the elements of the selected rows without duplicates, in the order they are first met.
// Rows holding 1, 2 and 2, 3 give 1, 2, 3. The set only answers whether an element was seen; the
// vector keeps the order.
ReportViewServices::Uids ReportView::SelectedUids() const {
    ReportViewServices::Uids uids;
    if (!_grid) {
        return uids;
    }
    std::unordered_set<model::elements::ElementIdentifier> seen;
    for (const IReportResultRow* row : _grid->SelectedRows()) {
        for (const auto& uid : row->Uids()) {
            if (seen.insert(uid).second) {
                uids.push_back(uid);
            }
        }
    }
    return uids;
}

// Without a result or a configuration the answer is false, and the callers then take the 3D model
// path.
bool ReportView::IsPidReport() const {
    return _result && _result->Config() &&
           _result->Config()->AttributeSource() == model::AttributeSource::SorviPid;
}

// Rows of a P&ID report are selected in the viewer without opening sheets. For other reports the
// objects are first shown in the model, and the highlight follows only if rows were selected.
void ReportView::OnButtonClickHighlightObjects() {
    if (IsPidReport()) {
        if (_grid && !_grid->SelectedRows().empty() && _services.SelectPidObjects) {
            _services.SelectPidObjects(SelectedUids());
        }
        return;
    }
    if (SelectModelObjects() && _services.HighlightObjects) {
        _services.HighlightObjects(SelectedUids());
    }
}

void ReportView::OnButtonClickViewInModel() {
    SelectModelObjects();
}

// The result tells whether any rows were selected, not whether anything was shown: it is true even
// if the service is not set. OnButtonClickHighlightObjects relies on this to decide whether to
// highlight.
bool ReportView::SelectModelObjects() {
    if (!_grid || _grid->SelectedRows().empty()) {
        return false;
    }
    const auto& show = IsPidReport() ? _services.ShowPidObjects : _services.ShowInModel;
    if (show) {
        show(SelectedUids());
    }
    return true;
}

void ReportView::OnButtonClickSave() {
    if (!_result || !_grid) {
        return;
    }
    // The grid's present layout is stored on the result first, because the save service receives
    // the result alone and has no access to the grid.
    _result->SetPostProcessorConfig(_grid->CreatePostProcessorConfig());
    if (_services.SaveReport) {
        _services.SaveReport(_result);
    }
}

void ReportView::Regenerate(std::shared_ptr<IReportAttributeConfig> config) {
    if (!_services.Regenerate) {
        return;
    }
    // The new result may arrive after the tab has been closed. The guarded pointer is then null
    // and the result is dropped.
    QPointer<ReportView> self(this);
    _services.Regenerate(std::move(config), [self](std::shared_ptr<ReportGeneratorResult> result) {
        if (self != nullptr) {
            self->OnPostprocess(std::move(result));
        }
    });
}

void ReportView::OnPostprocess(std::shared_ptr<ReportGeneratorResult> result) {
    Init(std::move(result));
}

// Generates the same configuration again, with its active keys first set to the columns in their
// present grid order. A report without active keys is left as it is.
void ReportView::OnButtonClickReload() {
    if (!_result || !_result->Config() || !_grid || _result->Config()->ActiveKeys().empty()) {
        return;
    }
    std::shared_ptr<IReportAttributeConfig> config = _result->Config();
    config->SetActiveKeys(_grid->GetColumnsInCurrentSortOrder());
    _postProcessorConfig = _grid->CreatePostProcessorConfig();
    _postProcessorConfig->ResolveColumnOrder();
    // Columns, sorting and filters have to be read from the grid before this reset; afterwards the
    // saved configuration is what carries them to the next grid.
    _grid->ResetAll();
    // The old result's attributes should no longer call this view while it waits; Init subscribes
    // to those of the new result.
    UnsubscribeCustomAttributes();
    Regenerate(std::move(config));
}

void ReportView::OnButtonClickCustomise() {
    if (!_result || !_result->Config() || !_grid || !_services.Customise) {
        return;
    }
    // The configuration is brought in line with the grid first, so the editor starts from the
    // columns as they are now arranged.
    _result->Config()->SetActiveKeys(_grid->GetColumnsInCurrentSortOrder());
    QPointer<ReportView> self(this);
    _services.Customise(_result->Config(), [self](std::shared_ptr<IReportAttributeConfig> newConfig) {
        // The editor can report back after the view is gone, or with no configuration; both cases
        // are ignored.
        if (self != nullptr && newConfig) {
            self->OnShowAttributesFinished(std::move(newConfig));
        }
    });
}

// Takes over a confirmed column choice. The layout is built from both the previous and the new
// keys, as the old grid knows nothing of columns that have just been added, and it must be read
// before the grid is reset.
void ReportView::OnShowAttributesFinished(std::shared_ptr<IReportAttributeConfig> newConfig) {
    if (!_grid) {
        return;
    }
    const std::vector<std::string> previous = _grid->GetColumnsInCurrentSortOrder();
    UnsubscribeCustomAttributes();
    _postProcessorConfig = _grid->CreatePostProcessorConfig(previous, newConfig->ActiveKeys());
    _postProcessorConfig->ResolveColumnOrder();
    _grid->ResetAll();
    // The definition holds its own attribute list, so it is brought into step with the chosen
    // columns before the report is generated.
    if (newConfig->Definition()) {
        newConfig->Definition()->Attributes = newConfig->ActiveKeys();
    }
    Regenerate(std::move(newConfig));
}

void ReportView::OnButtonClickCopyDefinition() {
    if (!_result || !_result->Config() || !_result->Config()->Definition() || !_grid) {
        return;
    }
    const IReportAttributeConfig& config = *_result->Config();
    // Working on a clone leaves the open report's definition untouched, while scope, columns and
    // sorting are replaced by what the view shows now.
    ReportDefinition copy = config.Definition()->Clone();
    copy.InitialScope = config.Scope();
    copy.Attributes = _grid->GetColumnsInCurrentSortOrder();
    const ReportGridHeaderColumn* sorted = _grid->Header->GetSortingColumn();
    copy.SortColumn = sorted != nullptr ? sorted->Key() : std::string();
    // With no sorted column the definition gets an empty sort key and ascending order. The
    // dereference relies on a sorting column always having a direction.
    copy.SortAscending = sorted != nullptr ? *sorted->SortAscending() : true;
    platform::Clipboard::ToClipboard(copy.ToCsv(false));
    if (_services.ShowInformation) {
        _services.ShowInformation(
            shell::Localize("UIScripts/ReportPanel/ReportView/TXT_ReportDefinitionWasCopied"));
    }
}

void ReportView::OnToggleQuickFilterLine(bool val) {
    if (_grid) {
        _grid->ToggleQuickFilterLine(val);
    }
}

void ReportView::OnToggleHiddenPhrasesColumnCombineOption() {
    if (_grid) {
        _grid->ToggleHiddenPhrasesColumnCombineOption();
        ShowCombineOption();
    }
}

// Names the option in force: all columns for AND, any column otherwise. A missing grid also gives
// the any-column text.
void ReportView::ShowCombineOption() {
    const bool all = _grid && _grid->Header->HiddenPhrasesColumnCombineOption == CombineOption::AND;
    CombineToggle->setText(
        Q(shell::Localize(all ? "Prefabs/ReportView/TXT_AllColumns" : "Prefabs/ReportView/TXT_AnyColumn")));
}

void ReportView::SubscribeCustomAttributes() {
    // Dropping the old subscriptions first makes a repeated call harmless; otherwise one change
    // would be delivered twice.
    UnsubscribeCustomAttributes();
    if (!_result) {
        return;
    }
    for (const auto& [key, attribute] : _result->CustomAttributeDefinitions()) {
        auto changeable = std::dynamic_pointer_cast<attributes::ChangeableCustomAttribute>(attribute);
        // Attributes that cannot be changed, or are read-only, are not watched.
        if (!changeable || changeable->IsReadOnly()) {
            continue;
        }
        const auto token = changeable->OnCustomValueChanged.Subscribe(
            [this](attributes::ChangeableCustomAttribute& changed, const void* sender,
                   const std::optional<std::string>& sourceValue,
                   const std::optional<std::string>& customValue) {
                OnCustomValueChanged(changed, sender, sourceValue, customValue);
            });
        // The attribute is stored with its token so that it stays alive until it is unsubscribed.
        // The move has to come after Subscribe, which still uses the pointer.
        _subscriptions.emplace_back(std::move(changeable), token);
    }
}

void ReportView::UnsubscribeCustomAttributes() {
    for (auto& [attribute, token] : _subscriptions) {
        attribute->OnCustomValueChanged.Unsubscribe(token);
    }
    // Tokens are used once; with the list cleared, a second call does nothing.
    _subscriptions.clear();
}

// Reacts to a changed custom value, including one written by this view, since the sender is not
// examined. Without a source value the change concerns the attribute as a whole and the report is
// regenerated; with one, only the matching cells are rewritten.
void ReportView::OnCustomValueChanged(attributes::ChangeableCustomAttribute& attribute,
                                      const void* /*sender*/, const std::optional<std::string>& sourceValue,
                                      const std::optional<std::string>& customValue) {
    if (!sourceValue || sourceValue->empty()) {
        OnButtonClickReload();
        return;
    }
    if (!_result || !_grid ||
        _result->CustomAttributeDefinitions().find(attribute.Key()) ==
            _result->CustomAttributeDefinitions().end()) {
        return;
    }
    // Rewritten cells may no longer fit the sorted order, so sorting is switched off before any
    // value changes.
    _grid->SwitchSortingOff();
    const std::vector<ColumnDescriptor> columns = _result->Columns();
    const auto column = std::find_if(columns.begin(), columns.end(),
                                     [&](const ColumnDescriptor& c) { return c.Key == attribute.Key(); });
    if (column == columns.end() || !_result->Rows()) {
        return;
    }
    // The position in the column list is the cell index: with columns Name, Tag and Note, a change
    // to Note writes cell 2.
    const auto index = static_cast<std::int32_t>(column - columns.begin());
    bool changed = false;
    for (const auto& row : *_result->Rows()) {
        auto* editable = dynamic_cast<EditableReportResultRow*>(row.get());
        if (editable == nullptr) {
            continue;
        }
        for (const auto& [sourceKey, values] : editable->SourceValueGroups) {
            if (values.contains(*sourceValue)) {
                // A missing custom value empties the cell.
                editable->Set(index, customValue.value_or(std::string()));
                changed = true;
            }
        }
    }
    // The visible rows are redrawn once, after the whole pass, and not at all if no row held the
    // source value.
    if (changed) {
        _grid->RefreshVisibleRows();
    }
}

}  // namespace qzr::output
