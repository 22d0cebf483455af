// Page paths, which the web application and any link the Adviser follows decide.
#include "core/base/uuid.hpp"
#include "core/security/client_route_parser.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendra;
    const std::string_view path = fuzz::text(data, size);
    if (const auto id = ClientRouteParser::extractClientGroupId(path)) {
        fuzz::require(Uuid::parse(*id).has_value(), "a client group id is a whole UUID");
        fuzz::require(path.find(*id) != std::string_view::npos, "the id is taken from the path");
    }
    return 0;
}
