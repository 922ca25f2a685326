// The icon scheme's request reader on any address a page could ask for: an
// accepted request names one id that reads back as written, an application
// id is a bare desktop file name, and the size is within its bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launch/icon_source.h"
#include "library/percent_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantarel::IconRequest;
    const std::string url(reinterpret_cast<const char*>(data), size);
    const auto request = vantarel::parseIconUrl(url);
    if (!request) return 0;
    if (request->id.empty() || request->id.find('\0') != std::string::npos) std::abort();
    if (request->cssSize < vantarel::kMinIconSize || request->cssSize > vantarel::kMaxIconSize) std::abort();
    const bool app = request->kind == IconRequest::Kind::App;
    if (app && (request->id.find('/') != std::string::npos || !request->id.ends_with(".desktop"))) std::abort();
    const std::string again = std::string("vantarel-icon://") + (app ? "app/" : "link/") +
                              vantarel::percentEncoded(request->id) + "?s=" + std::to_string(request->cssSize);
    if (vantarel::parseIconUrl(again) != request) std::abort();
    return 0;
}
