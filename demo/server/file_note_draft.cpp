/*
 * Builds the answer for a meeting from the upload's own text, with fixed sentences around it. The
 * notes are scanned line by line for list items, which appear both as the commitments array and as
 * the bullets of the email; the transcript only contributes its number of cues.
 */
#include "file_note_draft.hpp"

#include <sstream>
#include <string_view>
#include <vector>

#include "trimmed_text.hpp"

namespace quendra::demo {

namespace {

using nlohmann::json;

std::string trimmed(std::string_view text) {
    return std::string(trimmedText(text));
}

std::size_t cueCount(const std::string& vtt) {
    std::size_t count = 0;
    // Each WebVTT cue has one arrow in its timing line, so arrows are counted. Stepping 3
    // characters on moves past the one just found.
    for (auto at = vtt.find("-->"); at != std::string::npos; at = vtt.find("-->", at + 3)) ++count;
    return count;
}

// The notes' list items ("- ", "* " or "TODO") are the commitments.
std::vector<std::string> commitmentsIn(const std::string& notes) {
    std::vector<std::string> commitments;
    std::istringstream lines(notes);
    for (std::string line; std::getline(lines, line);) {
        std::string item = trimmed(line);
        if (item.starts_with("- ") || item.starts_with("* "))
            item = trimmed(item.substr(2));
        else if (!item.starts_with("TODO"))
            continue;
        if (!item.empty()) commitments.push_back(item);
    }
    return commitments;
}

}  // namespace

json FileNoteDraft::summarise(const json& upload, const std::string& clientName) {
    // A missing field falls back to the empty text, but a field of another type makes value()
    // throw, so types must be checked beforehand.
    const std::string subject = trimmed(upload.value("subject", ""));
    const std::string title = subject.empty() ? "Untitled meeting" : subject;
    const std::string notes = upload.value("adviserNotes", "");
    auto commitments = commitmentsIn(notes);
    if (commitments.empty())
        commitments.push_back("Send " + clientName + " a summary of the meeting");

    std::string summary = "Meeting \"" + title + "\" with " + clientName + ": " +
                          std::to_string(cueCount(upload.value("transcriptVtt", ""))) +
                          " transcript cues";
    summary += notes.empty() ? "." : " and the adviser's notes.";

    std::string email = "Dear " + clientName + ",\n\nThank you for meeting with me about \"" +
                        title + "\".\n\nAs agreed:\n";
    for (const auto& commitment : commitments) email += "- " + commitment + "\n";
    email += "\nKind regards,\nSam Lind";
    return {{"summary", summary}, {"commitments", commitments}, {"followUpEmailDraft", email}};
}

}  // namespace quendra::demo
