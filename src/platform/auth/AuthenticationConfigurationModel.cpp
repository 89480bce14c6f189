#include "platform/auth/AuthenticationConfigurationModel.h"

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "platform/http/UriRedaction.h"

namespace qzr::platform {

namespace {

using Json = core::OrderedJson;

const Json* Member(const Json& object, std::string_view name) {
    if (!object.is_object()) {
        return nullptr;
    }
    IgnoreCaseLess less;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!less(it.key(), name) && !less(name, it.key())) {
            return &it.value();
        }
    }
    return nullptr;
}

std::optional<std::string> Text(const Json& object, std::string_view name) {
    const Json* value = Member(object, name);
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throw base::FormatError("\"" + std::string(name) + "\" must be a text");
    }
    return value->get<std::string>();
}

bool Flag(const Json& object, std::string_view name) {
    const Json* value = Member(object, name);
    if (value == nullptr || value->is_null()) {
        return false;
    }
    if (!value->is_boolean()) {
        throw base::FormatError("\"" + std::string(name) + "\" must be true or false");
    }
    return value->get<bool>();
}

HeaderTable Table(const Json& object, std::string_view name) {
    HeaderTable table;
    const Json* value = Member(object, name);
    if (value == nullptr || value->is_null()) {
        return table;
    }
    if (!value->is_object()) {
        throw base::FormatError("\"" + std::string(name) + "\" must be an object of texts");
    }
    for (auto it = value->begin(); it != value->end(); ++it) {
        if (!it.value().is_string()) {
            throw base::FormatError("\"" + std::string(name) + "\" must be an object of texts");
        }
        SetHeader(table, it.key(), it.value().get<std::string>());
    }
    return table;
}

Json OptionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// Header values and extra parameters carry keys and tokens: the log form names them only.
Json TableJson(const HeaderTable& table, bool withValues) {
    Json out = Json::object();
    for (const auto& [key, value] : table) {
        out[key] = withValues ? value : std::string("***");
    }
    return out;
}

constexpr std::string_view ClientOptionNames[] = {"ResponseMode", "LoadProfile", "Flow", "Policy",
                                                  "ProviderInformation"};

}  // namespace

AuthenticationConfigurationModel AuthenticationConfigurationModel::Parse(std::string_view json) {
    Json parsed;
    try {
        parsed = Json::parse(json);
    } catch (const Json::exception& e) {
        throw base::FormatError(e.what());
    }
    return FromJson(parsed);
}

AuthenticationConfigurationModel AuthenticationConfigurationModel::FromJson(const Json& json) {
    if (!json.is_object()) {
        throw base::FormatError("An authentication configuration must be a JSON object");
    }
    AuthenticationConfigurationModel model;
    model.AuthenticationDomain = Text(json, "AuthenticationDomain");
    if (const Json* basic = Member(json, "Basic"); basic != nullptr && !basic->is_null()) {
        if (!basic->is_object()) {
            throw base::FormatError("\"Basic\" must be an object");
        }
        model.Basic = BasicConfigurationModel{Flag(*basic, "Remember")};
    }
    if (const Json* oidc = Member(json, "Oidc"); oidc != nullptr && !oidc->is_null()) {
        if (!oidc->is_object()) {
            throw base::FormatError("\"Oidc\" must be an object");
        }
        OpenIdConnectModel o;
        o.Authority = Text(*oidc, "Authority");
        o.ClientId = Text(*oidc, "ClientId");
        o.ClientSecret = Text(*oidc, "ClientSecret");
        o.Scope = Text(*oidc, "Scope");
        o.RedirectUri = Text(*oidc, "RedirectUri");
        o.PostLogoutRedirectUri = Text(*oidc, "PostLogoutRedirectUri");
        o.FrontChannelExtraParameters = Table(*oidc, "FrontChannelExtraParameters");
        o.BackChannelExtraParameters = Table(*oidc, "BackChannelExtraParameters");
        o.AuthorizationHeaders = Table(*oidc, "AuthorizationHeaders");
        o.EnableLog = Flag(*oidc, "EnableLog");
        for (std::string_view name : ClientOptionNames) {
            if (const Json* value = Member(*oidc, name); value != nullptr && !value->is_null()) {
                o.ClientOptions.emplace_back(std::string(name), value->dump());
            }
        }
        model.Oidc = std::move(o);
    }
    return model;
}

Json AuthenticationConfigurationModel::ToJson(bool withSecrets) const {
    Json out = Json::object();
    out["AuthenticationDomain"] = OptionalText(AuthenticationDomain);
    if (Basic) {
        out["Basic"] = Json{{"Remember", Basic->Remember}};
    } else {
        out["Basic"] = nullptr;
    }
    if (Oidc) {
        Json o = Json::object();
        // Without the secrets, the addresses are shown without their user info and secret values.
        const auto address = [withSecrets](const std::optional<std::string>& text) {
            return withSecrets || !text ? OptionalText(text) : OptionalText(RedactUri(*text));
        };
        o["Authority"] = address(Oidc->Authority);
        o["ClientId"] = OptionalText(Oidc->ClientId);
        if (withSecrets) {
            o["ClientSecret"] = OptionalText(Oidc->ClientSecret);
        }
        o["Scope"] = OptionalText(Oidc->Scope);
        o["RedirectUri"] = address(Oidc->RedirectUri);
        o["PostLogoutRedirectUri"] = address(Oidc->PostLogoutRedirectUri);
        o["FrontChannelExtraParameters"] = TableJson(Oidc->FrontChannelExtraParameters, withSecrets);
        o["BackChannelExtraParameters"] = TableJson(Oidc->BackChannelExtraParameters, withSecrets);
        o["AuthorizationHeaders"] = TableJson(Oidc->AuthorizationHeaders, withSecrets);
        o["EnableLog"] = Oidc->EnableLog;
        for (const auto& [name, text] : Oidc->ClientOptions) {
            o[name] = Json::parse(text);
        }
        out["Oidc"] = std::move(o);
    } else {
        out["Oidc"] = nullptr;
    }
    return out;
}

std::string AuthenticationConfigurationModel::ToJsonText(bool withSecrets) const {
    return ToJson(withSecrets).dump();
}

}  // namespace qzr::platform
