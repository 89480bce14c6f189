#pragma once

// One open report in its tab: a tool bar (select or show the rows' objects, save, reload, choose the
// columns, copy the definition, the quick-filter line and the combine option of the column filters), the
// title with the row counts, the definition's filter and scope, and the report grid. Regenerating the
// report (reload, new columns, a custom attribute changed as a whole) keeps the view and carries the
// column order, sorting and filters over to the new grid. Edits of custom attribute cells are written back
// to every element of the edited rows.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ids/ElementIdentifier.h"
#include "output/reports/ReportGeneratorResult.h"
#include "output/ui/IGridViewController.h"
#include "output/ui/ReportGridView.h"
#include "output/ui/ReportMenuEnabler.h"
#include "shell/BaseMultiViewsController.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace qzr::attributes {
class ChangeableCustomAttribute;
}
namespace qzr::shell {
class TabButtonController;
}

namespace qzr::output {

// What a report view does outside itself; the report tab's installer joins them to the program's services.
struct ReportViewServices {
    using Uids = std::vector<model::elements::ElementIdentifier>;
    using ResultAction = std::function<void(std::shared_ptr<ReportGeneratorResult>)>;

    // An information box with an OK button.
    std::function<void(const std::string&)> ShowInformation;
    // Highlights the objects in the 3D view.
    std::function<void(const Uids&)> HighlightObjects;
    // Switches to the 3D view, selects the objects and fits the camera to them.
    std::function<void(const Uids&)> ShowInModel;
    // Selects the elements in the P&ID viewer (a report of the sheets' elements).
    std::function<void(const Uids&)> SelectPidObjects;
    // Selects the elements on their sheets and opens the sheets, zoomed to the selection.
    std::function<void(const Uids&)> ShowPidObjects;
    // Asks for a file and writes the result with its post-processing configuration.
    std::function<void(std::shared_ptr<ReportGeneratorResult>)> SaveReport;
    // Generates the report of a configuration again; the action receives the new result.
    std::function<void(std::shared_ptr<IReportAttributeConfig>, ResultAction)> Regenerate;
    // Opens the attribute editor on a configuration; the action receives the confirmed configuration.
    std::function<void(std::shared_ptr<IReportAttributeConfig>,
                       std::function<void(std::shared_ptr<IReportAttributeConfig>)>)>
        Customise;
    // The window's tab strip once it exists (null before), where the report tabs open and close.
    std::function<shell::TabButtonController*()> Tabs;
};

class ReportView final : public QWidget, public shell::ITabView, public IGridViewController {
public:
    static constexpr std::int32_t _maxInstantanousFiltering = 300;

    ReportView(ReportViewServices services, QWidget* parent = nullptr);
    ~ReportView() override;

    // ITabView
    std::string DisplayName() const override;
    void Deactivate() override;
    void Activate() override;
    shell::TabInfo GetTabInfo() const override;

    // IGridViewController
    bool ApplyFilter(bool isReady) override;
    void ChangeCellValue(IReportResultRow& row, std::int32_t i, const std::string& cellValue) override;
    void OnSelect(std::int32_t selectedIndicesCount) override;
    void OnDeselect() override;

    void Init(std::shared_ptr<ReportGeneratorResult> result);

    void OnButtonClickHighlightObjects();
    void OnButtonClickViewInModel();
    void OnButtonClickSave();
    void OnButtonClickReload();
    void OnButtonClickCustomise();
    void OnButtonClickCopyDefinition();
    void OnToggleQuickFilterLine(bool val);
    void OnToggleHiddenPhrasesColumnCombineOption();
    // The combine toggle's text for the option in force.
    void ShowCombineOption();
    void OnCustomValueChanged(attributes::ChangeableCustomAttribute& attribute, const void* sender,
                              const std::optional<std::string>& sourceValue,
                              const std::optional<std::string>& customValue);
    void OnPostprocess(std::shared_ptr<ReportGeneratorResult> result);
    void OnShowAttributesFinished(std::shared_ptr<IReportAttributeConfig> newConfig);

    const std::shared_ptr<ReportGeneratorResult>& Result() const { return _result; }
    ReportGridView* Grid() const { return _grid; }
    QLabel* Title = nullptr;
    QLabel* DefinitionFilterText = nullptr;
    QLabel* DefinitionTargetText = nullptr;
    QToolButton* QuickFilterToggle = nullptr;
    QToolButton* CombineToggle = nullptr;
    QToolButton* SelectButton = nullptr;
    QToolButton* ViewInModelButton = nullptr;
    QToolButton* SaveButton = nullptr;
    QToolButton* ReloadButton = nullptr;
    QToolButton* CustomiseButton = nullptr;
    QToolButton* CopyDefinitionButton = nullptr;
    ReportMenuEnabler MenuEnabler;

private:
    bool SelectModelObjects();
    // The report is one of the P&ID sheets' elements.
    bool IsPidReport() const;
    ReportViewServices::Uids SelectedUids() const;
    void SetStatistics();
    void SubscribeCustomAttributes();
    void UnsubscribeCustomAttributes();
    void Regenerate(std::shared_ptr<IReportAttributeConfig> config);

    ReportViewServices _services;
    QWidget* Content = nullptr;
    QVBoxLayout* _contentLayout = nullptr;
    QPointer<ReportGridView> _grid;
    std::shared_ptr<ReportGeneratorResult> _result;
    std::optional<ReportPostProcessorConfig> _postProcessorConfig;
    std::vector<std::pair<std::shared_ptr<attributes::ChangeableCustomAttribute>, std::uint64_t>>
        _subscriptions;
};

}  // namespace qzr::output
