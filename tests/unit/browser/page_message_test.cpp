/*
 * Checks how envelope text from a web page becomes a typed message, and how API answers find the
 * request waiting for them. The helper read() wraps a body and an origin into an envelope for
 * PageMessage::fromEnvelope, which yields a variant or nothing. Tests of PendingApiRequests finish
 * a request through answer(), fail() or failAll(), using the id that add() returned. Completions
 * record their arguments in local vectors, so the number of runs and their contents can be
 * compared.
 */
#include "core/browser/page_message.hpp"

#include <gtest/gtest.h>

#include "core/browser/pending_api_requests.hpp"

namespace quendra {
namespace {

using Json = nlohmann::json;

// The expected host has no port while the default origin carries one, so an accepted message also
// shows that the port takes no part in the host check.
std::optional<PageMessage::Case> read(const Json& message,
                                      std::string origin = "http://127.0.0.1:8470") {
    return PageMessage::fromEnvelope(Json{{"origin", origin}, {"message", message}}.dump(),
                                     "127.0.0.1");
}

TEST(PageMessage, OnlyWellFormedKnownMessagesFromTheAppHostAreRead) {
    const Json print{{"type", "print"}};
    EXPECT_TRUE(read(print));
    EXPECT_TRUE(read(print, "HTTP://127.0.0.1:8470")) << "hosts compare in any letter case";
    // The look-alike host begins with the whole expected host, so comparing prefixes would let it
    // pass. The text beside each outcome tells which row failed.
    const std::pair<std::optional<PageMessage::Case>, const char*> dropped[] = {
        {read(print, "http://127.0.0.3"), "a foreign frame's origin"},
        {read(print, "null"), "an opaque origin"},
        {read(print, "http://127.0.0.1.evil.test"), "a look-alike host"},
        {read(Json{{"type", "unknown"}}), "an unknown type"},
        {read(Json{{"type", 7}}), "a type that is not a string"},
        {read(Json::array({print})), "a body that is not an object"},
        {read(Json{{"type", "loginFormSubmitted"}, {"email", "a@b.c"}}),
         "a login without a password"},
        {read(Json{{"type", "downloadBlob"}, {"filename", 3}, {"base64", "AA=="}}),
         "a download whose name is not a string"},
        {read(Json{{"type", "apiResponse"}, {"ok", true}}), "an answer without a request id"},
        {PageMessage::fromEnvelope("{\"origin\":\"http://127.0.0.1\",\"message\":", "127.0.0.1"),
         "truncated JSON"},
    };
    for (const auto& [outcome, what] : dropped) EXPECT_FALSE(outcome.has_value()) << what;
}

TEST(PageMessage, DeeplyNestedBodiesAreDroppedUnread) {
    // The brackets are never closed, so this text is invalid as well as deep; the call has to come
    // back empty without running out of stack.
    std::string deep(100'000, '[');
    const std::string envelope =
        R"({"origin":"http://127.0.0.1","message":{"type":"print","x":)" + deep;
    EXPECT_FALSE(PageMessage::fromEnvelope(envelope, "127.0.0.1"));

    // This body is valid JSON, so depth alone can reject it: one empty array wrapped maxDepth
    // times gives maxDepth + 1 nested arrays, before the objects around them are counted.
    Json nested = Json::array();
    for (int level = 0; level < PageMessage::maxDepth; ++level) nested = Json::array({nested});
    EXPECT_FALSE(read(Json{{"type", "print"}, {"x", nested}}));
}

TEST(PageMessage, AuthStateTakesTheClientOfTheRouteOverTheStoredOne) {
    const std::string group = "6f1c2b8e-4c1d-4a5e-9a51-2f1f3d7b9c10";
    // The path names one client and the stored id another, so the result shows which wins. isDark
    // is a string, not a boolean, and reads as false; a null logoutReason becomes nullopt.
    const auto message = read(Json{{"type", "authState"},
                                   {"isAuthenticated", true},
                                   {"userName", "Alex"},
                                   {"userEmail", "alex@quendra.test"},
                                   {"logoutReason", nullptr},
                                   {"path", "/client/" + group + "/overview"},
                                   {"storedClientGroupId", "stored-group"},
                                   {"isDark", "yes"},
                                   {"title", "ignored"}});
    ASSERT_TRUE(message);
    const auto& snapshot = std::get<PageMessage::AuthState>(*message).snapshot;
    EXPECT_EQ(snapshot, WebAuthSnapshot(true, "Alex", "alex@quendra.test", std::nullopt,
                                        "/client/" + group + "/overview", false, group));

    // Without a path the snapshot falls back to "/", which names no client, so the stored id is
    // used.
    const auto elsewhere =
        read(Json{{"type", "authState"}, {"storedClientGroupId", "stored-group"}});
    const auto& fallback = std::get<PageMessage::AuthState>(*elsewhere).snapshot;
    EXPECT_EQ(fallback.path(), "/");
    EXPECT_FALSE(fallback.isAuthenticated());
    EXPECT_EQ(fallback.activeClientGroupId(), "stored-group");
}

TEST(PendingApiRequests, EachCompletionRunsOnceForItsOwnAnswer) {
    PendingApiRequests pending;
    std::vector<std::tuple<bool, int, std::optional<Json>, std::optional<std::string>>> calls;
    const auto record = [&](bool ok, int status, std::optional<Json> body,
                            std::optional<std::string> message) {
        calls.emplace_back(ok, status, std::move(body), std::move(message));
    };
    const std::string first = pending.add(record);
    const std::string second = pending.add(record);
    EXPECT_NE(first, second);

    const auto answer = read(Json{{"type", "apiResponse"},
                                  {"requestId", first},
                                  {"ok", true},
                                  {"status", 200},
                                  {"body", {{"success", true}}},
                                  {"rawText", "kept only when there is no error"}});
    EXPECT_TRUE(pending.answer(std::get<PageMessage::ApiResponse>(*answer)));
    EXPECT_FALSE(pending.answer(std::get<PageMessage::ApiResponse>(*answer))) << "answered already";
    EXPECT_FALSE(pending.fail(first, "late failure"));
    EXPECT_TRUE(pending.fail(second, "evaluation failed"));

    // Four attempts to finish two requests leave two calls: the repeated answer and the late
    // failure must not reach a completion.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0],
              std::make_tuple(true, 200, std::optional(Json{{"success", true}}),
                              std::optional<std::string>("kept only when there is no error")));
    EXPECT_EQ(calls[1], std::make_tuple(false, 0, std::optional<Json>(),
                                        std::optional<std::string>("evaluation failed")));
    EXPECT_EQ(pending.size(), 0u);
}

TEST(PendingApiRequests, AGonePageFailsEveryWaitingRequestOnceAndARetryWaitsAnew) {
    PendingApiRequests pending;
    std::vector<std::optional<std::string>> failures;
    std::string retry;
    const auto record = [&](bool ok, int status, std::optional<Json> body,
                            std::optional<std::string> message) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(body);
        failures.push_back(std::move(message));
    };
    const std::string first = pending.add(record);
    // This completion adds a request while failAll() is still running, so the store must cope with
    // being changed from inside a callback.
    pending.add([&](bool, int, std::optional<Json>, std::optional<std::string> message) {
        failures.push_back(std::move(message));
        // Asked again of the page that replaced the old one.
        retry = pending.add(record);
    });

    pending.failAll("page gone");
    // Both requests report the same text, so their order is not checked. The retry escapes the
    // failAll() that caused it and is the one request still waiting.
    EXPECT_EQ(failures, (std::vector<std::optional<std::string>>{"page gone", "page gone"}));
    EXPECT_EQ(pending.size(), 1u);
    EXPECT_FALSE(pending.fail(first, "late")) << "answered already";
    EXPECT_TRUE(pending.fail(retry, "second page gone"));
    EXPECT_EQ(failures.back(), "second page gone");
    EXPECT_EQ(pending.size(), 0u);
}

// The string "true" is not a boolean, and 1e12 does not fit a 32-bit int, so ok and status become
// false and 0. With both error and rawText present, error becomes the message.
TEST(PageMessage, ApiAnswerFieldsOfTheWrongKindFallBackToDefaults) {
    const auto answer = read(Json{{"type", "apiResponse"},
                                  {"requestId", "r"},
                                  {"ok", "true"},
                                  {"status", 1e12},
                                  {"body", Json::array({1})},
                                  {"error", "waiting_for_token"},
                                  {"rawText", "raw"}});
    const auto& response = std::get<PageMessage::ApiResponse>(*answer);
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.body) << "an array at top level is no body";
    EXPECT_EQ(response.message, "waiting_for_token");
}

}  // namespace
}  // namespace quendra
