/*
 * Drives a MeetingLookupCache through scripted sequences of events and checks its whole visible
 * state after each one. The stories in the first test are tables of steps: a step names an event,
 * what the call must return and the state that must follow. For each story a new cache is made,
 * then apply sends the event and expectState compares the lists and flags. Steps build on the ones
 * before them, so their order within a story matters. The second test covers one non-empty list
 * taking the place of another.
 */
#include "core/meeting/meeting_lookup_cache.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendra {
namespace {

using Refresh = MeetingLookupCache::Refresh;

const std::vector<DesktopClientGroupOption> someClients{{"g-1", "Ada Smith"}, {"g-2", "Bo Jones"}};
const std::vector<DesktopFileNoteTemplateOption> someTemplates{{"t-1", "Review"}};

// One thing that happens to the cache, and what it must look like afterwards.
struct Step {
    enum class Event {
        refresh,
        clientsArrive,
        noClientsArrive,
        templatesArrive,
        noTemplatesArrive,
        signOut
    };
    // The rows of the stories fill these members by position: event, fetches, handedOn, then the
    // four state flags. Four of the flags sit side by side with handedOn as plain bools, so
    // swapping two of them would still compile and would quietly change what the rows mean.
    Event event;
    // For a refresh: what it must fetch. For an arrival: whether the drawers get the list.
    Refresh fetches = {};
    bool handedOn = false;
    // The state after the step.
    bool clientsCached;
    bool templatesCached;
    bool fetchingClients;
    bool fetchingTemplates;
};

// Checks only the return value of the call and leaves the resulting state to expectState. A
// refresh reads step.fetches and an arrival reads step.handedOn; the other of the two is not
// looked at, and a sign-out uses neither.
void apply(MeetingLookupCache& cache, const Step& step) {
    using Event = Step::Event;
    switch (step.event) {
        case Event::refresh:
            EXPECT_EQ(cache.beginRefresh(), step.fetches);
            return;
        case Event::clientsArrive:
            EXPECT_EQ(cache.finishClientGroups(someClients), step.handedOn);
            return;
        case Event::noClientsArrive:
            EXPECT_EQ(cache.finishClientGroups({}), step.handedOn);
            return;
        case Event::templatesArrive:
            EXPECT_EQ(cache.finishFileNoteTemplates(someTemplates), step.handedOn);
            return;
        case Event::noTemplatesArrive:
            EXPECT_EQ(cache.finishFileNoteTemplates({}), step.handedOn);
            return;
        case Event::signOut:
            cache.clear();
            return;
    }
}

void expectState(const MeetingLookupCache& cache, const Step& step) {
    EXPECT_EQ(cache.clientGroups(),
              step.clientsCached ? someClients : std::vector<DesktopClientGroupOption>{});
    EXPECT_EQ(cache.fileNoteTemplates(),
              step.templatesCached ? someTemplates : std::vector<DesktopFileNoteTemplateOption>{});
    EXPECT_EQ(cache.isFetchingClientGroups(), step.fetchingClients);
    EXPECT_EQ(cache.isFetchingFileNoteTemplates(), step.fetchingTemplates);
    // This has no column in the step because it follows from the cached flags. It stays true while
    // fetches are in flight: after the first refresh of a story nothing is cached yet, so a
    // refresh is still needed although beginRefresh would now fetch nothing.
    EXPECT_EQ(cache.needsRefresh(), !step.clientsCached || !step.templatesCached);
}

TEST(MeetingLookupCacheTest, EachListMovesBetweenEmptyFetchingAndCached) {
    using enum Step::Event;
    struct Story {
        std::string name;
        std::vector<Step> steps;
    };
    // In a pair of fetches the clients come first and the templates second, so {true, false}
    // fetches the clients alone, as when their answer was empty and the templates are already
    // cached.
    const std::vector<Story> stories{
        {"both lists fetched once, then kept",
         {{refresh, {true, true}, false, false, false, true, true},
          // In flight: a second window's trigger fetches nothing more.
          {refresh, {false, false}, false, false, false, true, true},
          {clientsArrive, {}, true, true, false, false, true},
          {templatesArrive, {}, true, true, true, false, false},
          {refresh, {false, false}, false, true, true, false, false}}},
        {"an empty answer leaves the list to be fetched again",
         {{refresh, {true, true}, false, false, false, true, true},
          {noClientsArrive, {}, false, false, false, false, true},
          {templatesArrive, {}, true, false, true, false, false},
          {refresh, {true, false}, false, false, true, true, false}}},
        {"an empty template answer keeps the cached clients",
         {{refresh, {true, true}, false, false, false, true, true},
          {clientsArrive, {}, true, true, false, false, true},
          {noTemplatesArrive, {}, false, true, false, false, false},
          {refresh, {false, true}, false, true, false, false, true}}},
        {"sign-out empties cached lists",
         {{refresh, {true, true}, false, false, false, true, true},
          {clientsArrive, {}, true, true, false, false, true},
          {templatesArrive, {}, true, true, true, false, false},
          {signOut, {}, false, false, false, false, false},
          {refresh, {true, true}, false, false, false, true, true}}},
        {"sign-out during a fetch makes the lists idle; a late list is still kept",
         {{refresh, {true, true}, false, false, false, true, true},
          {signOut, {}, false, false, false, false, false},
          {clientsArrive, {}, true, true, false, false, false},
          {noTemplatesArrive, {}, false, true, false, false, false}}},
    };
    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        MeetingLookupCache cache;
        for (std::size_t i = 0; i < story.steps.size(); ++i) {
            // The checks sit in shared helpers, so a failure there would not tell which row it
            // came from; the two traces add the story and the step, counted from zero.
            SCOPED_TRACE("step " + std::to_string(i));
            apply(cache, story.steps[i]);
            expectState(cache, story.steps[i]);
        }
    }
}

TEST(MeetingLookupCacheTest, ANewerNonEmptyListReplacesTheCachedOne) {
    MeetingLookupCache cache;
    cache.beginRefresh();
    ASSERT_TRUE(cache.finishClientGroups(someClients));
    // A fetch begun before a sign-out and answered after a new sign-in brings the list of
    // the Adviser now signed in.
    const std::vector<DesktopClientGroupOption> other{{"g-9", "Cy Other"}};
    // No refresh is begun between the two arrivals, so the list is accepted although nothing is
    // being fetched any more.
    EXPECT_TRUE(cache.finishClientGroups(other));
    EXPECT_EQ(cache.clientGroups(), other);
}

}  // namespace
}  // namespace quendra
