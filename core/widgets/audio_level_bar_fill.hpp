#pragma once

namespace quendra {

// How much of a level meter's track is filled. The level written to a meter is kept as
// given; only what is drawn is held to the track.
namespace AudioLevelBarFill {

// The level held to 0…1; a level that is not a number shows an empty track.
double fraction(float level);
// The fill's width in a meter `meterWidth` wide.
double width(float level, double meterWidth);

}  // namespace AudioLevelBarFill
}  // namespace quendra
