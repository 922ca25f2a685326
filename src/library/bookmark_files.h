#pragma once
#include <optional>
#include <string>

#include "library/bookmarks.h"
#include "library/browser_profiles.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace vantarel {

// The bookmarks of the file at `path`, whose bytes are `bytes`: a Firefox
// database is read with the write-ahead log found beside it. Nothing, with
// `problem` empty, when the file is no bookmark file; with `problem` saying
// why when it is one that cannot be read.
std::optional<Bookmarks> bookmarksOfFile(const std::string& path, const std::string& bytes,
                                         platform::Files& files, std::string& problem);

// Where this host's browsers keep their profiles.
BrowserHome browserHomeOf(const platform::HostInfo& host);

// A browser's bookmarks, or why not in words for the user ("Chromium has no
// profile named “Work”; its profiles: Default, Profile 1.").
struct BrowserBookmarks {
    std::optional<Bookmarks> bookmarks;
    std::string label;  // the browser, as the user knows it
    std::string error;
};
BrowserBookmarks readBrowserBookmarks(const Browser& browser, const std::string& profile,
                                      platform::Files& files);

// The browsers found, in words: "Firefox, Chromium".
std::string browserLabels(const std::vector<Browser>& browsers);

}  // namespace vantarel
