/*
 * Passes each call on to the two list slots, which keep their own state, so one list can be
 * fetched or fail without the other.
 */
#include "core/meeting/meeting_lookup_cache.hpp"

namespace quendra {

MeetingLookupCache::Refresh MeetingLookupCache::beginRefresh() {
    // Clients first: the drawer's first field.
    const bool clients = clientGroups_.begin();
    const bool templates = fileNoteTemplates_.begin();
    return {clients, templates};
}

bool MeetingLookupCache::finishClientGroups(std::vector<DesktopClientGroupOption> groups) {
    return clientGroups_.finish(std::move(groups));
}

bool MeetingLookupCache::finishFileNoteTemplates(
    std::vector<DesktopFileNoteTemplateOption> templates) {
    return fileNoteTemplates_.finish(std::move(templates));
}

void MeetingLookupCache::clear() {
    // A new slot also drops the fetching mark, so the next refresh may ask again at once.
    clientGroups_ = {};
    fileNoteTemplates_ = {};
}

}  // namespace quendra
