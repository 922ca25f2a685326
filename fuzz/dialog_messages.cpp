// The dialog pages' message receiver: each line of the input is one body posted
// from the dialog, first the link dialog open on an existing link (so Delete
// and Duplicate are live); once it closes, lines go to the board.
#include "session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantarel::fuzzing::Session session;
    session.app->showEditDialog("A", "a1");
    vantarel::fuzzing::require(session.dialog() != nullptr, "the link dialog did not open");
    session.postLines(vantarel::fuzzing::asText(data, size), /*toDialog=*/true);
    session.checkInvariants();
    return 0;
}
