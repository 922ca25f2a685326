/*
 * Builds the library in two nested loops, with the texts, places and choices following from the
 * loop counters alone, so equal counts give the same ones. Icons, types and payload patterns are
 * taken in turn by remainder.
 */
#include "bench/library_generator.h"

#include <array>
#include <string>

namespace vantarel::bench {

Library generateLibrary(int groups, int linksPerGroup) {
    static const std::array<const char*, 8> icons = {"📊", "🗄️", "☁️", "🌐", "📷", "⚙️", "🚀", "📍"};
    static const std::array<const char*, 6> types = {"Finder", "App", "VS Code",
                                                     "Chrome", "Terminal", "Shell"};
    static const std::array<const char*, 6> payloads = {
        "/home/user/Projects/client-%d/src",
        "org.example.Editor",
        "~/Documents/Notes/%d",
        "https://dashboard.example.com/projects/%d?tab=overview&sort=desc",
        "ssh deploy@10.0.%d.12 -p 2222",
        "rsync -av --delete ~/Sites/%d/ backup@example.com:/srv/\"site %d\"",
    };
    Library library;
    library.reserve(static_cast<std::size_t>(groups));
    for (int g = 0; g < groups; ++g) {
        // Twenty groups to a row: g = 43 lands in column 3, row 2, at x = 620, y = 580.
        LinkGroup group = makeGroup("Csoport " + std::to_string(g) + " – Munka és Szerverek",
                                    20 + (g % 20) * 200, 20 + (g / 20) * 280);
        group.icon = icons[static_cast<std::size_t>(g) % icons.size()];
        for (int l = 0; l < linksPerGroup; ++l) {
            // Numbers links across groups: with 5 per group, g = 2 and l = 3 give k = 13, so
            // payload 1 and icon 5.
            const auto k = static_cast<std::size_t>(g * linksPerGroup + l);
            std::string payload = payloads[k % payloads.size()];
            // Loops because a pattern may hold the mark twice; it ends since digits never form a
            // new one.
            for (auto pos = payload.find("%d"); pos != std::string::npos; pos = payload.find("%d"))
                payload.replace(pos, 2, std::to_string(l));
            group.links.push_back(makeLink("Képernyőfotó " + std::to_string(k) + " «link»",
                                           icons[k % icons.size()], "#3b82f6",
                                           types[k % types.size()], payload));
        }
        library.push_back(std::move(group));
    }
    return library;
}

}  // namespace vantarel::bench
