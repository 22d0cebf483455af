#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quendra {

// Checks the current user's password through PAM, for desktops where no polkit agent can
// ask. The check runs on a worker thread (PAM may wait seconds after a wrong password);
// the answer comes back on the main context.
class PamPasswordCheck {
  public:
    // `confDir` empty: the system's PAM configuration; tests give a folder of their own.
    explicit PamPasswordCheck(std::string serviceName, std::string confDir = {});
    ~PamPasswordCheck();
    PamPasswordCheck(const PamPasswordCheck&) = delete;
    PamPasswordCheck& operator=(const PamPasswordCheck&) = delete;

    // `done` gets nothing when the password is right, else PAM's message. It is not
    // called once this object is gone.
    void check(std::string password, std::function<void(std::optional<std::string>)> done);

  private:
    std::string serviceName_;
    std::string confDir_;
    std::shared_ptr<bool> alive_;
};

}  // namespace quendra
