/*
 * Holds the drawer's lists and choices and carries a choice over whenever a list is replaced. Both
 * selectById methods go through one lookup that ignores letter case. A pick by hand sets a flag
 * that stops the page's client from taking over, until the flag is cleared; templates have no such
 * flag.
 */
#include "core/meeting/meeting_drawer_selection.hpp"

#include <algorithm>
#include <utility>

#include "core/base/unicode_text.hpp"
#include "core/meeting/localized_name_order.hpp"

namespace quendra {
namespace {

template <class Option>
void selectMatching(const std::vector<Option>& options, const std::string& id,
                    std::optional<std::string>& selected) {
    // The stored id takes the option's own spelling: looking for "AB1" in a list that holds "ab1"
    // stores "ab1". Without a match the earlier choice stays, even if the new list no longer has
    // it.
    const auto match = std::find_if(options.begin(), options.end(), [&id](const Option& option) {
        return unicode_text::equalIgnoringCase(option.id, id);
    });
    if (match != options.end()) selected = match->id;
}

}  // namespace

MeetingDrawerSelection::MeetingDrawerSelection(std::string collationLocale)
    : collationLocale_(std::move(collationLocale)) {}

void MeetingDrawerSelection::setClientOptions(
    std::vector<DesktopClientGroupOption> options,
    const std::optional<std::string>& activeClientGroupId) {
    localized_name_order::sortByName(options, collationLocale_);
    clientOptions_ = std::move(options);
    // With no active client, or after a pick by hand, the current choice is only looked up again.
    // The copy keeps the searched id apart from the member that the lookup overwrites.
    if (!activeClientGroupId || userManuallySelectedClient_) {
        if (selectedClientGroupId_) selectClientById(std::string(*selectedClientGroupId_));
    } else if (!activeClientGroupId->empty()) {
        selectClientById(*activeClientGroupId);
    }
}

void MeetingDrawerSelection::setTemplateOptions(
    std::vector<DesktopFileNoteTemplateOption> options) {
    templateOptions_ = std::move(options);
    if (selectedTemplateId_) selectTemplateById(std::string(*selectedTemplateId_));
}

void MeetingDrawerSelection::followActiveClientGroup(const std::string& id) {
    if (!userManuallySelectedClient_ && !id.empty()) selectClientById(id);
}

void MeetingDrawerSelection::clientPicked(std::optional<std::string> id) {
    userManuallySelectedClient_ = true;
    selectedClientGroupId_ = std::move(id);
}

void MeetingDrawerSelection::templatePicked(std::optional<std::string> id) {
    selectedTemplateId_ = std::move(id);
}

void MeetingDrawerSelection::selectClientById(const std::string& id) {
    selectMatching(clientOptions_, id, selectedClientGroupId_);
}

void MeetingDrawerSelection::selectTemplateById(const std::string& id) {
    selectMatching(templateOptions_, id, selectedTemplateId_);
}

}  // namespace quendra
