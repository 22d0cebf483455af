// The bridge scripts and script calls that core builds, run in the browser's JavaScript
// engine: the calls must hand the page exactly the values they were built from, and the
// scripts must parse and honour the hosts spliced into them.

#include <jsc/jsc.h>

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/browser/web_bridge_script.hpp"
#include "tests/support/hostile_script_values.hpp"

namespace quendra {
namespace {

// Deleter for the engine's objects, which are reference counted by GObject; unique_ptr does not
// call it for null.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// Takes over a reference the caller already owns and adds none, so it must not wrap a pointer that
// is merely borrowed.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// One JavaScript context for the object's lifetime. Globals set by one run() are still there for
// the next, which is how the tests install page functions first and inspect what they recorded
// later.
class JsEngine {
  public:
    JsEngine() : context_(jsc_context_new()) {}

    // Runs code; an exception it throws fails the test.
    GObjectPtr<JSCValue> run(const std::string& code) {
        // The length is passed explicitly, so a NUL character inside the code does not cut it
        // short.
        GObjectPtr<JSCValue> result(
            jsc_context_evaluate(context_.get(), code.data(), gssize(code.size())));
        // The context keeps ownership of the exception, so it is not released here. Clearing it
        // stops the next run() from reporting the same one again.
        if (JSCException* exception = jsc_context_get_exception(context_.get())) {
            ADD_FAILURE() << "JavaScript exception: " << jsc_exception_get_message(exception);
            jsc_context_clear_exception(context_.get());
        }
        return result;
    }

    // The value of an expression as UTF-8 text, NUL characters included.
    std::string text(const std::string& expression) {
        auto value = run(expression);
        GBytes* bytes = jsc_value_to_string_as_bytes(value.get());
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        // Copies the text before the bytes that hold it are released.
        std::string result(data, size);
        g_bytes_unref(bytes);
        return result;
    }

    // The value crosses as JSON text, so the expression must be one that JSON can express;
    // undefined, for instance, gives text that does not parse.
    nlohmann::json json(const std::string& expression) {
        return nlohmann::json::parse(text("JSON.stringify(" + expression + ")"));
    }

    // An empty string when the script is valid, else the engine's report.
    std::string syntaxErrors(const std::string& script) {
        JSCException* raw = nullptr;
        // Only parses the script and runs nothing. The 1 is the line number from which the report
        // counts.
        const auto result =
            jsc_context_check_syntax(context_.get(), script.data(), gssize(script.size()),
                                     JSC_CHECK_SYNTAX_MODE_SCRIPT, "bridge.js", 1, &raw);
        // The exception handed out here belongs to the caller, unlike the one run() reads from the
        // context.
        GObjectPtr<JSCException> exception(raw);
        if (result == JSC_CHECK_SYNTAX_RESULT_SUCCESS) return {};
        if (!exception) return "syntax check failed";
        char* report = jsc_exception_report(exception.get());
        std::string text(report);
        g_free(report);
        return text;
    }

  private:
    GObjectPtr<JSCContext> context_;
};

TEST(WebBridgeScriptJsTest, FillLoginCallHandsThePageTheExactValues) {
    JsEngine js;
    // Without the page function the call does nothing, and throws nothing.
    EXPECT_TRUE(jsc_value_is_undefined(
        js.run("var window = globalThis; " + WebBridgeScript::fillLoginCall("a", "b")).get()));

    // Stands in for the page's own function: it records its arguments and returns a fixed answer,
    // so both directions of the call can be checked.
    js.run(
        "window.__qdDesktopFillLogin = function (email, password) {"
        "  window.received = [email, password]; return { ok: false, reason: 'not_on_login' }; };");
    for (const std::string& value : test::hostileScriptValues()) {
        SCOPED_TRACE(value.substr(0, 60));
        // Clears the record, so a call that never reached the function cannot pass on the values
        // of the previous round.
        js.run("window.received = null;");
        // The "pw" prefix makes the two arguments differ, so swapping them would show.
        auto result = js.run(WebBridgeScript::fillLoginCall(value, "pw" + value));
        EXPECT_EQ(js.text("window.received.length"), "2");
        EXPECT_EQ(js.text("window.received[0]"), value);
        EXPECT_EQ(js.text("window.received[1]"), "pw" + value);
        // The page function's answer is the call's result.
        ASSERT_TRUE(jsc_value_is_object(result.get()));
        // The property comes as a new reference and its text as a new allocation, so each is
        // released here.
        GObjectPtr<JSCValue> reason(jsc_value_object_get_property(result.get(), "reason"));
        char* reasonText = jsc_value_to_string(reason.get());
        EXPECT_STREQ(reasonText, "not_on_login");
        g_free(reasonText);
    }
    // Bytes that are not valid UTF-8 cannot arrive unchanged; each case names the text the page
    // must receive instead.
    for (const auto& c : test::invalidUtf8Cases()) {
        js.run(WebBridgeScript::fillLoginCall(c.input, c.input));
        EXPECT_EQ(js.text("window.received[0]"), c.received);
        EXPECT_EQ(js.text("window.received[1]"), c.received);
    }
}

TEST(WebBridgeScriptJsTest, ApiRequestCallHandsThePageTheExactValues) {
    JsEngine js;
    // The arguments are copied into a real array, so the length check also catches an argument too
    // many.
    js.run(
        "var window = globalThis;"
        "window.__qdDesktopApiRequest = function () { window.received = "
        "Array.prototype.slice.call(arguments); };");
    for (const std::string& value : test::hostileScriptValues()) {
        SCOPED_TRACE(value.substr(0, 60));
        // Puts the value in three places of the body, as a string, as a list item and as an object
        // key, since each has to survive the trip into script source.
        const std::string body = nlohmann::json{
            {"note", value},
            {"list", {value, 1.5, true, nullptr}},
            {value, {{"x", value}}}}.dump();
        const auto call =
            WebBridgeScript::apiRequestCall(value, "POST" + value, "/api/" + value, body);
        ASSERT_TRUE(call.has_value());
        js.run(*call);
        EXPECT_EQ(js.text("window.received.length"), "4");
        EXPECT_EQ(js.text("window.received[0]"), value);
        EXPECT_EQ(js.text("window.received[1]"), "POST" + value);
        EXPECT_EQ(js.text("window.received[2]"), "/api/" + value);
        // Compares parsed values, so key order and spacing do not matter. If the page were given
        // the body as a string instead of an object, the two sides would differ.
        EXPECT_EQ(js.json("window.received[3]"), nlohmann::json::parse(body));
    }
    for (const auto& c : test::invalidUtf8Cases()) {
        // Without a body the page function still gets a fourth argument, null.
        js.run(*WebBridgeScript::apiRequestCall(c.input, "GET", c.input, std::nullopt));
        EXPECT_EQ(js.text("window.received[0]"), c.received);
        EXPECT_EQ(js.text("window.received[2]"), c.received);
        EXPECT_EQ(js.text("window.received[3]"), "null");
    }
}

// The two set-ups differ in kind: here app and API share one address with a port, while in
// production the API has a host of its own under the product's domain.
const WebBridgeScript::Configuration demo{"127.0.0.1", "http://127.0.0.1:8470", ""};
const WebBridgeScript::Configuration production{"app.quendra.example",
                                                "https://api.quendra.example", "quendra.example"};

TEST(WebBridgeScriptJsTest, ScriptsAreValidJavaScript) {
    JsEngine js;
    // The hosts are spliced into the source, so validity is checked for each configuration; the
    // relay takes none and is the same each time.
    for (const auto& configuration : {WebBridgeScript::configuration(), demo, production}) {
        for (const std::string& script : {WebBridgeScript::earlyBridgeSource(configuration),
                                          WebBridgeScript::bridgeSource(configuration),
                                          WebBridgeScript::relaySource()}) {
            EXPECT_EQ(js.syntaxErrors(script), "");
        }
    }
}

// Just enough of a page for the early bridge: its location, local storage, the document
// event that carries messages to the relay, XMLHttpRequest and fetch, each recording what reaches it.
constexpr const char* pageStubs = R"js(
var window = globalThis;
window.messages = [];
window.requests = [];
window.CustomEvent = function (type, init) { this.type = type; this.detail = init.detail; };
window.document = { dispatchEvent: function (event) {
  if (event.type === 'quendra:bridge-message') window.messages.push(JSON.parse(event.detail));
  return true;
} };
window.localStorage = { getItem: function () { return null; } };
window.addEventListener = function () {};
window.XMLHttpRequest = function () {};
window.XMLHttpRequest.prototype.open = function () {};
window.XMLHttpRequest.prototype.setRequestHeader = function () {};
window.nextAnswer = { status: 200, text: '{"success":true}' };
window.fetch = function (address, options) {
  window.requests.push({ address: String(address), options: options || null });
  var answer = window.nextAnswer;
  return Promise.resolve({ ok: answer.status >= 200 && answer.status < 300, status: answer.status,
    text: function () { return Promise.resolve(answer.text); } });
};
// Origins of absolute, scheme-relative and path-relative addresses, as URL gives them.
window.URL = function (address, base) {
  var absolute = /^([a-z][a-z0-9+.-]*):\/\/([^\/?#\\]*)/i.exec(address);
  var schemeRelative = /^[\/\\]{2}([^\/?#\\]*)/.exec(address);
  if (absolute) this.origin = absolute[1].toLowerCase() + '://' + absolute[2].toLowerCase();
  else if (schemeRelative) this.origin = base.split(':')[0] + '://' + schemeRelative[1].toLowerCase();
  else this.origin = base;
};
function pageFetch(address) {
  window.fetch(address, { headers: { Authorization: 'Bearer token-for ' + address } });
}
)js";

class EarlyBridgeJsTest : public ::testing::Test {
  protected:
    // The order matters: the script looks at the location as it loads and wraps the stubbed fetch
    // and XMLHttpRequest, so all of them must exist first. Both strings go between single quotes
    // and must not contain one.
    void openPage(const WebBridgeScript::Configuration& configuration, const std::string& hostname,
                  const std::string& origin) {
        js.run(pageStubs);
        js.run("window.location = { hostname: '" + hostname + "', origin: '" + origin + "' };");
        js.run(WebBridgeScript::earlyBridgeSource(configuration));
    }

    // The address and bearer of the request that an API call through the bridge makes.
    std::pair<std::string, std::string> apiRequestTarget() {
        // Empties the request list first, so that fetches made earlier by the page are not
        // counted. The answer passes through promises, which the engine settles before the next
        // script runs, so callers can read the resulting message straight away.
        js.run(
            "window.requests = []; window.__qdDesktopApiRequest('r', 'GET', "
            "'/api/file-note-templates', null);");
        // Anything but exactly one request gives a pair of empty strings, which fails the
        // comparison in the caller.
        if (js.text("window.requests.length") != "1") return {};
        return {js.text("window.requests[0].address"),
                js.text("window.requests[0].options.headers.Authorization")};
    }

    int messageCount(const std::string& type) {
        return std::stoi(js.text("window.messages.filter(function (m) { return m.type === '" +
                                 type + "'; }).length"));
    }

    JsEngine js;
};

TEST_F(EarlyBridgeJsTest, InstallsOnlyOnTheConfiguredHostAndOnlyOnce) {
    openPage(production, "127.0.0.3", "http://127.0.0.3");
    EXPECT_EQ(js.text("typeof window.__qdDesktopApiRequest"), "undefined");

    JsEngine second;
    second.run(pageStubs);
    // The host is written in mixed case and still has to match the configured lower-case one.
    second.run(
        "window.location = { hostname: 'APP.Quendra.example', origin: "
        "'https://app.quendra.example' };");
    second.run(WebBridgeScript::earlyBridgeSource(production));
    // Remembers the fetch that the first run left behind. A second run that wrapped it again would
    // put a different function in its place, and the comparison below would be false.
    second.run("window.firstFetch = window.fetch;");
    second.run(WebBridgeScript::earlyBridgeSource(production));
    EXPECT_EQ(second.text("typeof window.__qdDesktopApiRequest"), "function");
    EXPECT_EQ(second.text("window.fetch === window.firstFetch"), "true");
}

TEST_F(EarlyBridgeJsTest, DemoOriginWithAPortCarriesTheApi) {
    openPage(demo, "127.0.0.1", "http://127.0.0.1:8470");
    // No bearer has been seen yet, so the bridge itself answers with status 401 and
    // "waiting_for_token".
    js.run("window.__qdDesktopApiRequest('r0', 'GET', '/api/x', null);");
    EXPECT_EQ(
        js.json("window.messages"),
        nlohmann::json::parse(R"([{"type":"apiResponse","requestId":"r0","ok":false,"status":401,)"
                              R"("error":"waiting_for_token"}])"));

    for (const char* foreign : {"http://127.0.0.1:8471/api/me", "https://127.0.0.1:8470/api/me",
                                "http://127.0.0.3:8470/api/me", "http://127.0.0.1/api/me"}) {
        js.run(std::string("pageFetch('") + foreign + "');");
    }
    EXPECT_EQ(messageCount("authTokenReady"), 0);

    js.run("pageFetch('http://127.0.0.1:8470/api/clients/getAllClients');");
    EXPECT_EQ(messageCount("authTokenReady"), 1);
    // The stub's tokens contain the address they were sent to, so the expected bearer proves which
    // fetch it was taken from.
    EXPECT_EQ(apiRequestTarget(),
              std::make_pair(
                  std::string("http://127.0.0.1:8470/api/file-note-templates"),
                  std::string("Bearer token-for http://127.0.0.1:8470/api/clients/getAllClients")));
    // The stubbed answer's text is valid JSON, so it arrives parsed in body and rawText is null.
    EXPECT_EQ(
        js.json("window.messages[window.messages.length - 1]"),
        nlohmann::json::parse(R"({"type":"apiResponse","requestId":"r","ok":true,"status":200,)"
                              R"("body":{"success":true},"rawText":null})"));
}

TEST_F(EarlyBridgeJsTest, ProductionAcceptsApiHostsOfTheProductDomainOnly) {
    openPage(production, "app.quendra.example", "https://app.quendra.example");
    // Near misses: an added port, the product's name inside a longer host, a foreign domain, plain
    // http, a scheme-relative address, a backslash form, and the app's own host. After C++ and
    // JavaScript unescaping, the backslash form reads /\evil.test/me, which resolves to the host
    // evil.test although it looks like a path.
    for (const char* foreign :
         {"https://api.quendra.example:8443/me", "https://api.quendra.example.evil.test/me",
          "https://api.evil.test/me", "http://api.quendra.example/me", "//evil.test/me",
          "/\\\\evil.test/me", "https://app.quendra.example/me"}) {
        js.run(std::string("pageFetch('") + foreign + "');");
    }
    // The same rule has to hold for XMLHttpRequest, where the address and the bearer arrive in two
    // separate calls.
    js.run(
        "var request = new window.XMLHttpRequest(); request.open('GET', 'https://evil.test/me');"
        "request.setRequestHeader('Authorization', 'Bearer xhr-foreign');");
    EXPECT_EQ(messageCount("authTokenReady"), 0);

    js.run("pageFetch('https://API-EU.quendra.example/v1/me');");
    EXPECT_EQ(messageCount("authTokenReady"), 1);
    EXPECT_EQ(apiRequestTarget(),
              std::make_pair(std::string("https://api-eu.quendra.example/api/file-note-templates"),
                             std::string("Bearer token-for https://API-EU.quendra.example/v1/me")));
}

// A relative address resolves to the app's host, which is refused as an API host when written in
// full. The token is recorded all the same, and the bridge's request goes to the configured API
// origin.
TEST_F(EarlyBridgeJsTest, ProductionRecordsABearerOnARelativeAddress) {
    openPage(production, "app.quendra.example", "https://app.quendra.example");
    // The header name in lower case and the stray spaces test the parsing: "  bearer
    // relative-token " has to come out as "Bearer relative-token".
    js.run(
        "var request = new window.XMLHttpRequest(); request.open('GET', '/api/me');"
        "request.setRequestHeader('authorization', '  bearer   relative-token ');");
    EXPECT_EQ(messageCount("authTokenReady"), 1);
    EXPECT_EQ(apiRequestTarget(),
              std::make_pair(std::string("https://api.quendra.example/api/file-note-templates"),
                             std::string("Bearer relative-token")));
}

TEST_F(EarlyBridgeJsTest, ATokenRejectedWithA401IsAnnouncedAgainWhenNextSeen) {
    openPage(demo, "127.0.0.1", "http://127.0.0.1:8470");
    // Two different tokens give a single announcement, yet the later one is used, as the request
    // below shows with "token-for /api/b".
    js.run("pageFetch('/api/a'); pageFetch('/api/b');");
    EXPECT_EQ(messageCount("authTokenReady"), 1);

    js.run("window.nextAnswer = { status: 401, text: 'expired' };");
    EXPECT_EQ(apiRequestTarget().second, "Bearer token-for /api/b");
    // The text "expired" is not JSON, so body is null and the text itself goes into rawText.
    EXPECT_EQ(
        js.json("window.messages[window.messages.length - 1]"),
        nlohmann::json::parse(R"({"type":"apiResponse","requestId":"r","ok":false,"status":401,)"
                              R"("body":null,"rawText":"expired"})"));
    // The 401 made the bridge forget its token, so it is back to answering as it did before any
    // was seen.
    js.run("window.__qdDesktopApiRequest('after', 'GET', '/api/x', null);");
    EXPECT_EQ(js.text("window.messages[window.messages.length - 1].error"), "waiting_for_token");

    js.run("pageFetch('/api/c');");
    EXPECT_EQ(messageCount("authTokenReady"), 2);
}

TEST_F(EarlyBridgeJsTest, ClientListIsCompactedBeforeItCrossesToNativeCode) {
    openPage(demo, "127.0.0.1", "http://127.0.0.1:8470");
    js.run("pageFetch('/api/me');");
    // Six rows shrink to three. The first is read from its nested dataList, trimmed to "g1" and
    // "First", and loses its photo. The second repeats g1 and is dropped, as are the blank id and
    // the null. The number 7 becomes the text "7", and a missing or blank name becomes "Client".
    js.run(R"js(window.nextAnswer = { status: 200, text: JSON.stringify({ success: true, data: [
      { dataList: { clientGroupId: ' g1 ', clientGroupDisplayName: ' First ', photo: 'data:image/png;base64,AAAA' } },
      { clientGroupId: 'g1', clientName: 'Duplicate' },
      { idGroup: 7 },
      { id: '  ', clientName: 'No id' },
      null,
      { id: 'g3', displayName: '   ' }
    ] }) };)js");
    // The query string is there to show that the client list is recognised by its path alone.
    js.run(
        "window.__qdDesktopApiRequest('list', 'GET', '/api/clients/getAllClients?full=1', null);");
    EXPECT_EQ(js.json("window.messages[window.messages.length - 1].body"),
              nlohmann::json::parse(R"({"success":true,"data":[{"id":"g1","name":"First"},)"
                                    R"({"id":"7","name":"Client"},{"id":"g3","name":"Client"}]})"));
}

}  // namespace
}  // namespace quendra

namespace quendra {
namespace {

// The relay in a page stub: its document's event listeners and the native handler.
class RelayJsTest : public ::testing::Test {
  protected:
    // Builds a frame whose window.top is either itself or some other object, which is how the
    // relay tells the page from a frame within it. The relay runs last, as it registers its
    // listeners while loading.
    void openFrame(bool isTop, const std::string& origin) {
        js.run(
            "var window = globalThis; window.posted = []; window.listeners = [];"
            "window.top = " + std::string(isTop ? "window" : "{}") + ";"
            "window.location = { origin: '" + origin + "' };"
            "window.document = { addEventListener: function (type, listener) {"
            "  window.listeners.push({ type: type, listener: listener }); } };"
            "window.webkit = { messageHandlers: { quendra: { postMessage: function (envelope) {"
            "  window.posted.push(JSON.stringify(envelope)); } } } };");
        js.run(WebBridgeScript::relaySource());
    }
    // Takes JavaScript source, not a value: a text detail has to bring its own quotes, and an
    // object literal is delivered as an object.
    void dispatch(const std::string& detailExpression) {
        js.run("window.listeners.forEach(function (l) { if (l.type === 'quendra:bridge-message') "
               "l.listener({ detail: " + detailExpression + " }); });");
    }

    JsEngine js;
};

TEST_F(RelayJsTest, HandsOnEachMessageWithThePageOriginThatNoMessageCanOverride) {
    openFrame(true, "http://127.0.0.1:8470");
    // Of the three messages only this one is well formed; the others are text that is not JSON and
    // an object where text is expected. Its own origin claims an address without the port, and the
    // envelope must still carry the one from the page's location.
    dispatch(R"('{"type":"print","origin":"http://127.0.0.1"}')");
    dispatch("'not json'");
    dispatch("{ type: 'print' }");

    ASSERT_EQ(js.text("window.posted.length"), "1");
    const auto envelope = nlohmann::json::parse(js.text("window.posted[0]"));
    EXPECT_EQ(envelope["origin"], "http://127.0.0.1:8470");
    EXPECT_EQ(envelope["message"]["type"], "print");
    EXPECT_EQ(WebBridgeScript::relaySource().find("</script>"), std::string::npos);
}

TEST_F(RelayJsTest, FramesInsideThePageHaveNoRelay) {
    openFrame(false, "http://127.0.0.1:8470");
    // With no listener registered, a message raised inside the frame has nothing to carry it to
    // native code.
    EXPECT_EQ(js.text("window.listeners.length"), "0");
}

}  // namespace
}  // namespace quendra
