/*
 * Works out which icon a page is asking for and where a link's icon can come from; it loads no
 * image itself. parseIconUrl splits an address into kind, id and size and refuses a malformed one.
 * iconSourceFor and applicationIconSource name a source: a program given by launch steps, a file
 * path or a web site. Program steps mostly come from launchPlanFor, so the icon is sought among
 * the same candidates a launch would use.
 */
#include "launch/icon_source.h"

#include <algorithm>

#include "launch/launch_plan.h"
#include "library/percent_encoding.h"

namespace vantarel {
namespace {

using Source = platform::IconSource;

// The size from "s=<css px>"; other parameters (a page's version of its
// address, say) are not ours to read.
std::optional<int> sizeFrom(std::string_view query) {
    // The first "s=" part decides: "v=3&s=32" gives 32. Without one the size is 16, but one that
    // is present and malformed gives nothing, which makes parseIconUrl refuse the whole address.
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (!part.starts_with("s=")) continue;
        const std::string_view digits = part.substr(2);
        // Four digits at most keep the sum below 10000, so it cannot overflow. "s=9999" is then
        // clamped to 256 and "s=0" to 8, while "s=10000" is refused.
        if (digits.empty() || digits.size() > 4) return std::nullopt;
        int value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return std::clamp(value, kMinIconSize, kMaxIconSize);
    }
    return 16;
}

// A file name in the applications folders, nothing that reaches elsewhere.
bool isDesktopFileName(const std::string& id) {
    constexpr std::string_view kSuffix = ".desktop";
    // The suffix alone is no name, and a leading dot is refused, which also rules out names
    // starting with "..".
    if (id.size() <= kSuffix.size() || id.size() > 255 || !id.ends_with(kSuffix) || id[0] == '.')
        return false;
    // The bytes must be unsigned: with a signed char the test for 0x80 and above, which lets UTF-8
    // names through, would never match. "/" is not among the accepted characters, so an id cannot
    // name another folder.
    for (unsigned char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_' || c == '+' || c >= 0x80;
        if (!plain) return false;
    }
    return true;
}

bool isWebAddress(const std::string& payload) {
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    };
    const std::string start = lower(payload.substr(0, 8));
    return start.starts_with("http://") || start.starts_with("https://");
}

std::string schemeOf(const std::string& address) {
    std::string scheme = address.substr(0, address.find(':'));
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return scheme;
}

// Gives the launch plan's steps as the source, in the plan's order. An action type without a plan
// gives nothing.
std::optional<Source> programsOf(const std::string& actionType, const std::string& payload,
                                 const platform::HostInfo& host) {
    auto plan = launchPlanFor(actionType, payload, host);
    if (!plan || plan->steps.empty()) return std::nullopt;
    return Source{Source::Kind::Application, "", plan->steps};
}

// A Finder link: what opens it is a file, a folder or an address.
std::optional<Source> openedItemOf(const std::string& payload, const platform::HostInfo& host) {
    // Web addresses must be sorted out first, because isAddress accepts them too and they would
    // end up as a scheme handler below.
    if (isWebAddress(payload)) return Source{Source::Kind::Site, payload, {}};
    if (!isAddress(payload)) return Source{Source::Kind::FileType, absolutePath(payload, host.homeDirectory), {}};
    const std::string scheme = schemeOf(payload);
    if (scheme == "file") {
        // file:///path, or file://localhost/path
        std::string rest = payload.substr(5);
        // After "file:" is cut, "///home/u/a" loses two slashes and starts at its path, while
        // "//localhost/etc" becomes "localhost/etc" and is cut again at its first slash. A host
        // without a path gives nothing.
        if (rest.starts_with("//")) {
            rest = rest.substr(2);
            const auto slash = rest.find('/');
            if (slash == std::string::npos) return std::nullopt;
            rest = rest.substr(slash);
        }
        // The query and fragment are cut before decoding, so an escaped "%23" or "%3F" remains
        // part of the file name.
        auto path = percentDecoded(rest.substr(0, rest.find_first_of("?#")));
        if (!path || path->empty() || path->find('\0') != std::string::npos) return std::nullopt;
        return Source{Source::Kind::FileType, *path, {}};
    }
    // mailto:, ftp: and the like: the program that handles the scheme.
    return Source{Source::Kind::Application, "",
                  {{platform::LaunchStep::Kind::DefaultHandler, "x-scheme-handler/" + scheme, {}}}};
}

}  // namespace

std::optional<IconRequest> parseIconUrl(std::string_view url) {
    const std::string prefix = std::string(kIconScheme) + "://";
    if (url.size() < prefix.size()) return std::nullopt;
    // The scheme matches in either case. Only the address is folded, since kIconScheme is already
    // lower case.
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return std::nullopt;
    }
    std::string_view rest = url.substr(prefix.size());
    // The fragment goes first because "#" ends the query: in "?s=32#x" the size would otherwise
    // read "32#x" and be refused.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    std::string_view query;
    if (const auto mark = rest.find('?'); mark != std::string_view::npos) {
        query = rest.substr(mark + 1);
        rest = rest.substr(0, mark);
    }
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view kind = rest.substr(0, slash);
    const std::string_view encoded = rest.substr(slash + 1);
    // One segment: a "/" of an id comes escaped.
    if (encoded.empty() || encoded.find('/') != std::string_view::npos) return std::nullopt;
    IconRequest request;
    if (kind == "link") {
        request.kind = IconRequest::Kind::Link;
    } else if (kind == "app") {
        request.kind = IconRequest::Kind::App;
    } else {
        return std::nullopt;
    }
    // Decoding follows the split, so an escaped "/" in an id does not count as a separator. The
    // NUL test below has to look at the decoded text to catch "%00".
    auto id = percentDecoded(encoded);
    auto size = sizeFrom(query);
    if (!id || id->empty() || id->find('\0') != std::string::npos || !size) return std::nullopt;
    // Link ids may hold other characters; the file name rule applies to application ids alone.
    if (request.kind == IconRequest::Kind::App && !isDesktopFileName(*id)) return std::nullopt;
    request.id = std::move(*id);
    request.cssSize = *size;
    return request;
}

std::optional<platform::IconSource> iconSourceFor(const QuickLink& link,
                                                  const platform::HostInfo& host) {
    if (!link.icon.empty()) return std::nullopt;
    const std::string& type = link.actionType;
    const std::string& payload = link.payload;
    if (type == "App") {
        if (payload.empty()) return std::nullopt;
        return programsOf(type, payload, host);
    }
    if (type == "VS Code") return programsOf(type, payload, host);
    if (type == "Chrome") {
        // A site stands for itself; other payloads, the empty one included, show the browser's
        // icon.
        if (isWebAddress(payload)) return Source{Source::Kind::Site, payload, {}};
        return programsOf(type, payload, host);
    }
    // An empty Finder payload resolves to the home folder, as it does when the link is launched.
    if (type == "Finder") return openedItemOf(payload, host);
    return std::nullopt;
}

platform::IconSource applicationIconSource(const std::string& desktopId) {
    return {Source::Kind::Application, "", {{platform::LaunchStep::Kind::DesktopEntry, desktopId, {}}}};
}

}  // namespace vantarel
