// Runs on a private bus (tests/support/with_private_session_bus.sh) that stands in for
// the system bus: a fake polkit authority and a fake fingerprint daemon serve on it, and
// PAM checks passwords with a test module against a password file of the test's own.
#include "platform/security/local_authentication_service.hpp"

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <thread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/configuration/desktop_words.hpp"
#include "tests/support/fake_dbus_service.hpp"
#include "tests/support/pam_matrix_stack.hpp"
#include "tests/support/polkit_authority_interface.hpp"

namespace quendra {
namespace {

namespace fs = std::filesystem;

constexpr const char* kActionId = "com.quendra.Desktop.unlock";
constexpr const char* kSignInActionId = "com.quendra.Desktop.sign-in";
constexpr const char* kPamService = "quendra-test";
constexpr const char* kRightPassword = "correct horse";

// Only the two calls this test's daemon answers are declared. Both interfaces sit in one node,
// which is served at the manager's path and at the device's path alike.
const char* kFprintXml = R"xml(<node>
  <interface name="net.reactivated.Fprint.Manager">
    <method name="GetDefaultDevice"><arg type="o" direction="out"/></method></interface>
  <interface name="net.reactivated.Fprint.Device">
    <method name="ListEnrolledFingers"><arg type="s" direction="in"/>
      <arg type="as" direction="out"/></method></interface></node>)xml";

// Empty when the variable is unset, which SetUp turns into a failure before any service is built.
std::string busAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address ? address : "";
}

std::string userName() {
    return getpwuid(getuid())->pw_name;
}

// What the fake authority answers and what it was asked.
// `silent`: the agent never answers within the app's patience (the stand-in holds the
// call for longer than the answer time the test gives).
enum class AuthorityReply { authorized, dismissed, refused, noAgent, silent };
constexpr auto kAnswerTime = std::chrono::milliseconds(400);

struct AuthorityScript {
    AuthorityReply reply;
    std::string askedAction;
    guint32 askedPid = 0;
    guint32 askedFlags = 0;
    // The "email" detail the action's message names, if one was given.
    std::optional<std::string> askedEmail;
};

// The handler keeps a reference to `script`, so the script has to outlive the returned service.
// The tests declare the script first for that reason.
std::unique_ptr<testing::FakeDbusService> fakeAuthority(AuthorityScript& script) {
    return std::make_unique<testing::FakeDbusService>(
        busAddress(), "org.freedesktop.PolicyKit1", testing::polkitAuthorityXml,
        std::vector<std::string>{"/org/freedesktop/PolicyKit1/Authority"},
        [&script](const std::string&, const std::string&, GVariant* parameters, GError**) {
            GVariant* subject = nullptr;
            const char* action = nullptr;
            GVariant* given = nullptr;
            // The "@" items come back as references of our own and are released below; the "&s"
            // action is borrowed from `parameters`. The cancellation id at the end is skipped.
            g_variant_get(parameters, "(@(sa{sv})&s@a{ss}u&s)", &subject, &action, &given,
                          &script.askedFlags, nullptr);
            script.askedAction = action;
            const char* email = nullptr;
            // The looked-up text points into `given`, so it is copied before `given` is released.
            // A check without an e-mail sets the field back to nothing instead of leaving the
            // previous check's address there.
            script.askedEmail = g_variant_lookup(given, "email", "&s", &email)
                                    ? std::optional<std::string>(email)
                                    : std::nullopt;
            g_variant_unref(given);
            // The subject is a pair of a kind and a dictionary of properties; child 1 is the
            // dictionary. Without a "pid" of type u in it, `askedPid` keeps its earlier value.
            GVariant* fields = g_variant_get_child_value(subject, 1);
            g_variant_lookup(fields, "pid", "u", &script.askedPid);
            g_variant_unref(fields);
            g_variant_unref(subject);
            if (script.reply == AuthorityReply::silent)
                std::this_thread::sleep_for(kAnswerTime * 4);
            GVariantBuilder details;
            g_variant_builder_init(&details, G_VARIANT_TYPE("a{ss}"));
            if (script.reply == AuthorityReply::dismissed) {
                g_variant_builder_add(&details, "{ss}", "polkit.dismissed", "true");
            }
            // The two booleans are "is authorized" and "is challenge". A missing agent gives
            // (false, true), a refusal (false, false) with no details, and a dismissal (false,
            // false) with the polkit.dismissed detail, which is all that tells it from a refusal.
            return g_variant_new("((bba{ss}))", script.reply == AuthorityReply::authorized,
                                 script.reply == AuthorityReply::noAgent, &details);
        });
}

class LocalAuthentication : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(busAddress().empty()) << "run under with_private_session_bus.sh";
        // The process id in the name keeps test processes running side by side out of each other's
        // password files.
        confDir_ = fs::temp_directory_path() / ("quendra-pam-" + std::to_string(getpid()));
        test::writePamMatrixStack(confDir_, kPamService, kRightPassword);
        service_ = std::make_unique<LocalAuthenticationService>(LocalAuthenticationService::Options{
            kActionId, kPamService, confDir_.string(), busAddress(), kSignInActionId, kAnswerTime});
    }
    void TearDown() override {
        // The service was given this directory for its PAM configuration, so it goes before the
        // directory does.
        service_.reset();
        fs::remove_all(confDir_);
    }

    // The app's password dialog: answers `password` (nothing = the user cancelled).
    void answerPasswordPromptWith(std::optional<std::string> password) {
        // Answers at once, from within the callback. The recorded reason doubles as proof that the
        // dialog was asked for at all: it stays empty as long as no prompt has come up.
        service_->onPasswordNeeded = [this, password](const std::string& reason, auto answer) {
            promptReason_ = reason;
            answer(password);
        };
    }

    // Turns the asynchronous check into a plain call by running the default main context until the
    // completion has delivered an outcome.
    BiometricAuthOutcome authenticate(const UserCheck& check = UserCheck::unlock()) {
        std::optional<BiometricAuthOutcome> outcome;
        bool returned = false;
        service_->authenticate(check, [&](BiometricAuthOutcome result) {
            EXPECT_TRUE(returned) << "completion ran before authenticate returned";
            outcome = std::move(result);
        });
        // Set only after the call is back, so a completion run from inside `authenticate` finds it
        // still false and fails the expectation above.
        returned = true;
        auto context = Glib::MainContext::get_default();
        while (!outcome) context->iteration(true);
        return *outcome;
    }

    fs::path confDir_;
    std::unique_ptr<LocalAuthenticationService> service_;
    std::optional<std::string> promptReason_;
};

TEST_F(LocalAuthentication, AuthorityAnswersDecideWithoutThePasswordDialog) {
    const std::pair<AuthorityReply, BiometricAuthOutcome> cases[] = {
        {AuthorityReply::authorized, BiometricAuthOutcome::authenticated()},
        {AuthorityReply::dismissed, BiometricAuthOutcome::cancelled()},
        {AuthorityReply::refused, BiometricAuthOutcome::failed("Authentication failed.")},
    };
    // The right password is on offer throughout, so a service that wrongly fell back to the dialog
    // would turn the dismissed and refused cases into authenticated ones, and leave a prompt
    // reason behind.
    answerPasswordPromptWith(kRightPassword);
    for (const auto& [reply, expected] : cases) {
        AuthorityScript script{reply, {}, 0, 0, {}};
        auto authority = fakeAuthority(script);

        EXPECT_EQ(authenticate(), expected);
        EXPECT_EQ(script.askedAction, kActionId);
        EXPECT_EQ(script.askedPid, guint32(getpid()));
        EXPECT_EQ(script.askedFlags, 1u) << "the agent must be allowed to ask the user";
        EXPECT_FALSE(promptReason_);
    }
}

// Filling the saved login is asked for under an action of its own, whose message names the
// e-mail; the app's own dialog says the same where no agent answers.
TEST_F(LocalAuthentication, TheSignInCheckSaysWhoseLoginItFills) {
    AuthorityScript script{AuthorityReply::authorized, {}, 0, 0, {}};
    {
        auto authority = fakeAuthority(script);
        EXPECT_EQ(authenticate(UserCheck::signIn("sam@quendra.test")),
                  BiometricAuthOutcome::authenticated());
        EXPECT_EQ(script.askedAction, kSignInActionId);
        EXPECT_EQ(script.askedEmail, "sam@quendra.test");

        EXPECT_EQ(authenticate(UserCheck::unlock()), BiometricAuthOutcome::authenticated());
        EXPECT_EQ(script.askedAction, kActionId);
        EXPECT_EQ(script.askedEmail, std::nullopt);
    }
    script.reply = AuthorityReply::noAgent;
    auto authority = fakeAuthority(script);
    answerPasswordPromptWith(kRightPassword);
    EXPECT_EQ(authenticate(UserCheck::signIn("sam@quendra.test")),
              BiometricAuthOutcome::authenticated());
    EXPECT_EQ(promptReason_, "sign in as sam@quendra.test");
}

// An agent that never answers ends the check as cancelled, once, and never brings up the
// app's own dialog on top; the next check is asked afresh.
TEST_F(LocalAuthentication, AnAgentThatNeverAnswersEndsTheCheckAsCancelled) {
    AuthorityScript script{AuthorityReply::silent, {}, 0, 0, {}};
    answerPasswordPromptWith(kRightPassword);
    {
        auto silent = fakeAuthority(script);
        EXPECT_EQ(authenticate(), BiometricAuthOutcome::cancelled());
        EXPECT_FALSE(promptReason_) << "the app's own dialog came up after the agent's silence";
    }
    script.reply = AuthorityReply::authorized;
    auto answering = fakeAuthority(script);
    EXPECT_EQ(authenticate(), BiometricAuthOutcome::authenticated());
}

TEST_F(LocalAuthentication, WithoutAnAgentTheAppAsksAndPamChecksThePassword) {
    AuthorityScript script{AuthorityReply::noAgent, {}, 0, 0, {}};
    auto authority = fakeAuthority(script);

    answerPasswordPromptWith(kRightPassword);
    EXPECT_EQ(authenticate(), BiometricAuthOutcome::authenticated());
    EXPECT_EQ(promptReason_, "unlock your session");

    answerPasswordPromptWith("wrong");
    // Only the kind and the presence of a message are checked; the wording is left open.
    const auto wrong = authenticate();
    EXPECT_EQ(wrong.kind, BiometricAuthOutcome::Kind::failed);
    EXPECT_FALSE(wrong.message.empty());

    // No password at all means the user closed the dialog, which must come out as cancelled and
    // not as a failed password.
    answerPasswordPromptWith(std::nullopt);
    EXPECT_EQ(authenticate(), BiometricAuthOutcome::cancelled());
}

TEST_F(LocalAuthentication, WithoutAnAuthorityTheAppAsksOrReportsItUnavailable) {
    answerPasswordPromptWith(kRightPassword);
    EXPECT_EQ(authenticate(), BiometricAuthOutcome::authenticated());
    EXPECT_TRUE(service_->canAuthenticate());

    service_->onPasswordNeeded = nullptr;
    EXPECT_FALSE(service_->canAuthenticate());
    // Even with no means left the completion still has to arrive, and through the main loop; the
    // helper would otherwise wait on.
    EXPECT_EQ(authenticate(),
              BiometricAuthOutcome::failed(std::string(DesktopWords::desktopAuthentication) +
                                           " is unavailable."));
}

// The daemon is asked off the main thread: here it answers only once the app's main loop
// has shown it is still turning, which a blocking query would never let it see.
TEST_F(LocalAuthentication, FingerprintKindFollowsTheEnrolledFingersWithoutHoldingUpTheApp) {
    // Running the main context here is what lets the idle callback queued further down fire while
    // the daemon is holding back its answer.
    const auto refresh = [this] {
        bool done = false;
        service_->refreshBiometry([&] { done = true; });
        auto context = Glib::MainContext::get_default();
        while (!done) context->iteration(true);
    };
    EXPECT_EQ(service_->availableBiometry(), BiometryKind::passcodeOnly) << "not known yet";
    refresh();
    EXPECT_EQ(service_->availableBiometry(), BiometryKind::passcodeOnly) << "no daemon";

    // Listening starts after the first two readings, so the list holds only what the two turns
    // below bring about.
    std::vector<BiometryKind> changes;
    service_->onBiometryChanged = [&](BiometryKind kind) { changes.push_back(kind); };
    // Enrolled comes first because the kind already stands at passcodeOnly: this way each turn is
    // a real change, to touchID and back again.
    for (const bool enrolled : {true, false}) {
        std::string askedUser;
        // Written by the main loop and polled in the daemon's handler, hence atomic.
        std::atomic<bool> mainLoopTurned{false};
        testing::FakeDbusService fprintd(
            busAddress(), "net.reactivated.Fprint", kFprintXml,
            {"/net/reactivated/Fprint/Manager", "/net/reactivated/Fprint/Device/0"},
            [&](const std::string&, const std::string& method, GVariant* parameters, GError**) {
                if (method == "GetDefaultDevice") {
                    return g_variant_new("(o)", "/net/reactivated/Fprint/Device/0");
                }
                // Waits in steps of 10 ms, 500 at most, so about 5 seconds; after that it answers
                // regardless and cannot hold the call for good.
                for (int wait = 0; wait < 500 && !mainLoopTurned; ++wait) g_usleep(10000);
                const char* user = nullptr;
                g_variant_get(parameters, "(&s)", &user);
                askedUser = user;
                const char* fingers[] = {"right-index-finger"};
                // The explicit length is needed because the array has no closing null. A length of
                // 0 gives an empty list that still has the type "as", which is how no enrolled
                // finger is reported.
                return g_variant_new("(@as)", g_variant_new_strv(fingers, enrolled ? 1 : 0));
            });
        // Queued before the query begins, but it can run only once `refresh` turns the loop.
        Glib::signal_idle().connect_once([&] { mainLoopTurned = true; });
        refresh();
        EXPECT_EQ(service_->availableBiometry(),
                  enrolled ? BiometryKind::touchID : BiometryKind::passcodeOnly);
        EXPECT_EQ(askedUser, userName());
    }
    // One report for each change, in order, and none repeated.
    EXPECT_EQ(changes, (std::vector{BiometryKind::touchID, BiometryKind::passcodeOnly}));
}

}  // namespace
}  // namespace quendra
