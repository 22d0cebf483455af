// Addresses that pages navigate to, link to or report: the navigation policy and the
// page-message origins are read through this parser.
#include "core/base/url.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendra;
    if (const auto url = Url::parse(fuzz::text(data, size))) {
        (void)url->pathExtension();
        const std::string origin = url->origin();
        fuzz::require(origin.rfind(url->scheme() + "://", 0) == 0,
                      "an origin starts with its scheme");
        if (const auto port = url->port())
            fuzz::require(*port >= 0 && *port <= 65535, "ports fit 16 bits");
    }
    return 0;
}
