#pragma once

namespace quendra {

// How much of a level meter's track is filled. The level written to a meter is kept as
// given; only what is drawn is held to the track.
namespace AudioLevelBarFill {

// The level held to 0…1; a level that is not a number shows an empty track.
double fraction(float level);
// The fill's width in a meter `meterWidth` wide.
double width(float level, double meterWidth);
// Whether a meter `meterWidth` wide shows the two levels alike: their fills come to the same
// whole pixel. Levels come a dozen times a second per speaker, and most of them, in
// silence or in a steady voice, would not move the fill by a pixel.
bool looksAlike(float before, float after, double meterWidth);

}  // namespace AudioLevelBarFill
}  // namespace quendra
