/*
 * Asks polkit over D-Bus about one action and turns the reply into an Answer. Each check opens its
 * own bus connection, then calls CheckAuthorization on it, so control runs from check through
 * onConnected to onReply. A heap-allocated PendingCheck travels along as callback data: each
 * callback takes ownership on entry and either hands it on or ends the check, through deliver when
 * there is something to report. The checks of one object share its cancellable, and a cancelled
 * check ends without calling done.
 */
#include "platform/security/polkit_authorization.hpp"

#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace quendra {
namespace {

constexpr const char* kAuthorityName = "org.freedesktop.PolicyKit1";
constexpr const char* kAuthorityPath = "/org/freedesktop/PolicyKit1/Authority";
constexpr const char* kAuthorityInterface = "org.freedesktop.PolicyKit1.Authority";
constexpr guint32 kAllowUserInteraction = 1;

// The process start time polkit uses to tell this process from a later one with the
// same pid: field 22 of /proc/self/stat, after the parenthesised command name.
guint64 processStartTime() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The command name may itself hold spaces and parentheses, so counting starts after the last
    // ')': "42 (a) b) S 1 ..." leaves "S 1 ...". An unreadable file leaves the line empty, which
    // gives 0.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // The first field left is number 3, the process state, hence the count from 3; the twentieth
    // one read is number 22.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) return std::stoull(field);
    }
    return 0;
}

// Builds the argument tuple of CheckAuthorization: subject, action, details, flags and
// cancellation id. g_variant_new consumes both builders, and the result is floating, so the D-Bus
// call that receives it takes it over and nobody unrefs it.
GVariant* checkParameters(const std::string& actionId, const PolkitAuthorization::Details& given) {
    GVariantBuilder subject;
    g_variant_builder_init(&subject, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&subject, "{sv}", "pid", g_variant_new_uint32(guint32(getpid())));
    g_variant_builder_add(&subject, "{sv}", "start-time", g_variant_new_uint64(processStartTime()));
    g_variant_builder_add(&subject, "{sv}", "uid", g_variant_new_int32(gint32(getuid())));
    GVariantBuilder details;
    g_variant_builder_init(&details, G_VARIANT_TYPE("a{ss}"));
    for (const auto& [key, value] : given)
        g_variant_builder_add(&details, "{ss}", key.c_str(), value.c_str());
    return g_variant_new("((sa{sv})sa{ss}us)", "unix-process", &subject, actionId.c_str(), &details,
                         kAllowUserInteraction, "");
}

// The order of the tests decides: an authorized reply wins whatever the details say; (false,
// false) with polkit.dismissed is dismissed, without it notAuthorized; (false, true) without that
// entry is unavailable.
PolkitAuthorization::Result interpret(GVariant* reply) {
    gboolean authorized = FALSE;
    gboolean challenge = FALSE;
    GVariant* details = nullptr;
    g_variant_get(reply, "((bb@a{ss}))", &authorized, &challenge, &details);
    // Only the presence of the key counts. The string is borrowed from details, so it must not be
    // read after the unref below.
    const char* dismissed = nullptr;
    const bool wasDismissed = g_variant_lookup(details, "polkit.dismissed", "&s", &dismissed);
    g_variant_unref(details);
    if (authorized) return {PolkitAuthorization::Answer::authorized, {}};
    if (wasDismissed) return {PolkitAuthorization::Answer::dismissed, {}};
    // With interaction allowed, a challenge in the answer means no agent took it.
    if (challenge) return {PolkitAuthorization::Answer::unavailable, {}};
    return {PolkitAuthorization::Answer::notAuthorized, {}};
}

// Lives from the start of a check to its answer; the cancellable ends it silently when
// the owner goes away first.
struct PendingCheck {
    std::function<void(PolkitAuthorization::Result)> done;
    std::string actionId;
    PolkitAuthorization::Details details;
    int answerTimeMilliseconds;
    GCancellable* cancellable;

    ~PendingCheck() { g_object_unref(cancellable); }
};

// Takes the check by value, so it is freed once done has returned.
void deliver(std::unique_ptr<PendingCheck> pending, PolkitAuthorization::Result result) {
    pending->done(std::move(result));
}

void onReply(GObject* source, GAsyncResult* asyncResult, gpointer data) {
    std::unique_ptr<PendingCheck> pending(static_cast<PendingCheck*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), asyncResult, &error);
    // Drops the reference that onConnected obtained with the new connection; it was kept until now
    // for this one call.
    g_object_unref(source);
    if (!reply) {
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        const bool unanswered = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
        std::string message = error->message;
        g_error_free(error);
        // The owner has gone, so done must not run; the unique_ptr still frees the check.
        if (cancelled) return;
        if (unanswered) {
            deliver(std::move(pending), {PolkitAuthorization::Answer::dismissed, message});
            return;
        }
        // Whatever kept the authority from answering (not running, action not installed),
        // the caller falls back to checking the user itself.
        deliver(std::move(pending), {PolkitAuthorization::Answer::unavailable, message});
        return;
    }
    auto result = interpret(reply);
    g_variant_unref(reply);
    deliver(std::move(pending), std::move(result));
}

void onConnected(GObject*, GAsyncResult* asyncResult, gpointer data) {
    std::unique_ptr<PendingCheck> pending(static_cast<PendingCheck*>(data));
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(asyncResult, &error);
    if (!connection) {
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        std::string message = error->message;
        g_error_free(error);
        if (!cancelled)
            deliver(std::move(pending), {PolkitAuthorization::Answer::unavailable, message});
        return;
    }
    // Ownership passes to the call's user data and returns to a unique_ptr in onReply. It is
    // released beforehand because the arguments below read from raw.
    auto* raw = pending.release();
    // GIO turns a reply of any other type into an error, so interpret can unpack without checking.
    // The time limit covers this call only, not the connecting before it.
    g_dbus_connection_call(connection, kAuthorityName, kAuthorityPath, kAuthorityInterface,
                           "CheckAuthorization", checkParameters(raw->actionId, raw->details),
                           G_VARIANT_TYPE("((bba{ss}))"), G_DBUS_CALL_FLAGS_NONE,
                           raw->answerTimeMilliseconds,
                           raw->cancellable, onReply, raw);
}

}  // namespace

PolkitAuthorization::PolkitAuthorization(std::string busAddress,
                                         std::chrono::milliseconds answerTime)
    : busAddress_(std::move(busAddress)),
      answerTime_(answerTime),
      cancellable_(g_cancellable_new()) {}

// Cancelling comes before the unref: it is what makes checks still under way end without calling
// done.
PolkitAuthorization::~PolkitAuthorization() {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
}

void PolkitAuthorization::check(const std::string& actionId, const Details& details,
                                std::function<void(Result)> done) {
    // The extra reference keeps the cancellable alive for callbacks that run after the owner is
    // destroyed; ~PendingCheck drops it.
    auto* pending = new PendingCheck{std::move(done), actionId, details,
                                     static_cast<int>(answerTime_.count()),
                                     G_CANCELLABLE(g_object_ref(cancellable_))};
    g_dbus_connection_new_for_address(
        busAddress_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, pending->cancellable, onConnected, pending);
}

}  // namespace quendra
