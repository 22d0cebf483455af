#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/widgets/qd_select_option.hpp"

namespace quendra {

// The open list of a select field: every option offered, the ones the search text
// leaves, the status line and the list's height.
class QDSelectListState {
  public:
    static constexpr const char* loadingStatus = "Loading from Quendra\u2026";
    static constexpr const char* noMatchStatus = "No matching results";
    static constexpr double rowHeight = 32;
    static constexpr double rowSpacing = 2;
    static constexpr int maximumVisibleRows = 8;

    QDSelectListState(std::vector<QDSelectOption> options, std::optional<std::string> selectedId,
                      bool isLoading, bool showSearch);

    // New options while the list shows; the current search text is applied to them again.
    void update(std::vector<QDSelectOption> options, std::optional<std::string> selectedId,
                bool isLoading);
    // Trimmed and lower-cased, the text keeps the options whose lower-cased title contains
    // it, in order; an empty text keeps every option.
    void applyFilter(std::string_view searchText);

    const std::vector<QDSelectOption>& allOptions() const { return allOptions_; }
    // Positions in allOptions() of the options the search leaves.
    const std::vector<std::size_t>& filteredIndices() const { return filtered_; }
    const QDSelectOption& filteredOption(std::size_t row) const {
        return allOptions_[filtered_[row]];
    }
    const std::optional<std::string>& selectedId() const { return selectedId_; }
    bool isLoading() const { return isLoading_; }
    bool showSearch() const { return showSearch_; }

    bool isSelected(const QDSelectOption& option) const {
        return QDSelectOption::idsMatch(option.id, selectedId_);
    }
    // What Return in the search box picks; absent leaves the key to the platform.
    std::optional<QDSelectOption> firstMatch() const;
    // Absent when the status line is hidden.
    std::optional<std::string> statusText() const;
    // Height of the list's content: up to eight rows, the search box and the status line.
    double popoverHeight() const;

    // The filter alone, for callers that hold their own options.
    static std::vector<std::size_t> matchingIndices(const std::vector<QDSelectOption>& options,
                                                    std::string_view searchText);

  private:
    void refilter();

    std::vector<QDSelectOption> allOptions_;
    std::vector<std::string> lowercasedTitles_;
    std::vector<std::size_t> filtered_;
    std::string searchText_;
    std::optional<std::string> selectedId_;
    bool isLoading_;
    bool showSearch_;
};

}  // namespace quendra
