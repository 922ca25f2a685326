#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/app_delegate.h"
#include "platform/fake/fake_platform.h"

namespace vantarel::fuzzing {

// A folder of this process for templates and the files panels answer with.
const std::string& scratchDir();

// A fresh controller on the recording fake for one input: started with a small
// library, templates that put every JSON value inside a script element, and
// modal answers that confirm alerts and give files in the scratch folder.
class Session {
public:
    Session();
    ~Session();

    fake::FakePlatform fp;
    std::shared_ptr<AppDelegate> app;

    fake::FakeWebView& board();
    fake::FakeWebView* dialog();
    // Runs queued work, the health checks it started and their answers, and
    // a failed exit of the last launch.
    void settle();
    // Posts each line of `input` (pages post compact JSON, one body a line) and
    // settles after each, so one input can be a short conversation. Lines go to
    // the board, or with `toDialog` to the dialog open at that moment (the
    // board when none is).
    void postLines(std::string_view input, bool toDialog);
    // Aborts when a page holds markup inside a script element, the stored
    // library does not read back as the one in memory, or checkRecords fails.
    void checkInvariants();
};

// A library's text must survive: read, written and read again to the same
// records, with no "<" in its script form. Aborts otherwise.
void checkRoundTrip(const Library& library);
// What every library read or shown holds: ids unique among groups and among
// all links, and no text a record may not hold. Aborts otherwise.
void checkRecords(const Library& library);
// The same records apart from the ids (two reads give repeats different fresh ones).
bool sameApartFromIds(const Library& a, const Library& b);

// Aborts with `what` (and `detail`) on stderr unless `ok`: a finding for libFuzzer.
void require(bool ok, const char* what, std::string_view detail = {});

std::string_view asText(const std::uint8_t* data, std::size_t size);

}  // namespace vantarel::fuzzing
