#include "platform/auth/ProjectAuthenticationRepository.h"

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "platform/settings/RecentProjectsRepository.h"
#include "platform/settings/StoredSettings.h"
#include "shared/crypto/Base64.h"

namespace qzr::platform {

namespace {

using Json = core::OrderedJson;

constexpr std::string_view Prefix = "AES:";

std::optional<std::string> OptionalText(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

Json OptionalJson(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

}  // namespace

ProjectAuthenticationRepository::ProjectAuthenticationRepository(StoredSettings& settings)
    : _settings(settings), _cipher(settings.Folder() / CredentialCipher::KeyFileName, std::string(Key)) {}

ProjectAuthenticationRepository::ProjectAuthenticationRepository()
    : ProjectAuthenticationRepository(StoredSettings::Current()) {}

std::vector<std::uint8_t> ProjectAuthenticationRepository::Encrypt(std::string_view text) const {
    return _cipher.Encrypt(text);
}

std::string ProjectAuthenticationRepository::Decrypt(const std::vector<std::uint8_t>& bytes) const {
    return _cipher.Decrypt(bytes);
}

ProjectAuthenticationRepository::ProjectMap
ProjectAuthenticationRepository::GetProjectsWithAuthenticationData() const {
    ProjectMap map;
    auto stored = _settings.GetString(Key);
    if (!stored) {
        return map;
    }
    try {
        auto bytes = shared::Base64::Decode(*stored);
        if (!bytes) {
            throw base::FormatError("The stored credentials are no Base64 text");
        }
        std::string text = core::Utf8::DecodeText(Decrypt(*bytes));
        if (text.compare(0, Prefix.size(), Prefix) != 0) {
            return map;
        }
        Json json = Json::parse(std::string_view(text).substr(Prefix.size()));
        auto list = json.find("ProjecsWithAuthentication");
        if (list == json.end() || list->is_null()) {
            return map;
        }
        for (const auto& entry : list->get_ref<const Json::array_t&>()) {
            std::string project = entry.at("Project").get<std::string>();
            AuthenticationValues values;
            if (auto it = entry.find("AuthenticationValues"); it != entry.end() && !it->is_null()) {
                values.UserName = OptionalText(*it, "UserName");
                values.Password = OptionalText(*it, "Password");
                if (auto config = it->find("AuthConfig"); config != it->end() && !config->is_null()) {
                    values.AuthConfig = AuthenticationConfigurationModel::FromJson(*config);
                }
            }
            if (!map.try_emplace(project, std::move(values)).second) {
                throw base::ArgumentError("An item with the same key has already been added. Key: " +
                                          project);
            }
        }
    } catch (const std::exception& e) {
        core::Logger().LogError("Error while deserializing projects authentication data");
        core::Logger().LogError(e.what());
        KeepUnreadableValue(_settings, Key, *stored);
    }
    return map;
}

void ProjectAuthenticationRepository::SetProjectAuthenticationData(const ProjectMap& map) {
    try {
        Json list = Json::array();
        for (const auto& [project, values] : map) {
            Json v = Json::object();
            v["UserName"] = OptionalJson(values.UserName);
            v["Password"] = OptionalJson(values.Password);
            v["AuthConfig"] = values.AuthConfig ? values.AuthConfig->ToJson() : Json(nullptr);
            list.push_back(Json{{"Project", project}, {"AuthenticationValues", std::move(v)}});
        }
        Json json = Json::object();
        json["ProjecsWithAuthentication"] = std::move(list);
        std::string text = std::string(Prefix) + json.dump();
        std::string encoded = shared::Base64::Encode(Encrypt(text));
        auto previous = _settings.GetString(Key);
        _settings.SetString(Key, encoded);
        try {
            _settings.Save();
        } catch (...) {
            if (previous) {
                _settings.SetString(Key, *previous);
            } else {
                _settings.DeleteKey(Key);
            }
            throw;
        }
    } catch (const std::exception& e) {
        core::Logger().LogError("Error wile serializing projects authentication data");
        core::Logger().LogError(e.what());
    }
}

}  // namespace qzr::platform
