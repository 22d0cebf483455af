#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quendra::testing {

// One text a source tree could show someone: a string literal of a source (adjacent
// literals joined, as the compiler joins them), or a line of a data file.
struct SourceText {
    std::string file;  // relative to the tree's root
    int line = 0;      // where the text starts
    std::string text;

    friend bool operator==(const SourceText&, const SourceText&) = default;
};

enum class SourceLanguage { cpp, javascript };

// The string literals of one source, skipping comments, character literals and the paths
// of #include lines. Raw strings count; JavaScript's quotes and template strings count.
// Throws std::runtime_error for a literal that does not end, which a wrong reading causes.
std::vector<SourceText> stringLiterals(std::string_view source, SourceLanguage language,
                                       const std::string& file);

// Every text of a checkout or a tree laid out like one: the string literals of the sources
// in core/, platform/ and app/ (C++ sources and headers, their .in templates, the page
// scripts) and every line of the .in files of data/ (launcher, metainfo, polkit policy,
// bundle scripts).
std::vector<SourceText> userVisibleTexts(const std::filesystem::path& root);

}  // namespace quendra::testing
