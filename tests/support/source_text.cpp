/*
 * Collects the texts a source tree could show, each with its file and line. userVisibleTexts walks
 * the layer folders and hands each file's bytes either to LiteralReader, which scans C++ or
 * JavaScript in one forward pass, or to linesOf, which keeps the non-blank lines of data
 * templates. The reader carries its position, the line count and two flags from step to step; one
 * flag decides whether a literal starts a new entry or extends the last one. A literal without an
 * end throws, which stops the whole walk.
 */
#include "tests/support/source_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quendra::testing {
namespace {

// The cast matters: std::isalnum is undefined for negative values, which bytes of UTF-8 text can
// have where char is signed.
bool isWordByte(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Each range adds one continuation byte of six bits. 0x2318 takes the three-byte branch: 0xE0 | 2,
// then 0x80 | 0x0C, then 0x80 | 0x18, which gives E2 8C 98.
void appendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Reads the literals of one source from the start to the end, keeping the line count.
class LiteralReader {
  public:
    LiteralReader(std::string_view source, SourceLanguage language, const std::string& file)
        : source_(source), language_(language), file_(file) {}

    // Moves the collected texts out, so a reader is good for one call.
    std::vector<SourceText> read() {
        while (at_ < source_.size()) step();
        return std::move(texts_);
    }

  private:
    bool startsWith(std::string_view prefix) const {
        return source_.substr(at_, prefix.size()) == prefix;
    }
    char previous() const { return at_ > 0 ? source_[at_ - 1] : '\0'; }
    // Walks back to the start of the token that touches at_ and checks for a digit there. For
    // 1'000 the token starts with 1, so the quote is a separator; for u'.' it starts with u, and
    // with nothing before the quote start equals at_, so both open a literal.
    bool inNumber() const {
        std::size_t start = at_;
        while (start > 0 && (isWordByte(source_[start - 1]) || source_[start - 1] == '\'')) --start;
        return start < at_ && std::isdigit(static_cast<unsigned char>(source_[start]));
    }
    bool isQuote(char c) const {
        if (c == '"') return true;
        return language_ == SourceLanguage::javascript && (c == '\'' || c == '`');
    }

    // Moves on to `to`, counting the lines passed.
    void advanceTo(std::size_t to) {
        line_ += static_cast<int>(std::count(source_.begin() + at_, source_.begin() + to, '\n'));
        at_ = to;
    }

    // Handles one token or one byte. The order of the tests counts: comments come before quotes,
    // so that a quote inside a comment opens nothing, and blanks and comments leave joinable_
    // alone, so that literals on both sides of them still join.
    void step() {
        const char c = source_[at_];
        if (c == '\n') {
            lineStart_ = true;
            advanceTo(at_ + 1);
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++at_;
        } else if (startsWith("//")) {
            // Stops on the line break, not after it, so that the next step counts the line and
            // sets lineStart_.
            at_ = std::min(source_.find('\n', at_), source_.size());
        } else if (startsWith("/*")) {
            const std::size_t end = source_.find("*/", at_ + 2);
            advanceTo(end == std::string_view::npos ? source_.size() : end + 2);
        } else if (language_ == SourceLanguage::cpp && lineStart_ && c == '#') {
            directive();
        } else if (language_ == SourceLanguage::cpp && c == '"' && previous() == 'R') {
            // The R was already passed as code, so a raw string is recognised by looking back.
            // This has to be tested before isQuote, which would stop at the first inner quote and
            // decode backslashes.
            literal(rawString());
        } else if (isQuote(c)) {
            literal(quoted(c));
        } else if (language_ == SourceLanguage::cpp && c == '\'') {
            // Inside a number it separates digits (1'000); otherwise it opens a character
            // literal, perhaps after a prefix (u'.').
            if (inNumber())
                ++at_;
            else
                quoted('\'');
            joinable_ = false;
        } else {
            joinable_ = false;
            ++at_;
        }
        // Judges the byte the step began with, since at_ has moved on. Blanks keep the flag, so an
        // indented # still counts as a directive.
        if (c != '\n' && !std::isspace(static_cast<unsigned char>(c))) lineStart_ = false;
    }

    // An #include names a file, not a text; other directives are read like code.
    void directive() {
        std::size_t name = at_ + 1;
        while (name < source_.size() && (source_[name] == ' ' || source_[name] == '\t')) ++name;
        if (source_.substr(name, 7) == "include") {
            at_ = std::min(source_.find('\n', at_), source_.size());
        } else {
            // Passing only the # leaves the rest to later steps, so the text in #define NAME
            // "text" is still recorded.
            ++at_;
        }
        joinable_ = false;
    }

    void literal(std::string text) {
        if (joinable_ && !texts_.empty()) {
            texts_.back().text += text;
        } else {
            texts_.push_back({file_, literalLine_, std::move(text)});
        }
        joinable_ = true;
    }

    std::string rawString() {
        literalLine_ = line_;
        const std::size_t open = source_.find('(', at_);
        if (open == std::string_view::npos) unterminated();
        // The closing mark repeats the delimiter between the quote and the parenthesis. In
        // R"x(a)b)x" it is )x", so the inner parenthesis does not end the text, which is a)b.
        const std::string closing =
            ")" + std::string(source_.substr(at_ + 1, open - at_ - 1)) + "\"";
        const std::size_t close = source_.find(closing, open);
        if (close == std::string_view::npos) unterminated();
        std::string text(source_.substr(open + 1, close - open - 1));
        advanceTo(close + closing.size());
        return text;
    }

    // Expects at_ on the opening quote and leaves it just after the closing one. Character
    // literals are read here too, with the result dropped, so that a double quote inside one does
    // not open a string.
    std::string quoted(char quote) {
        literalLine_ = line_;
        std::string text;
        ++at_;
        while (true) {
            if (at_ >= source_.size()) unterminated();
            const char c = source_[at_];
            if (c == quote) break;
            // Only a template string may run over a line break; elsewhere a bare one means the
            // closing quote is absent.
            if (c == '\n' && quote != '`') unterminated();
            if (c == '\\') {
                escape(text);
            } else {
                // at_ moves here without advanceTo, so the line has to be counted by hand.
                if (c == '\n') ++line_;
                text += c;
                ++at_;
            }
        }
        ++at_;
        return text;
    }

    // Decodes one escape, so that "\nMac" reads as a line break and a word, and "\u2318"
    // as the sign it stands for.
    void escape(std::string& text) {
        if (at_ + 1 >= source_.size()) unterminated();
        const char kind = source_[at_ + 1];
        // Passing both bytes at once keeps an escaped quote from ending the literal in quoted().
        at_ += 2;
        constexpr std::array<std::pair<char, char>, 5> simple{
            {{'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'0', '\0'}, {'\n', '\n'}}};
        const auto found = std::find_if(simple.begin(), simple.end(),
                                        [kind](const auto& pair) { return pair.first == kind; });
        if (kind == 'u' || kind == 'U' || kind == 'x') {
            const bool braced = kind == 'u' && at_ < source_.size() && source_[at_] == '{';
            if (braced) ++at_;
            const std::size_t most = braced ? 6 : kind == 'u' ? 4 : kind == 'U' ? 8 : 2;
            std::size_t digits = 0;
            while (digits < most && at_ + digits < source_.size() &&
                   std::isxdigit(static_cast<unsigned char>(source_[at_ + digits])))
                ++digits;
            // std::stoul throws when given no digits, so that case is set to 0 here.
            const unsigned long code =
                digits ? std::stoul(std::string(source_.substr(at_, digits)), nullptr, 16) : 0;
            at_ += digits + (braced ? 1 : 0);
            if (kind == 'x')
                text += static_cast<char>(code);
            else
                appendUtf8(text, code);
        } else if (found != simple.end()) {
            if (kind == '\n') ++line_;
            text += found->second;
        } else {
            text += kind;
        }
    }

    [[noreturn]] void unterminated() const {
        throw std::runtime_error(file_ + ":" + std::to_string(line_) +
                                 ": a literal that does not end");
    }

    std::string_view source_;
    SourceLanguage language_;
    // Borrowed like source_, so both must outlive the reader; the entries hold their own copies.
    const std::string& file_;
    std::vector<SourceText> texts_;
    std::size_t at_ = 0;
    int line_ = 1;
    int literalLine_ = 1;
    // Only white space and comments since the last literal: the next one continues it.
    bool joinable_ = false;
    bool lineStart_ = true;
};

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::vector<SourceText> linesOf(std::string_view contents, const std::string& file) {
    std::vector<SourceText> lines;
    std::istringstream in{std::string(contents)};
    std::string line;
    // The number rises for blank lines too, so the kept lines carry their true position in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t") != std::string::npos)
            lines.push_back({file, number, line});
    }
    return lines;
}

std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the results the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<SourceText> stringLiterals(std::string_view source, SourceLanguage language,
                                       const std::string& file) {
    return LiteralReader(source, language, file).read();
}

std::vector<SourceText> userVisibleTexts(const std::filesystem::path& root) {
    std::vector<SourceText> texts;
    auto add = [&texts](std::vector<SourceText> more) {
        texts.insert(texts.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
    };
    for (const char* layer : {"core", "platform", "app"}) {
        for (const auto& path : filesUnder(root / layer)) {
            const std::string ext = path.extension().string();
            const std::string file = path.lexically_relative(root).generic_string();
            // A .in file in these folders is read as C++ for its literals, while one under data/
            // is taken line by line below.
            if (ext == ".cpp" || ext == ".hpp" || ext == ".in") {
                add(stringLiterals(contentsOf(path), SourceLanguage::cpp, file));
            } else if (ext == ".js") {
                add(stringLiterals(contentsOf(path), SourceLanguage::javascript, file));
            }
        }
    }
    for (const auto& path : filesUnder(root / "data")) {
        if (path.extension() != ".in") continue;
        add(linesOf(contentsOf(path), path.lexically_relative(root).generic_string()));
    }
    return texts;
}

}  // namespace quendra::testing
