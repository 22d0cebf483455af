// The upload endpoint's answer: the first byte picks success and status, the rest is the
// body; the message is the body's text as the transport would carry it.
#include "core/meeting/desktop_api_client.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendra;
    if (size < 3) return 0;
    const bool ok = data[0] & 1;
    const int status = (data[1] << 8 | data[2]) % 600;
    const std::string_view rest = fuzz::text(data + 3, size - 3);
    (void)DesktopApiClient::interpretUploadResponse(ok, status, fuzz::json(rest),
                                                    std::string(rest));
    return 0;
}
