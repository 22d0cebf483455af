/*
 * Registers the app site's sign-in routes, its pages and the test endpoints around them.
 * addSignInRoutes runs once at set-up; later each handler takes a DemoRequest and answers on its
 * message. The token handlers work on one AdviserSessions object, so a token issued by one route
 * can be checked, refreshed or ended by another. Handlers hold the server, sessions and switches
 * by reference, so these three must outlive the routes.
 */
#include "sign_in_routes.hpp"

#include "startup_mark_routes.hpp"

namespace quendra::demo {

namespace {

using nlohmann::json;

// Null when the request has no such header. The text belongs to the message's headers, so use it
// while the request is being handled and don't keep the pointer.
const char* authorizationOf(SoupServerMessage* message) {
    return soup_message_headers_get_one(soup_server_message_get_request_headers(message),
                                        "Authorization");
}

// Login, the test sign-in and /api/auth/me all send this same object, so a field added here
// reaches all three.
json adviserJson() {
    return {{"name", AdviserSessions::adviserName}, {"email", AdviserSessions::adviserEmail}};
}

void addRoute(DemoServer& server, const char* method, std::string path, DemoRouteHandler handle,
              bool matchesPrefix = false) {
    server.addRoute(
        DemoRoute{DemoSite::app, method, std::move(path), std::move(handle), matchesPrefix});
}

void addPage(DemoServer& server, std::string path, std::string page, bool matchesPrefix = false) {
    // The handler runs long after addPage has returned, so it owns its page name; only the server
    // is held by reference.
    addRoute(
        server, SOUP_METHOD_GET, std::move(path),
        [&server, page = std::move(page)](const DemoRequest& request) {
            server.respondWithPage(request.message, page);
        },
        matchesPrefix);
}

void signIn(const DemoRequest& request, AdviserSessions& sessions) {
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // and so ends in the 400 below.
    const json body = json::parse(requestBody(request.message), nullptr, false);
    // The object test must come first, because value() throws on any other JSON type. A missing
    // field defaults to null, which is not a string: {"email": "a@b"} without a password gets 400,
    // not 401.
    if (!body.is_object() || !body.value("email", json()).is_string() ||
        !body.value("password", json()).is_string()) {
        respondJson(request.message, SOUP_STATUS_BAD_REQUEST,
                    {{"success", false}, {"message", "Send the e-mail and password as JSON."}});
        return;
    }
    const auto token =
        sessions.signIn(body["email"].get<std::string>(), body["password"].get<std::string>());
    if (!token) {
        respondJson(request.message, SOUP_STATUS_UNAUTHORIZED,
                    {{"success", false}, {"message", "Incorrect e-mail or password."}});
        return;
    }
    respondJson(request.message, SOUP_STATUS_OK,
                {{"success", true}, {"data", {{"accessToken", *token}, {"user", adviserJson()}}}});
}

}  // namespace

// On failure the 401 has already been set on the message, so a caller must return at once and not
// answer again.
bool requireAdviser(const DemoRequest& request, const AdviserSessions& sessions) {
    if (sessions.validToken(authorizationOf(request.message))) return true;
    respondJson(request.message, SOUP_STATUS_UNAUTHORIZED,
                {{"success", false}, {"message", "Session expired. Please sign in again."}});
    return false;
}

void addSignInRoutes(DemoServer& server, AdviserSessions& sessions, const DemoSwitches& switches) {
    addRoute(server, SOUP_METHOD_GET, "/", [&server, &switches](const DemoRequest& request) {
        // The switch is read at each request, so a change made during a run shows at the next load
        // of the start page.
        const bool signsIn = switches.value("start") == "signed-in";
        const auto page = server.pageText(DemoSite::app, signsIn ? "/pages/signed-in-start.html" : "/");
        // Without page text the string is empty; withStartupProbe finds no head tag in it and adds
        // nothing.
        respond(request.message, SOUP_STATUS_OK, "text/html; charset=utf-8",
                withStartupProbe(page.value_or(""), switches));
    });
    addRoute(server, SOUP_METHOD_POST, "/__demo/sign-in-adviser",
             [&sessions, &switches](const DemoRequest& request) {
                 // This endpoint hands out a token without a password, so it answers 403 unless
                 // the switch has been set to signed-in.
                 if (switches.value("start") != "signed-in") {
                     respondJson(request.message, SOUP_STATUS_FORBIDDEN,
                                 {{"success", false}, {"message", "Set start=signed-in first."}});
                     return;
                 }
                 respondJson(request.message, SOUP_STATUS_OK,
                             {{"success", true},
                              {"data",
                               {{"accessToken", sessions.signInWithoutPassword()},
                                {"user", adviserJson()}}}});
             });
    // Both spellings are registered because neither route asks for prefix matching.
    addPage(server, "/login", "/pages/login.html");
    addPage(server, "/login/", "/pages/login.html");
    // The bridge compares the path in lower case; these let tests show it does.
    addPage(server, "/Login", "/pages/login.html");
    addPage(server, "/Login/", "/pages/login.html");
    addPage(server, "/dashboard", "/pages/dashboard.html");
    addPage(server, "/meetings", "/pages/meetings.html");
    // Every client route is one page that reads the client group from its own address.
    addPage(server, "/client/", "/pages/client.html", true);

    addRoute(server, SOUP_METHOD_POST, "/api/auth/login",
             [&sessions](const DemoRequest& request) { signIn(request, sessions); });
    addRoute(server, SOUP_METHOD_POST, "/api/auth/refresh",
             [&sessions](const DemoRequest& request) {
                 // The old token comes from the Authorization header; the request body is not
                 // read.
                 const auto token = sessions.refresh(authorizationOf(request.message));
                 if (!token) {
                     requireAdviser(request, sessions);
                     return;
                 }
                 respondJson(request.message, SOUP_STATUS_OK,
                             {{"success", true}, {"data", {{"accessToken", *token}}}});
             });
    addRoute(server, SOUP_METHOD_POST, "/api/auth/logout", [&sessions](const DemoRequest& request) {
        // There is no requireAdviser check here, so signing out with an expired token does not end
        // in a 401.
        sessions.signOut(authorizationOf(request.message));
        respondJson(request.message, SOUP_STATUS_OK, {{"success", true}});
    });
    addRoute(server, SOUP_METHOD_GET, "/api/auth/me", [&sessions](const DemoRequest& request) {
        // requireAdviser has already written the 401, and a second answer would replace it.
        if (!requireAdviser(request, sessions)) return;
        respondJson(request.message, SOUP_STATUS_OK, {{"success", true}, {"data", adviserJson()}});
    });

    addRoute(server, SOUP_METHOD_GET, "/__demo/last-token",
             [&sessions](const DemoRequest& request) {
                 // Before any token has been issued the answer is {"token": null}. Both arms of
                 // the conditional are json, so they share one type.
                 const auto& token = sessions.lastIssued();
                 respondJson(request.message, SOUP_STATUS_OK,
                             {{"token", token ? json(*token) : json()}});
             });
    addRoute(server, SOUP_METHOD_POST, "/__demo/expire-tokens",
             [&sessions](const DemoRequest& request) {
                 sessions.expireAll();
                 respondJson(request.message, SOUP_STATUS_OK, {{"expired", true}});
             });
}

}  // namespace quendra::demo
