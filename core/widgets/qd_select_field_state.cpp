/*
 * Keeps a select field's options and chosen id, and works out the text to show. The id may match
 * no option, since neither a given id nor a direct selection is checked; the text therefore looks
 * the option up on each call and falls back when there is none.
 */
#include "core/widgets/qd_select_field_state.hpp"

#include <algorithm>

namespace quendra {
namespace {

const QDSelectOption* findMatch(const std::vector<QDSelectOption>& options,
                                const std::optional<std::string>& id) {
    const auto found = std::find_if(options.begin(), options.end(), [&](const QDSelectOption& o) {
        return QDSelectOption::idsMatch(o.id, id);
    });
    // Points into the given vector, so it is good only until that vector changes.
    return found == options.end() ? nullptr : &*found;
}

}  // namespace

void QDSelectFieldState::setOptions(std::vector<QDSelectOption> options,
                                    std::optional<std::string> selectedId, bool preserveSelection) {
    options_ = std::move(options);
    const std::optional<std::string> first = options_.empty() ? std::nullopt : options_.front().id;
    if (selectedId) {
        selectedId_ = std::move(selectedId);
    } else if (preserveSelection) {
        // An absent choice stays absent here, even when options arrive.
        if (selectedId_ && !findMatch(options_, selectedId_)) selectedId_ = first;
    } else {
        selectedId_ = first;
    }
}

std::string QDSelectFieldState::valueText() const {
    if (const auto* chosen = findMatch(options_, selectedId_)) return chosen->title;
    if (!options_.empty()) return options_.front().title;
    // Reached only with an empty list; with options present, the loading flag does not affect the
    // text.
    return isLoading_ ? loadingText : emptyText;
}

}  // namespace quendra
