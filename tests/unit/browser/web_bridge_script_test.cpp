/*
 * Checks the script texts that WebBridgeScript builds for a web page, and its decisions around
 * filling in a login. No script is run: callArguments() and scriptConfiguration() cut the spliced
 * values out of the text and parse them as JSON, and expectScriptSafe() scans for characters that
 * could break out of a literal. Hostile and malformed values go in through the builders and must
 * come back as the same data or as replacement characters, or be refused. The origin pattern is
 * tried as a regular expression, and the login rules are tables of cases.
 */
#include "core/browser/web_bridge_script.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "core/configuration/app_config.hpp"
#include "tests/support/hostile_script_values.hpp"

namespace quendra {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::string_literals;

// Both prefixes are written out here, so renaming a page function breaks these tests. The && guard
// makes the call do nothing on a page that has not defined the function.
constexpr std::string_view fillPrefix =
    "window.__qdDesktopFillLogin && window.__qdDesktopFillLogin(";
constexpr std::string_view apiPrefix =
    "window.__qdDesktopApiRequest && window.__qdDesktopApiRequest(";

// The arguments of a call text, read back as JSON: each argument is one JSON value.
Json callArguments(const std::string& call, std::string_view prefix) {
    EXPECT_TRUE(call.starts_with(prefix)) << call.substr(0, 80);
    EXPECT_TRUE(call.ends_with(");"));
    // The 2 is the length of the closing ");". Putting the rest in brackets turns the argument
    // list into one JSON array, so "a", null is parsed as ["a", null].
    const std::string arguments = call.substr(prefix.size(), call.size() - prefix.size() - 2);
    // With exceptions switched off, a parse failure returns a discarded value, which is not an
    // array and so fails the next check instead of throwing.
    const Json decoded = Json::parse("[" + arguments + "]", nullptr, false);
    EXPECT_TRUE(decoded.is_array()) << "arguments are not JSON values";
    return decoded;
}

// Nothing in the text can end a line, a string literal's line, or an HTML script element.
void expectScriptSafe(const std::string& text) {
    std::size_t i = 0;
    // The cast matters where char is signed: bytes of 0x80 and above would be negative and count
    // as control characters. U+2028 and U+2029 take three bytes each in UTF-8, hence the
    // comparison of three.
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x20 &&
           text.compare(i, 3, "\u2028") != 0 && text.compare(i, 3, "\u2029") != 0) {
        ++i;
    }
    EXPECT_EQ(i, text.size()) << "raw line terminator or control character at " << i;
    // Banning both angle brackets outright covers a closing script tag as well as an HTML comment
    // opener.
    EXPECT_EQ(text.find_first_of("<>"), std::string::npos);
}

TEST(WebBridgeScriptCallTest, CallTextsHaveTheirExactForm) {
    EXPECT_EQ(
        WebBridgeScript::fillLoginCall("ann@example.com", "pw"),
        R"(window.__qdDesktopFillLogin && window.__qdDesktopFillLogin("ann@example.com", "pw");)");
    EXPECT_EQ(WebBridgeScript::apiRequestCall(
                  "id-1", "POST", "/api/meeting-artifacts/desktop-upload", R"({"a":1})"),
              R"(window.__qdDesktopApiRequest && window.__qdDesktopApiRequest("id-1", "POST", )"
              R"("/api/meeting-artifacts/desktop-upload", {"a":1});)");
    // A request without a body still passes four arguments, with null as the last.
    EXPECT_EQ(
        WebBridgeScript::apiRequestCall("id-2", "GET", "/api/file-note-templates", std::nullopt),
        R"(window.__qdDesktopApiRequest && window.__qdDesktopApiRequest("id-2", "GET", )"
        R"("/api/file-note-templates", null);)");
}

TEST(WebBridgeScriptCallTest, FillLoginPassesHostileValuesUnchanged) {
    for (const std::string& value : test::hostileScriptValues()) {
        SCOPED_TRACE(value.substr(0, 60));
        // The "pw:" in front makes the two arguments differ, so swapping email and password would
        // be noticed.
        const std::string call = WebBridgeScript::fillLoginCall(value, "pw:" + value);
        expectScriptSafe(call);
        const Json arguments = callArguments(call, fillPrefix);
        ASSERT_EQ(arguments.size(), 2u);
        EXPECT_EQ(arguments[0], value);
        EXPECT_EQ(arguments[1], "pw:" + value);
    }
}

TEST(WebBridgeScriptCallTest, ApiRequestPassesHostileValuesUnchanged) {
    for (const std::string& value : test::hostileScriptValues()) {
        SCOPED_TRACE(value.substr(0, 60));
        // The hostile value serves as a string, as an object key and inside an array, so escaping
        // is tried in each of these places.
        const std::string body =
            Json{{"note", value}, {value, Json::array({value, 1, nullptr})}}.dump();
        const auto call = WebBridgeScript::apiRequestCall(value, value, "/api/" + value, body);
        ASSERT_TRUE(call.has_value());
        expectScriptSafe(*call);
        const Json arguments = callArguments(*call, apiPrefix);
        ASSERT_EQ(arguments.size(), 4u);
        EXPECT_EQ(arguments[0], value);
        EXPECT_EQ(arguments[1], value);
        EXPECT_EQ(arguments[2], "/api/" + value);
        // ordered_json compares objects in key order, so this also fails if the body's keys are
        // rearranged.
        EXPECT_EQ(arguments[3], Json::parse(body));
    }
}

// Invalid bytes in a plain argument are replaced and the call is still built, whereas a body
// containing them is refused, as a later test shows.
TEST(WebBridgeScriptCallTest, InvalidUtf8ArrivesAsReplacementCharacters) {
    for (const auto& c : test::invalidUtf8Cases()) {
        SCOPED_TRACE(c.received);
        const std::string fill = WebBridgeScript::fillLoginCall(c.input, c.input);
        expectScriptSafe(fill);
        EXPECT_EQ(callArguments(fill, fillPrefix), Json::array({c.received, c.received}));

        const auto api = WebBridgeScript::apiRequestCall(c.input, "GET", c.input, std::nullopt);
        ASSERT_TRUE(api.has_value());
        expectScriptSafe(*api);
        EXPECT_EQ(callArguments(*api, apiPrefix),
                  Json::array({c.received, "GET", c.received, nullptr}));
    }
}

// Slashes must not turn into \/, and the keys stay in the order z, a, m although the body is
// written again without its spaces.
TEST(WebBridgeScriptCallTest, ApiRequestKeepsSlashesAndTheBodysOrder) {
    const auto call = WebBridgeScript::apiRequestCall(
        "r", "POST", "/api/clients/getAllClients", R"({"z": 1, "a": [true, 2.5, "x/y"], "m": {}})");
    ASSERT_TRUE(call.has_value());
    EXPECT_NE(call->find(R"("/api/clients/getAllClients")"), std::string::npos);
    EXPECT_NE(call->find(R"({"z":1,"a":[true,2.5,"x/y"],"m":{}})"), std::string::npos);
}

// A body is spliced in as script, not as a quoted string, so the fourth one would otherwise close
// the call and start a statement of its own. An empty body is refused too, unlike an absent one,
// which is sent as null.
TEST(WebBridgeScriptCallTest, ApiRequestRefusesABodyThatIsNotOneJsonValue) {
    const std::vector<std::string> bodies = {
        "",
        "{",
        "{} {}",
        R"({"a":1}); alert(1); ({)",
        "alert(1)",
        "{'a':1}",
        "\"unterminated",
        "\"bad \xFF utf-8\"",
        std::string(WebBridgeScript::maxBodyDepth + 1, '[') +
            std::string(WebBridgeScript::maxBodyDepth + 1, ']'),
        std::string(200000, '[') + std::string(200000, ']'),
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 40));
        EXPECT_EQ(WebBridgeScript::apiRequestCall("r", "POST", "/p", body), std::nullopt);
    }
}

TEST(WebBridgeScriptCallTest, ApiRequestAcceptsAnyJsonValueUpToTheDepthLimit) {
    // Exactly maxBodyDepth arrays must pass, while the refusal test uses one more; together they
    // fix the limit from both sides.
    const std::string deepest = std::string(WebBridgeScript::maxBodyDepth, '[') +
                                std::string(WebBridgeScript::maxBodyDepth, ']');
    for (const std::string& body : {deepest, "null"s, "\"text\""s, "[1,2]"s, " {\"a\" : null} "s}) {
        SCOPED_TRACE(body.substr(0, 40));
        const auto call = WebBridgeScript::apiRequestCall("r", "POST", "/p", body);
        ASSERT_TRUE(call.has_value());
        EXPECT_EQ(callArguments(*call, apiPrefix)[3], Json::parse(body));
    }
}

// The configuration object a script text ends with: "})(<configuration>);".
Json scriptConfiguration(const std::string& script) {
    // The last match is taken because the script may contain the same characters earlier, so a
    // configured value must not contain them. The 6 is three characters for "})(" and three for
    // ");\n": in "})({});\n", 8 - 0 - 6 leaves the 2 characters of "{}".
    const std::size_t start = script.rfind("})(");
    EXPECT_NE(start, std::string::npos);
    EXPECT_TRUE(script.ends_with(");\n"));
    return Json::parse(script.substr(start + 3, script.size() - start - 6), nullptr, false);
}

TEST(WebBridgeScriptSourceTest, ScriptsCarryTheConfiguredValues) {
    // The key order matters, since ordered_json compares it. The pattern comes from the function
    // under test, so this shows that it is carried into the script; what it matches is tested
    // further down.
    const Json expected = {
        {"handlerName", "quendra"},
        {"relayEvent", "quendra:bridge-message"},
        {"host", AppConfig::adviserHost()},
        {"defaultApiOrigin", AppConfig::apiOrigin().origin()},
        {"apiOriginPattern", WebBridgeScript::apiOriginPattern(WebBridgeScript::configuration())},
        {"appName", "Quendra"},
    };
    for (const std::string* script :
         {&WebBridgeScript::earlyBridgeSource(), &WebBridgeScript::bridgeSource()}) {
        EXPECT_TRUE(script->starts_with("(function (config) {"));
        EXPECT_EQ(scriptConfiguration(*script), expected);
    }
    EXPECT_NE(WebBridgeScript::earlyBridgeSource().find("'__qdMacEarlyBridgeInstalled'"),
              std::string::npos);
    EXPECT_NE(WebBridgeScript::bridgeSource().find("'__qdMacBridgeInstalled'"), std::string::npos);
}

TEST(WebBridgeScriptSourceTest, ConfigurationIsSplicedAsALiteral) {
    const WebBridgeScript::Configuration hostile{"h\"</script>\u2028", "https://api.x\\\"",
                                                 "x\n.example"};
    for (const std::string& script :
         {WebBridgeScript::earlyBridgeSource(hostile), WebBridgeScript::bridgeSource(hostile)}) {
        const Json configuration = scriptConfiguration(script);
        EXPECT_EQ(configuration["host"], hostile.adviserHost);
        EXPECT_EQ(configuration["defaultApiOrigin"], hostile.defaultApiOrigin);
        const std::size_t start = script.rfind("})(");
        // The scan begins at the configuration because the script before it may have line breaks
        // of its own. The final newline is left out for the same reason.
        expectScriptSafe(script.substr(start, script.size() - start - 1));
    }
}

bool matchesApiOrigin(const WebBridgeScript::Configuration& configuration,
                      const std::string& origin) {
    const std::regex pattern(WebBridgeScript::apiOriginPattern(configuration),
                             std::regex::ECMAScript | std::regex::icase);
    // A search accepts a match anywhere in the text, so the pattern has to anchor both ends
    // itself; otherwise origins with something before or after would pass.
    return std::regex_search(origin, pattern);
}

TEST(WebBridgeScriptSourceTest, ApiOriginPatternOfAProductDomain) {
    const WebBridgeScript::Configuration production{
        "app.quendra.example", "https://api.quendra.example", "quendra.example"};
    for (const char* origin : {"https://api.quendra.example", "https://API-EU2.Quendra.Example",
                               "https://apistaging.quendra.example"}) {
        EXPECT_TRUE(matchesApiOrigin(production, origin)) << origin;
    }
    // The host must be a single label starting with "api" directly before the domain, over https
    // and without port or path. The "quendraxexample" case fails if the dot is left unescaped in
    // the pattern.
    for (const char* origin :
         {"https://api.quendra.example:8443", "https://api.quendra.example/",
          "http://api.quendra.example", "https://api.eu.quendra.example",
          "https://api.quendra.example.evil.test", "https://api.quendraxexample",
          "https://app.quendra.example", "https://myapi.quendra.example",
          "https://api_x.quendra.example", " https://api.quendra.example"}) {
        EXPECT_FALSE(matchesApiOrigin(production, origin)) << origin;
    }
}

TEST(WebBridgeScriptSourceTest, ApiOriginPatternWithoutADomainIsTheDefaultOriginAlone) {
    // An empty domain leaves the default origin, port included, as the one match. 84700 tests the
    // end anchor and 127x0x0x1 the escaped dots.
    const WebBridgeScript::Configuration demo{"127.0.0.1", "http://127.0.0.1:8470", ""};
    EXPECT_TRUE(matchesApiOrigin(demo, "http://127.0.0.1:8470"));
    for (const char* origin :
         {"http://127.0.0.1:84700", "http://127.0.0.1:8470/", "https://127.0.0.1:8470",
          "http://127.0.0.1", "http://127x0x0x1:8470", "http://127.0.0.2:8470"}) {
        EXPECT_FALSE(matchesApiOrigin(demo, origin)) << origin;
    }
}

TEST(WebBridgeScriptSourceTest, ConfiguredDefaultApiOriginIsAnApiOrigin) {
    const auto configuration = WebBridgeScript::configuration();
    EXPECT_EQ(configuration.adviserHost, AppConfig::adviserHost());
    EXPECT_TRUE(matchesApiOrigin(configuration, configuration.defaultApiOrigin))
        << configuration.defaultApiOrigin;
}

}  // namespace
}  // namespace quendra

namespace quendra {
namespace {

TEST(WebBridgeScriptFill, ThePasswordGoesOnlyToTheWebApplicationsOwnLoginPage) {
    const std::string origin = AppConfig::adviserOrigin().origin();
    // The scheme is flipped from the configured one, so the case is a mismatch whether the
    // configuration uses http or https.
    const std::string otherScheme =
        AppConfig::adviserOrigin().scheme() == "https" ? "http://" : "https://";
    struct Case {
        std::string url;
        bool mayFill;
    };
    // Letter case, one trailing slash and the query do not matter, but a further path segment
    // does.
    const Case cases[] = {
        {origin + "/login", true},
        {origin + "/LOGIN/", true},
        {origin + "/login?next=%2Fclients", true},
        {origin + "/login/step-2", false},
        {origin + "/clients", false},
        {otherScheme + std::string(AppConfig::adviserHost()) + "/login", false},
        {"http://127.0.0.2/login", false},
        {"https://" + std::string(AppConfig::adviserHost()) + ".evil.test/login", false},
    };
    for (const auto& c : cases) {
        const auto url = Url::parse(c.url);
        // Each address has to parse first, so that a refusal comes from mayFillLoginAt() and not
        // from a malformed URL.
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(WebBridgeScript::mayFillLoginAt(*url), c.mayFill) << c.url;
    }
}

TEST(WebBridgeScriptFill, OnlyAnExplicitFalseOkMeansTheFormWasNotFilled) {
    struct Case {
        const char* answer;
        bool filled;
    };
    // The string "false", the number 0, an array and text that is not JSON all count as filled; it
    // takes an object whose ok is the boolean false to report a failure.
    const Case cases[] = {
        {R"({"ok":false,"reason":"not-login-route"})", false},
        {R"({"ok":true})", true},
        {R"({"ok":"false"})", true},
        {R"({"ok":0})", true},
        {R"({})", true},
        {"null", true},
        {"", true},
        {"undefined", true},
        {"[false]", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebBridgeScript::fillLoginSucceeded(c.answer), c.filled) << c.answer;
    }
}

}  // namespace
}  // namespace quendra
