#pragma once

// Attribute values and document links as addresses: which values are links, how a link template is filled
// from an element's attributes, and which addresses may be opened at all. Links come from the package, so
// only web addresses and the package's own documents open; everything else is refused with a reason.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "attributes/panel/LinkServices.h"
#include "core/ids/Guid.h"

namespace qzr::interaction {
class CameraFittingController;
class IMainCameraInterface;
class Selection;
}  // namespace qzr::interaction

namespace qzr::attributes {

// What the message LinkClicked carries for every element a link opened from the panel belongs to.
struct LinkInfos {
    std::string Url;
    // The address template, or the address when it has none.
    std::string Template;
    core::Guid AssociatedObject;

    // "Url", "Template" and "AssociatedObject" (the Guid in its hyphenated form).
    std::map<std::string, std::string> Serialize() const;
};

// The camera as link templates may name it ("%__CameraPosition%", "%__CameraTarget%"): text forms of
// the engineering coordinates.
struct CameraPlaceholders {
    std::string Position;
    std::string Target;
    // Those of `camera` (the main camera), none without one.
    static std::optional<CameraPlaceholders> Of(interaction::IMainCameraInterface* camera);
};

// Opens an address with the desktop's handler for it (the browser, the PDF viewer). Main thread.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // False when the desktop has no handler for it.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Shows a file the program has just written; when the desktop has no program for it, the user learns
    // where the file was saved. By default as any address.
    virtual bool OpenWrittenFile(const std::string& path) { return OpenUrl(path); }
};

// The result of checking a link before it opens: the address to hand to the desktop, or why not.
struct LinkTarget {
    std::string Url;      // empty when refused
    std::string Refusal;  // empty when allowed
    bool Allowed() const { return Refusal.empty(); }
};

// The program's own PDF viewer as links use it: a link to a PDF document of the model package opens in a
// document tab of its own instead of the desktop's viewer. Registered while a model is open.
class IPdfLinkViewer {
public:
    virtual ~IPdfLinkViewer() = default;
    // Opens the package document at `url` (a checked address); false when it cannot be opened here.
    virtual bool OpenPdfLink(const std::string& url) = 0;
};

struct LinkHandler {
    // Values that start with one of these (in any case), or a network path (\\server\share), are links.
    static const std::vector<std::string_view>& KnownSchemes();
    static bool IsUrl(const std::optional<std::string>& value);
    static bool IsWebLink(std::string_view url);

    // Replaces every "%NAME%" (name in any case) by the attribute's value: percent-encoded in a web
    // address. In any other template a value that could leave the folder it names (a separator, "..",
    // a scheme) leaves its placeholder unfilled, so the check below refuses the link.
    // "%__CameraPosition%" and "%__CameraTarget%" take the camera's coordinates.
    static std::string ReplaceWildcards(std::string_view text, const std::vector<std::string>& names,
                                        const std::vector<std::optional<std::string>>& values,
                                        const std::optional<CameraPlaceholders>& camera);
    static std::string ReplaceWildcards(std::string_view text, const std::vector<std::string>& names,
                                        const std::vector<std::optional<std::string>>& values) {
        return ReplaceWildcards(text, names, values, std::nullopt);
    }
    static std::string PercentEncode(std::string_view value);
    // The recipients of a mail address: addresses and their separators stay, anything that would end the
    // address part ("?", "&", "#", white space) or start an encoded one is escaped, so that a package's
    // recipient text cannot add headers or a body of its own.
    static std::string EscapeMailRecipients(std::string_view recipients);

    // Decides where `link` leads for a package at `packageRoot` (a folder or an http(s) address): web
    // addresses open as they are; a relative path, or "PDF:" and a relative path, is a document of the
    // package; a local path opens only inside a package folder. "file:", "telnet:", network paths and any
    // other scheme are refused.
    static LinkTarget Resolve(std::string_view link, std::string_view packageRoot);

    // Resolves and opens (a PDF of the package in the program's viewer of `services` when there is one);
    // the text of a refusal or failure goes to `onRefused`. True when opened.
    static bool ExecuteUrl(std::string_view link, std::string_view packageRoot, IUrlOpener& opener,
                           const LinkServices& services,
                           const std::function<void(const std::string&)>& onRefused);
    // As above, after LinkClicked went out to the messages of `services` once for each of
    // `associatedElements`. "event:" links only report; command links ("qzrapi:") run through
    // CommandLinkHandler's checks, search with the conditions of `services`, select in `selection` and
    // fit with `fitting`.
    static bool ExecuteUrl(std::string_view link, const std::vector<core::Guid>& associatedElements,
                           const std::optional<std::string>& linkTemplate, std::string_view packageRoot,
                           IUrlOpener& opener, const LinkServices& services,
                           interaction::Selection& selection, interaction::CameraFittingController* fitting,
                           const std::function<void(const std::string&)>& onRefused);
};

}  // namespace qzr::attributes
