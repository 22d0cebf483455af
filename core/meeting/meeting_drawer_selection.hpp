#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/meeting/desktop_lookup_option.hpp"

namespace quendra {

// The drawer's client and template lists and what is chosen in them. The client the page
// shows is preselected until the Adviser picks one by hand; that choice then holds until
// it is cleared (a new meeting). No choice means the meeting goes to the Meetings Inbox
// (client) or is drafted with the practice's default template.
class MeetingDrawerSelection {
  public:
    // `collationLocale` orders the client names; empty means the user's locale.
    explicit MeetingDrawerSelection(std::string collationLocale = "");

    // Sorted by name, ignoring case.
    const std::vector<DesktopClientGroupOption>& clientOptions() const { return clientOptions_; }
    // In the order given.
    const std::vector<DesktopFileNoteTemplateOption>& templateOptions() const {
        return templateOptions_;
    }
    const std::optional<std::string>& selectedClientGroupId() const {
        return selectedClientGroupId_;
    }
    const std::optional<std::string>& selectedTemplateId() const { return selectedTemplateId_; }
    bool userManuallySelectedClient() const { return userManuallySelectedClient_; }

    // A new client list: an existing choice is kept in the new list's spelling; the page's
    // active client (absent: none) is chosen unless the Adviser picked one by hand.
    void setClientOptions(std::vector<DesktopClientGroupOption> options,
                          const std::optional<std::string>& activeClientGroupId);
    void setTemplateOptions(std::vector<DesktopFileNoteTemplateOption> options);
    // The page now shows this client; ignored after a pick by hand and for an empty id.
    void followActiveClientGroup(const std::string& id);
    // The Adviser picked in the Client or Template field; none is the fixed first entry.
    void clientPicked(std::optional<std::string> id);
    void templatePicked(std::optional<std::string> id);
    void clearManualClientOverride() { userManuallySelectedClient_ = false; }

    // Chooses the first option whose id equals `id` ignoring letter case and stores that
    // option's own id (page paths may spell ids differently from the API). No match
    // changes nothing.
    void selectClientById(const std::string& id);
    void selectTemplateById(const std::string& id);

  private:
    std::string collationLocale_;
    std::vector<DesktopClientGroupOption> clientOptions_;
    std::vector<DesktopFileNoteTemplateOption> templateOptions_;
    std::optional<std::string> selectedClientGroupId_;
    std::optional<std::string> selectedTemplateId_;
    bool userManuallySelectedClient_ = false;
};

}  // namespace quendra
