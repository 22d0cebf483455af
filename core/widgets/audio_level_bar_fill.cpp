/*
 * Converts a level into a fill width, treating a negative meter width as zero.
 */
#include "core/widgets/audio_level_bar_fill.hpp"

#include <algorithm>
#include <cmath>

namespace quendra::AudioLevelBarFill {

double fraction(float level) {
    // Needs its own test, because std::clamp would hand a NaN through.
    if (std::isnan(level)) return 0;
    return std::clamp(static_cast<double>(level), 0.0, 1.0);
}

double width(float level, double meterWidth) {
    return std::max(meterWidth, 0.0) * fraction(level);
}

bool looksAlike(float before, float after, double meterWidth) {
    // In a meter 40 wide, 0.50 and 0.51 give 20 and 20.4, both pixel 20.
    return std::lround(width(before, meterWidth)) == std::lround(width(after, meterWidth));
}

}  // namespace quendra::AudioLevelBarFill
