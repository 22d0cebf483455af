// Page messages as the relay hands them over: any text a page can post.
#include "core/browser/page_message.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)quendra::PageMessage::fromEnvelope(quendra::fuzz::text(data, size), "127.0.0.1");
    return 0;
}
