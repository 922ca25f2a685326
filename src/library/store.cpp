/*
 * Fills `groups` from the stored library, follows changes other programs make to it, and writes
 * the user's changes back. `storeState_` links these paths: Free lets saveData write,
 * KeepAsideFirst makes it put the stored file aside first, and Frozen makes it return without
 * writing. loadData and libraryChangedOutside choose the state from what they could read;
 * keepStoredAside returns it to Free once a copy is kept. Writes go through `librarySaves_`, and
 * librarySaved turns a write's outcome into notices.
 */
#include "library/store.h"

#include "app/app_delegate.h"
#include "library/json_form.h"

namespace vantarel {
namespace {

constexpr const char* kNotALibrary = "It is not a library this program can read.";
constexpr const char* kNotRead = "Your library could not be read";

// `problem`: the text the reader refused, if that is what failed.
std::string notALibrary(const std::string& problem) {
    return problem.empty() ? kNotALibrary : std::string(kNotALibrary) + " " + problem;
}

// loadData and saveData both give this notice; `blockedTold_` keeps saveData from repeating it.
Notice blockedNotice(const std::string& why) {
    return {Notice::Kind::Error, "Changes will not be saved",
            why + "\nWhat you change here is kept only until the program quits.", kStoreNoticeId};
}

}  // namespace

// Every path leaves `groups` filled, with the stored library when it decodes and the default one
// otherwise. A write block is told first but does not stop the reading.
void AppDelegate::loadData() {
    auto& prefs = platform_.preferences;
    if (auto why = prefs.writeBlocked()) {
        blockedTold_ = true;
        showInBoard(blockedNotice(*why));
    }
    auto read = prefs.readData(kLibraryKey);
    if (read.state == platform::ReadOutcome::State::Ok) {
        std::string problem;
        if (auto library = decodeLibrary(read.bytes, problem)) {
            groups = std::move(*library);
            return;
        }
        // The state stays Ok here, so a value that was read but not decoded passes the Absent test
        // below and is kept aside like an unreadable one.
        read.reason = notALibrary(problem);
    }
    groups = defaultGroups();
    if (read.state == platform::ReadOutcome::State::Absent) {
        saveData();
        return;
    }
    // Something is stored that cannot be read: it must outlive the example library.
    if (auto where = prefs.keepAside(kLibraryKey, platform::Aside::Unreadable)) {
        showInBoard({Notice::Kind::Error, kNotRead,
                     read.reason + "\nIt was kept as " + *where +
                         "; the example library is shown in its place.",
                     kStoreNoticeId});
        saveData();
        return;
    }
    // Edits now stay in memory, since saveData returns early, until libraryChangedOutside finds
    // the file gone or readable and sets Free.
    storeState_ = StoreState::Frozen;
    showInBoard({Notice::Kind::Error, kNotRead,
                 read.reason +
                     "\nIt was left where it is, untouched, and the example library is shown. "
                     "Changes made now will not be saved until the file is fixed or moved away.",
                 kStoreNoticeId});
}

void AppDelegate::watchLibrary() {
    // Held weakly so that the watch does not keep the delegate alive, and a call that comes after
    // its end does nothing.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // Taken in at once, even under an open question: held until after it, the
    // new file would be saved over by the answer's change before being read.
    platform_.preferences.watch(kLibraryKey, [weak] {
        if (auto self = weak.lock()) self->libraryChangedOutside();
    });
}

void AppDelegate::libraryChangedOutside() {
    auto read = platform_.preferences.readData(kLibraryKey);
    switch (read.state) {
        case platform::ReadOutcome::State::Absent:
            // Removed or moved away: nothing is left to lose, so what is shown is written back.
            storeState_ = StoreState::Free;
            // Free has to be set first: under Frozen this call would return without writing
            // anything back.
            saveData();
            tellUser({Notice::Kind::Info, "The library file was removed",
                      "Another program removed or moved it; the library shown here was saved in "
                      "its place.",
                      kStoreNoticeId});
            return;
        case platform::ReadOutcome::State::Ok: {
            std::string problem;
            if (auto library = decodeLibrary(read.bytes, problem)) {
                groups = std::move(*library);
                history_.clear();  // the steps were taken on another library
                // File and board agree again, so this lifts Frozen as well as KeepAsideFirst.
                storeState_ = StoreState::Free;
                refreshWebView();
                tellUser({Notice::Kind::Info, "Library reloaded",
                          "Another program changed it; the board shows the new version.",
                          kStoreNoticeId});
                return;
            }
            read.reason = notALibrary(problem);
            break;
        }
        case platform::ReadOutcome::State::Unreadable:
            break;
    }
    // Frozen is not lowered to KeepAsideFirst, which would let the next change move the file and
    // write in its place. From Free, the next saveData has to keep the file aside before it
    // writes.
    if (storeState_ != StoreState::Frozen) storeState_ = StoreState::KeepAsideFirst;
    tellUser({Notice::Kind::Error, "The library file was changed and cannot be read",
              read.reason + "\nThe board keeps what it showed. " +
                  (storeState_ == StoreState::Frozen
                       ? "Changes will not be saved until the file is fixed or moved away."
                       : "The file will be kept aside before your next change is saved."),
              kStoreNoticeId});
}

// The result has three cases: nothing when the copy failed, an empty text when there was nothing
// stored to copy, and otherwise where the copy is. Only the first leaves `storeState_` unchanged.
std::optional<std::string> AppDelegate::keepStoredAside() {
    auto& prefs = platform_.preferences;
    std::optional<std::string> where = std::string();
    // Free, the stored file is the library shown: a copy of it before it is replaced.
    const auto why = storeState_ == StoreState::Free ? platform::Aside::BeforeReplace
                                                     : platform::Aside::Unreadable;
    if (prefs.readData(kLibraryKey).state != platform::ReadOutcome::State::Absent)
        where = prefs.keepAside(kLibraryKey, why);
    // Once a copy is safe (or there is nothing), the stored value may be written over.
    if (where) storeState_ = StoreState::Free;
    return where;
}

void AppDelegate::saveData() {
    auto& prefs = platform_.preferences;
    if (auto why = prefs.writeBlocked()) {
        // The exchange sets the flag and tests its old value in one step, so a long session of
        // blocked changes brings one notice, not one per change.
        if (!std::exchange(blockedTold_, true)) tellUser(blockedNotice(*why));
        return;
    }
    if (storeState_ == StoreState::Frozen) return;  // told when it was found
    if (storeState_ == StoreState::KeepAsideFirst) {
        // Success has set Free, so later saves skip this block. After a failure the state is still
        // KeepAsideFirst, and the next change tries again.
        auto where = keepStoredAside();
        if (!where) {
            tellUser({Notice::Kind::Error, "Your change was not saved",
                      "The library file, changed by another program, cannot be read and could "
                      "not be kept aside, so it was not written over. Your change is kept in "
                      "memory.",
                      kStoreNoticeId});
            return;
        }
        // An empty place means the file had gone by the time it was read again, so there is no
        // copy to tell of.
        if (!where->empty())
            tellUser({Notice::Kind::Info, "The unreadable library file was kept aside",
                      "It is now " + *where + "; your library was saved in its place.",
                      kStoreNoticeId});
    }
    // Taken when the write starts: changes made while one runs go into the next.
    librarySaves_.save([this] {
        // The inner function owns its own const copy of the library and does not use `this`, so
        // edits to `groups` cannot reach the encoding that runs off the main thread. The shared
        // pointer lets the function object be copied without copying the library.
        return [snapshot = std::make_shared<const Library>(groups)] {
            platform::Encoded out{encodeLibrary(*snapshot), ""};
            if (!out.bytes) out.error = "A text in it is not valid UTF-8.";
            return out;
        };
    });
}

// A failure queues no retry of its own: the next write comes from a later saveData or from a
// change already waiting in the queue.
void AppDelegate::librarySaved(const platform::WriteOutcome& outcome) {
    if (!outcome.ok) {
        saveFailing_ = true;
        tellUser({Notice::Kind::Error, "Your library could not be saved",
                  outcome.error +
                      "\nYour change is kept in memory; saving is tried again with your next "
                      "change.",
                  kSaveNoticeId});
        return;
    }
    if (!outcome.keptAside.empty())
        tellUser({Notice::Kind::Info, "Another program had changed the library",
                  "Its version was kept as " + outcome.keptAside +
                      "; the library shown here was saved in its place.",
                  kStoreNoticeId});
    // Success is told only when it follows a failure; ordinary saves stay silent.
    if (std::exchange(saveFailing_, false))
        tellUser({Notice::Kind::Info, "Saved", "Your library is saved again.", kSaveNoticeId});
}

}  // namespace vantarel
