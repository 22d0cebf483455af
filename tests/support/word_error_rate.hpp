#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendra::testing {

// The words of a transcript for scoring: lower case, punctuation gone.
std::vector<std::string> scoringWords(std::string_view text);

// Word substitutions, insertions and deletions needed to turn `hypothesis` into
// `reference`, over the number of reference words.
double wordErrorRate(std::string_view reference, std::string_view hypothesis);

}  // namespace quendra::testing
