#pragma once

#include <string>
#include <string_view>

namespace quendra {

// What the speech recogniser hears comes as bare lower-case words; committed to the
// transcript it should read as a sentence. Only the case of the first character and of
// the pronoun I change, and a full stop closes the sentence, so the words themselves are
// the recogniser's own and no word it could not know is touched.
class TranscriptSentence {
  public:
    // Blank text comes back as it was. A sentence comes back unchanged, so applying the
    // rules twice is the same as once.
    static std::string fromRecognised(std::string_view text);
};

}  // namespace quendra
