// The board page's message receiver: each line of the input is one posted body.
#include "session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantarel::fuzzing::Session session;
    session.postLines(vantarel::fuzzing::asText(data, size), /*toDialog=*/false);
    session.checkInvariants();
    return 0;
}
