// A meeting journal as a crash, a full disk or a damaged drive could leave it.
#include "core/meeting/meeting_journal.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendra;
    if (const auto record = MeetingJournal::read(fuzz::text(data, size))) {
        fuzz::require(!record->title().empty(), "a recovered meeting has a title");
        (void)record->toJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return 0;
}
