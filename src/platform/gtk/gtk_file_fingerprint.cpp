/*
 * Reduces file contents, read outcomes and stat results to small values that are compared for
 * equality to notice a change.
 */
#include "platform/gtk/gtk_file_fingerprint.h"

#include <sys/stat.h>

#include <functional>
#include <string_view>

namespace vantarel::gtk {

// A cryptographic digest of a big library held the start up for tens of
// milliseconds.
std::string contentFingerprint(const std::string& bytes) {
    // Compare these within one run only: std::hash need not give the same value in the next. Empty
    // content still starts "ok:0:", apart from "absent".
    return "ok:" + std::to_string(bytes.size()) + ":" +
           std::to_string(std::hash<std::string_view>{}(bytes));
}

std::string readFingerprint(const platform::ReadOutcome& read) {
    using platform::ReadOutcome;
    switch (read.state) {
        case ReadOutcome::State::Absent: return "absent";
        case ReadOutcome::State::Unreadable: return "unreadable";
        case ReadOutcome::State::Ok: break;
    }
    return contentFingerprint(read.bytes);
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    // The status change time in nanoseconds: 2 s and 5 ns give 2000000005.
    return FileIdentity{st.st_dev, st.st_ino, st.st_size,
                        static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL +
                            st.st_ctim.tv_nsec};
}

}  // namespace vantarel::gtk
