#pragma once

// The configuration document: version, current view, named views, comments and the settings of the
// two settings areas, read from and written to the JSON form of configuration files.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/OrderedJson.h"
#include "shell/settings/ConfigAreas.h"
#include "shell/settings/ConfigRecords.h"
#include "shell/settings/SettingKeys.h"

namespace qzr::shell::settings {

using Json = core::OrderedJson;

// One settings block as read: the raw object and its filter.
class SettingContent {
public:
    explicit SettingContent(Json config);
    // The block's settings, walked lazily: empty when the filter excludes this device and user.
    std::vector<std::pair<SettingKeys, Json>> GetFilteredEntries() const;

    Json _config;
    std::shared_ptr<Filtering::IFilter> Filter;
};

// The settings of both settings areas as the settings loader merges them: by key and by area. The typed
// settings (KioskMode, TreeConfig, ...) are ConfigModel's own readers over GetData.
class IConfigModel {
public:
    virtual ~IConfigModel() = default;

    virtual SettingAreaRelation Areas() const = 0;
    virtual std::optional<Json> GetData(SettingKeys key) const = 0;
    virtual void SetData(SettingKeys key, Json value) = 0;
    virtual void TrySetData(std::string_view key, Json value) = 0;
    virtual bool HasArea(SettingAreas area) const = 0;
    virtual Json ToDictionary(SettingAreas area) const = 0;
    virtual void ClearArea(SettingAreas area) = 0;
    virtual void Clear() = 0;
    virtual std::vector<std::pair<std::string, Json>> ExtractLegacyGuiStates() const = 0;
    // Copies every setting `other` puts in `area` into this model, replacing; none does nothing.
    virtual void ExtractArea(const IConfigModel* other, SettingAreas area) = 0;
    virtual std::vector<std::pair<SettingKeys, Json>> GetEntriesFrom(SettingAreas area) const = 0;
};

// The settings of both settings areas. Values are kept exactly as read or set.
class ConfigModel final : public IConfigModel {
public:
    std::optional<bool> KioskMode() const { return Bool(SettingKeys::KioskMode); }
    void SetKioskMode(std::optional<bool> value) { SetOptional(SettingKeys::KioskMode, value); }
    std::optional<double> LodFrustumTrianglesFactor() const;
    void SetLodFrustumTrianglesFactor(std::optional<double> value) {
        SetOptional(SettingKeys::LodFrustumTrianglesFactor, value);
    }
    std::optional<bool> LodAlwaysLoadHighest() const { return Bool(SettingKeys::LodAlwaysLoadHighest); }
    void SetLodAlwaysLoadHighest(std::optional<bool> value) {
        SetOptional(SettingKeys::LodAlwaysLoadHighest, value);
    }
    std::optional<bool> GpsDebug() const { return Bool(SettingKeys::GpsDebug); }
    std::optional<std::string> LocalizationLanguage() const {
        return Text(SettingKeys::LocalizationLanguage);
    }
    std::optional<std::string> CommonViewsCubeText() const { return Text(SettingKeys::CommonViewsCubeText); }
    std::optional<std::string> TavConnection() const { return Text(SettingKeys::TavConnection); }
    std::optional<std::string> TavAuthority() const { return Text(SettingKeys::TavAuthority); }
    // "Low", "Medium" or "High" in the spelling of the quality levels; none for any other value.
    std::optional<std::string> RenderQualityLevel() const;
    // The lists of texts; none when absent or no list of texts.
    std::optional<std::vector<std::string>> TextList(SettingKeys key) const;
    std::optional<std::vector<std::string>> HiddenMenuItems() const {
        return TextList(SettingKeys::HiddenMenuItems);
    }
    std::optional<std::vector<std::string>> TreeConfig() const { return TextList(SettingKeys::TreeConfig); }
    // A stored JSON object (GPS calibration, render streaming, isolation-plan service), or none.
    std::optional<Json> Object(SettingKeys key) const;

    bool Has(SettingKeys key) const { return Find(key) != nullptr; }
    // The stored value, or none.
    std::optional<Json> GetData(SettingKeys key) const override;
    void SetData(SettingKeys key, Json value) override;
    // `key` read as a setting key name ignoring case; names of no key are ignored.
    void TrySetData(std::string_view key, Json value) override;
    void Remove(SettingKeys key);

    SettingAreaRelation Areas() const override { return _area.Clone(); }
    std::vector<std::pair<SettingKeys, Json>> GetEntriesFrom(SettingAreas area) const override;
    bool HasArea(SettingAreas area) const override { return !GetEntriesFrom(area).empty(); }
    void ExtractArea(const IConfigModel* other, SettingAreas area) override;
    void ClearArea(SettingAreas area) override;
    void Clear() override { _data.clear(); }
    // The settings block of one area.
    Json ToDictionary(SettingAreas area) const override;
    // The stored settings that are also GUI states, by name (CenterOfGravity never is).
    std::vector<std::pair<std::string, Json>> ExtractLegacyGuiStates() const override;
    const std::vector<std::pair<SettingKeys, Json>>& Entries() const { return _data; }

    static std::shared_ptr<ConfigModel> FromDict(const Json& data);

    std::vector<CommentModel> Comments;

private:
    const Json* Find(SettingKeys key) const;
    std::optional<bool> Bool(SettingKeys key) const;
    std::optional<std::string> Text(SettingKeys key) const;
    template <typename T>
    void SetOptional(SettingKeys key, const std::optional<T>& value) {
        if (value) {
            SetData(key, Json(*value));
        } else {
            Remove(key);
        }
    }
    void Integrate(const SettingContent& block, SettingAreas area);

    std::vector<std::pair<SettingKeys, Json>> _data;
    SettingAreaRelation _area;
};

class GlobalConfigModel {
public:
    static constexpr std::int64_t CurrentConfigVersion = 4;

    // The document of the text. Text that is no JSON, or whose top level is no object, and every error
    // of the document give none; the cause is logged, and passed on through `error` when given.
    static std::shared_ptr<GlobalConfigModel> FromJson(const std::string& json, std::string* error = nullptr);
    static std::shared_ptr<GlobalConfigModel> FromDict(const Json& data, std::string* error = nullptr);
    // Raises on every error instead.
    static std::shared_ptr<GlobalConfigModel> Read(const Json& data);

    // The document of the selected areas (all five when none), laid out with tabs.
    std::string ToJson(const std::optional<ConfigAreaSettings>& areas = std::nullopt) const;
    Json ToDict(const ConfigAreaSettings& areas) const;

    const std::vector<ViewPtr>& Views() const { return _views; }
    void AddView(ViewPtr view) { _views.push_back(std::move(view)); }
    void RemoveView(const ViewPtr& view) { std::erase(_views, view); }
    void ClearViews() { _views.clear(); }

    ViewPtr DefaultView;
    ConfigAreaSettings ExtractedAreas;
    std::vector<CommentModel> Comments;
    std::shared_ptr<ConfigModel> Settings = std::make_shared<ConfigModel>();
    std::int64_t ConfigVersion = 0;
    std::optional<std::string> StartupDrawing;

private:
    std::vector<ViewPtr> _views;
};

// The text layout of written documents: one tab per depth, a blank after each colon; texts unchanged.
std::string FormatJson(const std::string& json);

}  // namespace qzr::shell::settings
