// The library reader, as start-up uses it on the stored library.
#include "library/json_form.h"
#include "session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantarel;
    if (auto library = decodeLibrary(fuzzing::asText(data, size))) {
        fuzzing::checkRecords(*library);
        fuzzing::checkRoundTrip(*library);
    }
    return 0;
}
