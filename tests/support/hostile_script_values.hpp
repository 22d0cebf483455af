#pragma once

// Values that try to leave a string literal, the script call around it, or the HTML script
// element a script may sit in. Shared by the call-builder tests and their run in the
// JavaScript engine.

#include <string>
#include <vector>

namespace quendra::test {

inline std::vector<std::string> hostileScriptValues() {
    using namespace std::string_literals;
    std::string longValue;
    while (longValue.size() < 100000) longValue += "\"\\</script>\u2028\xE2\x80\xA9\0x\x7f\x1fé"s;
    return {
        "",
        "plain@example.com",
        R"(say "hi" and 'bye')",
        R"(back\slash\" \\u0041 \n)",
        "</script><script>alert(1)</script>",
        "</SCRIPT>",
        "<!-- x --> & &amp;",
        "line\u2028separator\u2029paragraph",
        "nul\0byte"s,
        "\n\r\t\b\f\x01\x1f\x7f",
        "Zoë Ångström 日本語 🎉 \U0010FFFF",
        "/api/clients/getAllClients?x=1&y=/2",
        R"("); alert(document.cookie); (")",
        "${template} `backtick`",
        longValue,
    };
}

// Invalid UTF-8 and what the page receives for it: each bad sequence becomes U+FFFD.
struct InvalidUtf8Case {
    std::string input;
    std::string received;
};

inline std::vector<InvalidUtf8Case> invalidUtf8Cases() {
    return {
        {"a\xFF"
         "b",
         "a\uFFFD"
         "b"},
        {"\xC3", "\uFFFD"},
        {"\xC3(", "\uFFFD("},
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"\xC0\xAF", "\uFFFD\uFFFD"},            // an overlong "/"
        {"\"\xFE</script>", "\"\uFFFD</script>"},
    };
}

}  // namespace quendra::test
