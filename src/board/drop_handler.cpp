/*
 * Carries a drop from the platform to the controller in stages. The place and the items are read
 * at once; the files they name are described through a callback, whose answers become links. Those
 * are queued on the main queue, and the controller adds them when no question is up.
 */
#include "board/drop_handler.h"

#include <utility>

#include "board/drop_items.h"
#include "board/message_members.h"

namespace vantarel {

std::optional<DropPlace> dropPlace(std::string_view placeJson) {
    const MessageBody body = MessageBody::parse(placeJson, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    // The key alone picks the form: a bad groupId or index is refused even if x and y are there
    // too.
    if (body.contains("groupId")) {
        auto groupId = stringMember(body, "groupId");
        auto index = integerMember(body, "index");
        if (!groupId || groupId->empty() || !index) return std::nullopt;
        return DropPlace{*groupId, *index, 0, 0};
    }
    auto x = integerMember(body, "x");
    auto y = integerMember(body, "y");
    if (!x || !y) return std::nullopt;
    return DropPlace{"", 0, *x, *y};
}

DropHandler::DropHandler(platform::MainQueue& mainQueue) : mainQueue_(mainQueue) {}

std::vector<std::string> DropHandler::typesToRead(const std::vector<std::string>& offered) {
    return dropTypesToRead(offered);
}

bool DropHandler::didReceiveDrop(const platform::Drop& drop, platform::DroppedFiles& files) {
    auto place = dropPlace(drop.placeJson);
    std::vector<DropItem> items = dropItems(drop.data);
    if (!place || items.empty()) return false;
    std::vector<std::string> uris = urisToDescribe(items);
    // The callback owns the handler and the items until the answers come, so the handler must
    // itself be held by a shared_ptr.
    files.describe(std::move(uris), [self = shared_from_this(), place = std::move(*place),
                                           items = std::move(items)](
                                              std::vector<platform::DroppedFile> answers) {
        std::vector<QuickLink> links = dropLinks(items, answers);
        if (links.empty()) return;
        // As a message's operation: queued, and held while a question is up.
        self->mainQueue_.async([self, place, links = std::move(links)]() mutable {
            // Locked only when the queued operation runs, so a controller gone by then just drops
            // the links.
            auto controller = self->delegate.lock();
            if (!controller) return;
            controller->whenNotAsking([controller, place, links = std::move(links)]() mutable {
                controller->addDroppedLinks(place, std::move(links));
            });
        });
    });
    // True means the drop was taken up; it may still give no links.
    return true;
}

}  // namespace vantarel
