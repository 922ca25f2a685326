#include "app/app_delegate.h"
#include "launch/icon_source.h"

namespace vantarel {

std::optional<platform::IconSource> AppDelegate::linkIconSource(const std::string& linkId) const {
    for (const LinkGroup& group : groups) {
        if (const QuickLink* link = findLink(group.links, linkId))
            return iconSourceFor(*link, platform_.host);
    }
    return std::nullopt;
}

void AppDelegate::serveLinkIcons() {
    // Looked up at each request: an edited link shows its new icon.
    platform_.windows.setLinkIcons(
        [weak = weak_from_this()](const std::string& linkId) -> std::optional<platform::IconSource> {
            auto self = weak.lock();
            return self ? self->linkIconSource(linkId) : std::nullopt;
        });
}

}  // namespace vantarel
