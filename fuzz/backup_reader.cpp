// The backup reader: the input is the file the open panel picks; the import is
// answered with Replace All (and yes to emptying the library), then the same
// file is imported again with Merge.
#include <algorithm>
#include <fstream>

#include "library/json_form.h"
#include "session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantarel;
    const std::string path = fuzzing::scratchDir() + "/backup.json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzzing::Session session;
    auto& modal = session.fp.modal;
    modal.openAnswers = {path, path};
    modal.alertAnswers = {0, 0};
    const Library before = session.app->groups;
    const auto expected = decodeLibrary(fuzzing::asText(data, size));

    session.app->importData();
    if (!expected) {
        // An unreadable backup asks nothing and changes nothing.
        fuzzing::require(session.app->groups == before && modal.alerts.empty(),
                         "an unreadable backup changed the library or asked");
        session.checkInvariants();
        return 0;
    }
    fuzzing::checkRoundTrip(*expected);
    fuzzing::checkRecords(session.app->groups);
    fuzzing::require(fuzzing::sameApartFromIds(session.app->groups, *expected),
                     "Replace All did not give the backup");

    // Merging appends every group after those there; identifiers and places
    // may be changed to keep records apart, titles and links' order may not.
    const Library replaced = session.app->groups;
    modal.alertAnswers = {1};
    session.app->importData();
    const Library& merged = session.app->groups;
    const std::size_t n = expected->size();
    fuzzing::require(merged.size() == 2 * n &&
                         std::equal(replaced.begin(), replaced.end(), merged.begin()),
                     "Merge changed the groups that were there");
    fuzzing::checkRecords(merged);
    for (std::size_t i = 0; i < n; ++i) {
        const LinkGroup& in = (*expected)[i];
        const LinkGroup& out = merged[n + i];
        bool same = out.title == in.title && out.links.size() == in.links.size();
        for (std::size_t k = 0; same && k < in.links.size(); ++k)
            same = out.links[k].title == in.links[k].title;
        fuzzing::require(same, "Merge did not add the backup's groups as they are");
    }
    session.settle();
    session.checkInvariants();
    return 0;
}
