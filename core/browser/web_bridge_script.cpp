/*
 * Builds the script texts that run in the web application's pages: sources to inject and calls to
 * evaluate later. Values reach the scripts as literals made by scriptLiteral, mostly gathered in
 * one config object passed to a wrapping function. The source getters without arguments build
 * their text on first use and keep it for the life of the process. fillLoginCall does not look at
 * the page, so mayFillLoginAt has to be asked before its result is evaluated.
 */
#include "core/browser/web_bridge_script.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/base/unicode_text.hpp"
#include "core/browser/web_bridge_script_sources.hpp"
#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

using Json = nlohmann::ordered_json;

// JSON text that is also a JavaScript expression safe anywhere in a script: inside an HTML
// script element ("</script>", "<!--"), and where U+2028 and U+2029 would end a line.
// Those characters can only occur inside string literals of JSON text, so escaping them
// everywhere keeps the value. Invalid UTF-8 becomes U+FFFD rather than a broken literal.
std::string scriptLiteral(const Json& value) {
    // Writes one line without indentation and leaves non-ASCII characters as UTF-8 bytes, which is
    // why the loop has to look for U+2028 and U+2029 itself. The replace handler matters because
    // the default one throws on invalid UTF-8.
    const std::string json = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') {
            out += "\\u003c";
        } else if (c == '>') {
            out += "\\u003e";
        } else if (c == '&') {
            out += "\\u0026";
        } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                   (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            // U+2028 is the bytes E2 80 A8 and U+2029 is E2 80 A9, so the third byte tells them
            // apart.
            out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // Skips two of the three bytes; the loop's own increment passes the last.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string scriptLiteral(std::string_view text) {
    return scriptLiteral(Json(std::string(text)));
}

// Turns "example.com" into "example\.com"; an unescaped dot would match any character there.
std::string regexEscaped(std::string_view text) {
    constexpr std::string_view special = "\\^$.|?*+()[]{}/";
    std::string out;
    for (char c : text) {
        if (special.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string assemble(std::string_view body, const WebBridgeScript::Configuration& configuration) {
    const Json values = {
        {"handlerName", WebBridgeScript::messageHandlerName},
        {"relayEvent", WebBridgeScript::relayEventName},
        {"host", configuration.adviserHost},
        {"defaultApiOrigin", configuration.defaultApiOrigin},
        {"apiOriginPattern", WebBridgeScript::apiOriginPattern(configuration)},
        {"appName", AppConfig::appName},
    };
    // The strict directive counts only as the function's first statement, so nothing may be put
    // before it. bridgeCommon and the body share this one function, so the body can use what the
    // common part declares.
    std::string script = "(function (config) {\n'use strict';\n";
    script += web_bridge_script_sources::bridgeCommon;
    script += '\n';
    script += body;
    // The leading line break keeps a line comment at the end of the body from swallowing the
    // closing brace.
    script += "\n})(";
    script += scriptLiteral(values);
    script += ");\n";
    return script;
}

// The body is parsed and written out again rather than spliced, so that only a JSON value
// can reach the call; nesting is bounded because writing it out recurses.
std::optional<std::string> bodyLiteral(std::string_view bodyJSON) {
    int depth = 0;
    const Json::parser_callback_t measure = [&depth](int level, Json::parse_event_t event, Json&) {
        if (event == Json::parse_event_t::array_start ||
            event == Json::parse_event_t::object_start) {
            // Levels count from zero, so the outermost container gives 1 and [[1]] gives 2. A bare
            // number or string leaves the depth at 0.
            depth = std::max(depth, level + 1);
        }
        return depth <= WebBridgeScript::maxBodyDepth;
    };
    const Json body = Json::parse(bodyJSON, measure, false);
    // The depth is tested as well, because a container refused by the callback may merely be
    // dropped from a result that otherwise looks valid.
    if (body.is_discarded() || depth > WebBridgeScript::maxBodyDepth) return std::nullopt;
    return scriptLiteral(body);
}

}  // namespace

WebBridgeScript::Configuration WebBridgeScript::configuration() {
    // Filled by position: all three members are strings, so a changed order would still compile.
    return {std::string(AppConfig::adviserHost()), AppConfig::apiOrigin().origin(),
            std::string(AppConfig::apiHostDomain())};
}

std::string WebBridgeScript::apiOriginPattern(const Configuration& configuration) {
    if (configuration.apiHostDomain.empty())
        return "^" + regexEscaped(configuration.defaultApiOrigin) + "$";
    return "^https://api[a-z0-9-]*\\." + regexEscaped(configuration.apiHostDomain) + "$";
}

const std::string& WebBridgeScript::earlyBridgeSource() {
    static const std::string source = earlyBridgeSource(configuration());
    return source;
}

std::string WebBridgeScript::earlyBridgeSource(const Configuration& configuration) {
    return assemble(web_bridge_script_sources::earlyBridge, configuration);
}

const std::string& WebBridgeScript::bridgeSource() {
    static const std::string source = bridgeSource(configuration());
    return source;
}

std::string WebBridgeScript::bridgeSource(const Configuration& configuration) {
    return assemble(web_bridge_script_sources::bridge, configuration);
}

const std::string& WebBridgeScript::relaySource() {
    static const std::string source =
        std::string(web_bridge_script_sources::relay) + "(" +
        scriptLiteral(Json{{"handlerName", messageHandlerName}, {"relayEvent", relayEventName}}) +
        ");\n";
    return source;
}

std::string WebBridgeScript::fillLoginCall(std::string_view email, std::string_view password) {
    // The test before && makes the call do nothing, rather than throw, on a page where the
    // function is not installed.
    return "window.__qdDesktopFillLogin && window.__qdDesktopFillLogin(" + scriptLiteral(email) +
           ", " + scriptLiteral(password) + ");";
}

std::optional<std::string> WebBridgeScript::apiRequestCall(
    std::string_view requestId, std::string_view method, std::string_view path,
    std::optional<std::string_view> bodyJSON) {
    // An absent body reaches the page as null, the same as a body whose text is "null". An empty
    // text is not JSON and gives no call at all.
    std::string body = "null";
    if (bodyJSON) {
        auto literal = bodyLiteral(*bodyJSON);
        if (!literal) return std::nullopt;
        body = std::move(*literal);
    }
    return "window.__qdDesktopApiRequest && window.__qdDesktopApiRequest(" +
           scriptLiteral(requestId) + ", " + scriptLiteral(method) + ", " + scriptLiteral(path) +
           ", " + body + ");";
}

bool WebBridgeScript::mayFillLoginAt(const Url& pageURL) {
    // The host must be equal, so subdomains are refused, unlike the suffix match that navigation
    // uses.
    if (pageURL.host() != AppConfig::adviserHost()) return false;
    if (pageURL.scheme() != AppConfig::adviserOrigin().scheme()) return false;
    const std::string path = unicode_text::lowercased(pageURL.path());
    // Compared whole: "/Login/" passes after folding, "/login/reset" does not.
    return path == "/login" || path == "/login/";
}

bool WebBridgeScript::fillLoginSucceeded(std::string_view resultJSON) {
    const auto result = nlohmann::json::parse(resultJSON, nullptr, false);
    if (!result.is_object()) return true;
    const auto ok = result.find("ok");
    // {"ok":false} gives false, while {} and {"ok":"false"} give true. The end and type tests must
    // come first, as get<bool> would throw on a string.
    return ok == result.end() || !ok->is_boolean() || ok->get<bool>();
}

}  // namespace quendra
