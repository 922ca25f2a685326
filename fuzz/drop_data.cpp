// Drops from other programs on the board: the input's first line is the
// page's answer for the place; the rest is the drop's data as type and text
// pairs, each part ending at a NUL. Every file or application it names is
// taken to be there, so hostile names reach the links.
#include <string>
#include <vector>

#include "board/drop_items.h"
#include "session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantarel;
    const std::string_view input = fuzzing::asText(data, size);
    const std::size_t lineEnd = input.find('\n');
    platform::Drop drop;
    drop.placeJson = std::string(input.substr(0, lineEnd));
    std::vector<std::string> parts;
    for (std::string_view rest = lineEnd == std::string_view::npos ? "" : input.substr(lineEnd + 1);
         !rest.empty();) {
        const std::size_t end = rest.find('\0');
        parts.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
    }
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) drop.data.push_back({parts[i], parts[i + 1]});

    fuzzing::Session session;
    fake::FakeDroppedFiles files;
    for (const auto& uri : urisToDescribe(dropItems(drop.data))) {
        platform::DroppedFile file{uri};
        file.path = file.displayName = file.appName = uri.substr(uri.find(':') + 1);
        file.exists = true;
        file.isDesktopEntry = uri.ends_with(".desktop");
        file.appId = file.isDesktopEntry ? file.path : "";
        files.known[uri] = file;
    }
    if (auto* receiver = session.board().dropReceiver) {
        receiver->didReceiveDrop(drop, files);
        files.answer();
    }
    session.settle();
    session.checkInvariants();
    return 0;
}
