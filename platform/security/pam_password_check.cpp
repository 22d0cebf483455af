/*
 * Verifies the current user's password through PAM without blocking the main loop. check() starts
 * a detached thread that runs the PAM conversation on copies of the settings, then hands the
 * result to the default main context; an empty optional means success, a text says why it failed.
 * The alive_ flag, shared with the thread, suppresses the answer once the object is destroyed.
 */
#include "platform/security/pam_password_check.hpp"

#include <glibmm/main.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace quendra {
namespace {

// Answers PAM's hidden prompt with the password and every other prompt with nothing.
int converse(int count, const pam_message** messages, pam_response** responses, void* data) {
    // PAM releases the array and each resp with free(), hence calloc and strdup. The zeroed
    // entries leave the other prompts with a null resp.
    auto* answers = static_cast<pam_response*>(calloc(size_t(count), sizeof(pam_response)));
    if (!answers) return PAM_BUF_ERR;
    const auto* password = static_cast<const std::string*>(data);
    for (int index = 0; index < count; ++index) {
        if (messages[index]->msg_style == PAM_PROMPT_ECHO_OFF) {
            answers[index].resp = strdup(password->c_str());
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

std::string currentUserName() {
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_name : std::string();
}

std::optional<std::string> runCheck(const std::string& service, const std::string& confDir,
                                    const std::string& password) {
    const std::string user = currentUserName();
    if (user.empty()) return "Your user account could not be found.";
    const pam_conv conversation{converse, const_cast<std::string*>(&password)};
    pam_handle_t* handle = nullptr;
    int status = pam_start_confdir(service.c_str(), user.c_str(), &conversation,
                                   confDir.empty() ? nullptr : confDir.c_str(), &handle);
    if (status != PAM_SUCCESS) return std::string(pam_strerror(handle, status));
    status = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    // A correct password is not enough: the account check can still refuse, for example when the
    // account has expired.
    if (status == PAM_SUCCESS) status = pam_acct_mgmt(handle, PAM_DISALLOW_NULL_AUTHTOK);
    std::optional<std::string> failure;
    // The text is copied before pam_end releases the handle.
    if (status != PAM_SUCCESS) failure = pam_strerror(handle, status);
    pam_end(handle, status);
    return failure;
}

}  // namespace

PamPasswordCheck::PamPasswordCheck(std::string serviceName, std::string confDir)
    : serviceName_(std::move(serviceName)),
      confDir_(std::move(confDir)),
      alive_(std::make_shared<bool>(true)) {}

PamPasswordCheck::~PamPasswordCheck() {
    *alive_ = false;
}

void PamPasswordCheck::check(std::string password,
                             std::function<void(std::optional<std::string>)> done) {
    auto context = Glib::MainContext::get_default();
    std::thread([service = serviceName_, confDir = confDir_, password = std::move(password),
                 done = std::move(done), alive = alive_, context]() mutable {
        auto failure = runCheck(service, confDir, password);
        // Unlike a plain memset of a buffer that is not read again, explicit_bzero is not
        // optimised away.
        explicit_bzero(password.data(), password.size());
        context->invoke([alive, done = std::move(done), failure = std::move(failure)] {
            // The thread co-owns the flag, so its value is tested rather than its lifetime.
            // Returning false makes the call run once.
            if (*alive) done(failure);
            return false;
        });
    }).detach();
}

}  // namespace quendra
