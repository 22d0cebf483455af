/*
 * Keeps the options of an open select list and the positions of those that match the search. New
 * options or a new search text both end in a refilter, which rebuilds the positions from the
 * lower-cased titles. The first match, status line and height are then worked out from that
 * result.
 */
#include "core/widgets/qd_select_list_state.hpp"

#include <algorithm>
#include <numeric>

#include "core/base/unicode_text.hpp"

namespace quendra {
namespace {

// Entry i belongs to option i, so positions found in the titles can be used on the options.
// Keeping the list saves lower-casing the titles again at each search.
std::vector<std::string> lowercasedTitles(const std::vector<QDSelectOption>& options) {
    std::vector<std::string> titles;
    titles.reserve(options.size());
    for (const auto& option : options) titles.push_back(unicode_text::lowercased(option.title));
    return titles;
}

std::vector<std::size_t> indicesContaining(const std::vector<std::string>& lowercasedTitles,
                                           const std::string& needle) {
    std::vector<std::size_t> indices;
    if (needle.empty()) {
        indices.resize(lowercasedTitles.size());
        std::iota(indices.begin(), indices.end(), std::size_t{0});
        return indices;
    }
    for (std::size_t i = 0; i < lowercasedTitles.size(); ++i) {
        if (lowercasedTitles[i].find(needle) != std::string::npos) indices.push_back(i);
    }
    return indices;
}

std::string normalizedSearch(std::string_view searchText) {
    return unicode_text::lowercased(unicode_text::trimmed(searchText));
}

}  // namespace

QDSelectListState::QDSelectListState(std::vector<QDSelectOption> options,
                                     std::optional<std::string> selectedId, bool isLoading,
                                     bool showSearch)
    : showSearch_(showSearch) {
    // The search text is still empty here, so the list starts with every option.
    update(std::move(options), std::move(selectedId), isLoading);
}

void QDSelectListState::update(std::vector<QDSelectOption> options,
                               std::optional<std::string> selectedId, bool isLoading) {
    allOptions_ = std::move(options);
    lowercasedTitles_ = lowercasedTitles(allOptions_);
    selectedId_ = std::move(selectedId);
    isLoading_ = isLoading;
    // Must come after the options and titles are replaced: the old positions could point past the
    // end of a shorter list.
    refilter();
}

void QDSelectListState::applyFilter(std::string_view searchText) {
    // Stored in normalized form, so a later update can filter with it directly.
    searchText_ = normalizedSearch(searchText);
    refilter();
}

void QDSelectListState::refilter() {
    filtered_ = indicesContaining(lowercasedTitles_, searchText_);
}

std::optional<QDSelectOption> QDSelectListState::firstMatch() const {
    if (filtered_.empty()) return std::nullopt;
    return filteredOption(0);
}

std::optional<std::string> QDSelectListState::statusText() const {
    // Loading is tested first, so an empty list still being fetched does not read as having no
    // match. Two or more options already present suppress the loading text.
    if (isLoading_ && allOptions_.size() < 2) return loadingStatus;
    if (filtered_.empty()) return noMatchStatus;
    return std::nullopt;
}

double QDSelectListState::popoverHeight() const {
    // Counts at least one row, so an empty result still has height. Three matches give 3 × 34 + 16
    // = 118, or 152 with the search box; eight with search while loading come to 346 and are cut
    // to 340.
    const auto rows = std::clamp<std::size_t>(filtered_.size(), 1, maximumVisibleRows);
    double height = static_cast<double>(rows) * (rowHeight + rowSpacing) + 16;
    if (showSearch_) height += 34;
    if (isLoading_ || filtered_.empty()) height += 24;
    return std::min(height, 340.0);
}

std::vector<std::size_t> QDSelectListState::matchingIndices(
    const std::vector<QDSelectOption>& options, std::string_view searchText) {
    // Lower-cases the titles on each call, as there is no stored state to draw on.
    return indicesContaining(lowercasedTitles(options), normalizedSearch(searchText));
}

}  // namespace quendra
