// The client list answer of the API: any body a server or a page can produce.
#include <set>

#include "core/meeting/desktop_api_client.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendra;
    const auto groups =
        DesktopApiClient::parseClientGroups(true, fuzz::json(fuzz::text(data, size)));
    std::set<std::string> ids;
    for (const DesktopClientGroupOption& group : groups)
        fuzz::require(ids.insert(group.id).second, "client group ids are not repeated");
    return 0;
}
