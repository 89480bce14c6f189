/*
 * Decides whether a link may open, and opens it. The longer ExecuteUrl logs and reports the click,
 * finishes "event:" links and hands command links to CommandLinkHandler; the rest go to the
 * shorter ExecuteUrl, which lets Resolve turn the link into a checked address before a viewer or
 * the desktop sees it. ReplaceWildcards works earlier, on templates, and leaves a placeholder in
 * place when a value does not suit a path. The functions share no changing state; what they need
 * comes in as arguments.
 */
#include "attributes/panel/LinkHandler.h"

#include <filesystem>
#include <system_error>

#include "attributes/keys_and_sets/AttributeTerms.h"
#include "attributes/panel/CommandLinkHandler.h"
#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/uri/PathHelper.h"
#include "shared/uri/Uri.h"

namespace qzr::attributes {

namespace {

namespace Ascii = base::Ascii;

constexpr std::string_view RefusedTerm = "UIScripts/Menu/AttributesView/LinkHandler/TXT_LinkRefused";
constexpr std::string_view NotOpenedTerm = "UIScripts/Menu/AttributesView/LinkHandler/TXT_LinkNotOpened";

// Only the first "{0}" is filled, and the inserted link is not searched again, so a link that
// itself holds "{0}" is shown as it is. A translation without the placeholder is returned
// unchanged.
std::string Localized(std::string_view term, std::string_view fallback, std::string_view link) {
    std::string text = LocalizedTerm(term, fallback);
    const auto at = text.find("{0}");
    if (at != std::string::npos) {
        text.replace(at, 3, link);
    }
    return text;
}

bool IsNetworkPath(std::string_view text) {
    return text.starts_with("\\\\") || text.starts_with("//");
}

// The scheme of an address ("http" of "http://..."), empty when the text has none. A drive letter
// ("C:\...") counts as a scheme: it is a path of another system.
std::string SchemeOf(std::string_view text) {
    // The scan stops at the first character that cannot belong to a scheme: "pdf:a.pdf" gives
    // "pdf", but "docs/a:b" gives nothing, since the slash comes before the colon.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') {
            return i == 0 ? std::string() : Ascii::Lower(text.substr(0, i));
        }
        if (!(Ascii::IsLetter(c) || (i > 0 && (Ascii::IsDigit(c) || c == '+' || c == '-' || c == '.')))) {
            return {};
        }
    }
    return {};
}

std::string JoinUrl(std::string_view root, std::string_view relative) {
    std::string url(root);
    if (!url.ends_with('/')) {
        url += '/';
    }
    for (const char c : relative) {
        if (c == ' ') {
            url += "%20";
        } else {
            url += c;
        }
    }
    return url;
}

LinkTarget Refuse(std::string reason) {
    return LinkTarget{{}, std::move(reason)};
}

// A document path of the package: relative, or absolute but inside the package folder.
LinkTarget PackageDocument(std::string_view path, std::string_view packageRoot) {
    if (path.empty()) {
        return Refuse("the link is empty");
    }
    const bool webPackage = LinkHandler::IsWebLink(packageRoot);
    std::string forward(path);
    // Backslashes become slashes first, so that the checks below meet a single kind of separator.
    for (char& c : forward) {
        c = c == '\\' ? '/' : c;
    }
    if (forward.starts_with('/')) {
        if (webPackage || packageRoot.empty()) {
            return Refuse("a local path outside the model package");
        }
        std::error_code error;
        // Both paths are brought to canonical form before they are compared, because a comparison
        // of the raw text would miss ".." and symbolic links. With the root "/pkg",
        // "/pkg/../etc/x" becomes "/etc/x", its relative form starts with "..", and it is refused.
        const auto root = std::filesystem::weakly_canonical(std::string(packageRoot), error);
        const auto target = std::filesystem::weakly_canonical(forward, error);
        const auto inside = target.lexically_relative(root);
        if (error || inside.empty() || *inside.begin() == "..") {
            return Refuse("a local path outside the model package");
        }
        return LinkTarget{"file://" + target.string(), {}};
    }
    if (!shared::PathHelper::IsSafeRelativePath(forward) || packageRoot.empty()) {
        return Refuse("a path that leaves the model package");
    }
    if (webPackage) {
        return LinkTarget{JoinUrl(packageRoot, forward), {}};
    }
    return LinkTarget{
        "file://" + (std::filesystem::path(std::string(packageRoot)) / forward).lexically_normal().string(),
        {}};
}

void ReplaceAll(std::string& result, const std::string& placeholder, const std::string& filled) {
    const std::string wanted = Ascii::Lower(placeholder);
    std::size_t at = 0;
    // Positions found in the lowered copy are used in `result`, so lowering must keep the length.
    // The search goes on behind the inserted text; otherwise a value that contains its own
    // placeholder would be replaced without end.
    while ((at = Ascii::Lower(result).find(wanted, at)) != std::string::npos) {
        result.replace(at, placeholder.size(), filled);
        at += filled.size();
    }
}

}  // namespace

std::map<std::string, std::string> LinkInfos::Serialize() const {
    return {{"Url", Url}, {"Template", Template}, {"AssociatedObject", AssociatedObject.ToString("D")}};
}

std::optional<CameraPlaceholders> CameraPlaceholders::Of(interaction::IMainCameraInterface* camera) {
    if (camera == nullptr) {
        return std::nullopt;
    }
    // The texts are a snapshot: a later camera move does not change them.
    return CameraPlaceholders{
        math::Extensions::ToLargeEngineeringCoordinates(camera->Position()).ToString(),
        math::Extensions::ToLargeEngineeringCoordinates(camera->CalculateCurrentViewTarget()).ToString()};
}

const std::vector<std::string_view>& LinkHandler::KnownSchemes() {
    static const std::vector<std::string_view> schemes{
        "http://", "https://", "file:", "ftp://", "mailto:", "telnet:", "pdf:", "qzrapi:", "www."};
    return schemes;
}

bool LinkHandler::IsUrl(const std::optional<std::string>& value) {
    if (!value) {
        return false;
    }
    for (const auto scheme : KnownSchemes()) {
        if (Ascii::StartsWithIgnoreCase(*value, scheme)) {
            return true;
        }
    }
    // A network path needs a further backslash after the server name: "\\server\share" is a link,
    // "\\server" is not.
    return value->starts_with("\\\\") && value->size() > 2 && value->find('\\', 2) != std::string::npos;
}

bool LinkHandler::IsWebLink(std::string_view url) {
    return Ascii::StartsWithIgnoreCase(url, "http://") || Ascii::StartsWithIgnoreCase(url, "https://");
}

std::string LinkHandler::PercentEncode(std::string_view value) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        // The cast keeps bytes above 127 positive where char is signed; a negative value would
        // give a negative index into Hex. The two bytes C3 A9 become "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if (Ascii::IsLetterOrDigit(ch) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

std::string LinkHandler::EscapeMailRecipients(std::string_view recipients) {
    std::string out;
    out.reserve(recipients.size());
    for (const char ch : recipients) {
        if (ch == '@' || ch == ',' || ch == '+' || ch == ';') {
            out += ch;
        } else {
            out += PercentEncode(std::string_view(&ch, 1));
        }
    }
    return out;
}

std::string LinkHandler::ReplaceWildcards(std::string_view text, const std::vector<std::string>& names,
                                          const std::vector<std::optional<std::string>>& values,
                                          const std::optional<CameraPlaceholders>& camera) {
    const bool web = IsWebLink(text);
    std::string result(text);
    // Names and values pair up by index, and a surplus in either list is ignored. A missing value
    // counts as empty and removes its placeholder.
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        const std::string value = values[i].value_or("");
        if (!web && !value.empty() && !shared::PathHelper::IsSafeRelativePath(value)) {
            continue;
        }
        const std::string filled = web ? PercentEncode(value) : value;
        // The second form matches a template whose percent signs are already encoded. In a web
        // address, "%Tag%" and "%25Tag%25" with the value "P 1" both become "P%201".
        for (const std::string& placeholder : {"%" + names[i] + "%", "%25" + names[i] + "%25"}) {
            ReplaceAll(result, placeholder, filled);
        }
    }
    // The camera comes after the attributes, so an attribute of the same name that was filled has
    // already taken the placeholder.
    if (camera) {
        for (const auto& [name, value] :
             {std::pair<std::string, const std::string*>{"__CameraPosition", &camera->Position},
              {"__CameraTarget", &camera->Target}}) {
            if (Ascii::Lower(result).find(Ascii::Lower(name)) == std::string::npos) {
                continue;
            }
            const std::string filled = web ? PercentEncode(*value) : *value;
            ReplaceAll(result, "%" + name + "%", filled);
            ReplaceAll(result, "%25" + name + "%25", filled);
        }
    }
    return result;
}

LinkTarget LinkHandler::Resolve(std::string_view link, std::string_view packageRoot) {
    link = Ascii::Trim(link);
    for (const char c : link) {
        // Without the cast, UTF-8 bytes would be negative where char is signed and would count as
        // control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            return Refuse("the link holds control characters");
        }
    }
    // This must come before PackageDocument, which would take "//server/x" for an absolute local
    // path.
    if (IsNetworkPath(link)) {
        return Refuse("a network path");
    }
    if (IsWebLink(link)) {
        const auto uri = shared::Uri::TryParse(link);
        if (!uri || uri->Host().empty()) {
            return Refuse("no valid web address");
        }
        return LinkTarget{std::string(link), {}};
    }
    if (Ascii::StartsWithIgnoreCase(link, "www.")) {
        // The added scheme sends the second call into the web branch above, so the recursion ends
        // after one step.
        return Resolve("https://" + std::string(link), packageRoot);
    }
    const std::string scheme = SchemeOf(link);
    if (scheme == "pdf") {
        return PackageDocument(link.substr(4), packageRoot);
    }
    if (!scheme.empty()) {
        return Refuse("the scheme \"" + scheme + ":\" is not opened");
    }
    return PackageDocument(link, packageRoot);
}

bool LinkHandler::ExecuteUrl(std::string_view link, std::string_view packageRoot, IUrlOpener& opener,
                             const LinkServices& services,
                             const std::function<void(const std::string&)>& onRefused) {
    const LinkTarget target = Resolve(link, packageRoot);
    if (!target.Allowed()) {
        if (onRefused) {
            onRefused(Localized(RefusedTerm,
                                "The link {0} was not opened, because it leads neither to the web nor to a "
                                "document of the model package",
                                link) +
                      ": " + target.Refusal + ".");
        }
        return false;
    }
    // A PDF of the package opens in the program's own viewer; a web address stays with the desktop.
    const std::string_view url = target.Url;
    // The link as written is tested, not the resolved address: "a.pdf" in a package on the web
    // also resolves to a web address, but still belongs in the program's viewer. The size test
    // keeps the subtraction below from wrapping around.
    if (!IsWebLink(link) && !Ascii::StartsWithIgnoreCase(Ascii::Trim(link), "www.") && url.size() > 4 &&
        Ascii::EqualsIgnoreCase(url.substr(url.size() - 4), ".pdf")) {
        if (auto* viewer = services.PdfViewer ? services.PdfViewer() : nullptr) {
            // When the viewer declines, control falls through to the desktop's handler below.
            if (viewer->OpenPdfLink(target.Url)) {
                return true;
            }
        }
    }
    if (!opener.OpenUrl(target.Url)) {
        if (onRefused) {
            onRefused(Localized(NotOpenedTerm, "No program could open the link {0}.", target.Url));
        }
        return false;
    }
    return true;
}

bool LinkHandler::ExecuteUrl(std::string_view link, const std::vector<core::Guid>& associatedElements,
                             const std::optional<std::string>& linkTemplate, std::string_view packageRoot,
                             IUrlOpener& opener, const LinkServices& services,
                             interaction::Selection& selection, interaction::CameraFittingController* fitting,
                             const std::function<void(const std::string&)>& onRefused) {
    core::Logger().Log("Handle link: " + std::string(link));
    if (auto* messages = services.Messages ? services.Messages() : nullptr) {
        // The messages go out before any check, so a link that is refused later has been reported
        // too.
        for (const auto& uid : associatedElements) {
            messages->Send(core::MessageType::LinkClicked,
                           LinkInfos{std::string(link), linkTemplate.value_or(std::string(link)), uid});
        }
    }
    const auto trimmed = Ascii::Trim(link);
    // This and the command links must be handled before Resolve, which refuses both schemes. The
    // result is true even when there was no element to report.
    if (Ascii::StartsWithIgnoreCase(trimmed, "event:")) {
        return true;
    }
    if (CommandLinkHandler::IsCommandLink(trimmed)) {
        return CommandLinkHandler::Execute(trimmed, packageRoot, selection, fitting, services.Conditions,
                                           onRefused);
    }
    return ExecuteUrl(link, packageRoot, opener, services, onRefused);
}

}  // namespace qzr::attributes
