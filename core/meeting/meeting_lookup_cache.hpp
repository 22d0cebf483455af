#pragma once

#include <utility>
#include <vector>

#include "core/meeting/desktop_lookup_option.hpp"

namespace quendra {

// The client and template lists of the meeting drawers, fetched once through a signed-in
// page and shared by every window. Each list is empty and idle (a refresh fetches it),
// fetching (refreshes leave it alone) or cached (kept until sign-out). Main thread only.
class MeetingLookupCache {
  public:
    // Which lists a refresh must fetch now; both already marked as fetching.
    struct Refresh {
        bool clientGroups = false;
        bool fileNoteTemplates = false;

        friend bool operator==(const Refresh&, const Refresh&) = default;
    };

    const std::vector<DesktopClientGroupOption>& clientGroups() const {
        return clientGroups_.options;
    }
    const std::vector<DesktopFileNoteTemplateOption>& fileNoteTemplates() const {
        return fileNoteTemplates_.options;
    }
    bool isFetchingClientGroups() const { return clientGroups_.isFetching; }
    bool isFetchingFileNoteTemplates() const { return fileNoteTemplates_.isFetching; }

    // Either list is still empty, so the moments that refresh "when a cache is empty" do.
    bool needsRefresh() const { return clientGroups_.isEmpty() || fileNoteTemplates_.isEmpty(); }
    // Marks every list that is empty and not in flight as fetching and answers those.
    Refresh beginRefresh();
    // A fetch ended. A non-empty list is stored (also one that arrives after a sign-out)
    // and the answer is true: the drawers get it. An empty or failed answer leaves the
    // list empty so that the next refresh asks again.
    bool finishClientGroups(std::vector<DesktopClientGroupOption> groups);
    bool finishFileNoteTemplates(std::vector<DesktopFileNoteTemplateOption> templates);
    // Signed out: both lists empty and idle, even with requests still in flight.
    void clear();

  private:
    template <class Option>
    struct Slot {
        std::vector<Option> options;
        bool isFetching = false;

        bool isEmpty() const { return options.empty(); }
        bool begin() {
            if (!options.empty() || isFetching) return false;
            isFetching = true;
            return true;
        }
        bool finish(std::vector<Option> received) {
            isFetching = false;
            if (received.empty()) return false;
            options = std::move(received);
            return true;
        }
    };

    Slot<DesktopClientGroupOption> clientGroups_;
    Slot<DesktopFileNoteTemplateOption> fileNoteTemplates_;
};

}  // namespace quendra
