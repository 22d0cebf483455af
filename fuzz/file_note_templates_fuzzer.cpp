// The template list answer of the API.
#include "core/meeting/desktop_api_client.hpp"
#include "fuzz/fuzz_input.hpp"

// Input that is not JSON reaches the parser as an absent value, so that path must also yield a
// list whose options satisfy the check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendra;
    for (const DesktopFileNoteTemplateOption& option :
         DesktopApiClient::parseFileNoteTemplates(true, fuzz::json(fuzz::text(data, size))))
        fuzz::require(!option.id.empty() && !option.name.empty(),
                      "templates have an id and a name");
    return 0;
}
