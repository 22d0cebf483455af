#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/widgets/qd_select_option.hpp"

namespace quendra {

// What a select field holds and shows, apart from its list: the options in display
// order, the current choice and whether the options are still being fetched.
class QDSelectFieldState {
  public:
    static constexpr const char* loadingText = "Loading\u2026";
    static constexpr const char* emptyText = "\u2014";

    // A given id becomes the choice. Without one, `preserveSelection` keeps the current
    // choice when a new option matches it, moves it to the first option when none does,
    // and clears it for an empty list; without either the first option is chosen.
    void setOptions(std::vector<QDSelectOption> options, std::optional<std::string> selectedId,
                    bool preserveSelection);
    void select(std::optional<std::string> id) { selectedId_ = std::move(id); }
    void setLoading(bool loading) { isLoading_ = loading; }

    const std::vector<QDSelectOption>& options() const { return options_; }
    const std::optional<std::string>& selectedId() const { return selectedId_; }
    bool isLoading() const { return isLoading_; }

    // The chosen option's title, else the first option's, else "Loading…" or "—".
    std::string valueText() const;

  private:
    std::vector<QDSelectOption> options_;
    std::optional<std::string> selectedId_;
    bool isLoading_ = false;
};

}  // namespace quendra
