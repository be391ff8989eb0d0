// The play time of a tracker module: its order list played row by row, with the effects that
// change time (speed, tempo, position jump, pattern break, pattern delay), until the list ends
// or the song comes back to a row it has played (a song that loops: once through).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/ByteReader.h"

namespace vxa::modules {

// What one row does to time, gathered over its channels.
struct RowTiming {
  int speed = 0;       // ticks a row, when set (> 0)
  int tempo = 0;       // beats a minute, when set (> 0)
  int jumpOrder = -1;  // the order list position played next, when set
  int breakRow = -1;   // the row of the next pattern to start at, when set
  int delayRows = 0;   // times the row is played again
};

using PatternTiming = std::vector<RowTiming>;

// Order list entries besides pattern numbers.
inline constexpr int kOrderSkip = -2;  // a marker that playing passes over
inline constexpr int kOrderEnd = -1;   // the end of the song

// The order list of S3M and IT, whose bytes mark skips with 254 and the end with 255. Trackers keep
// at most 256 orders; a longer list is damage, played only that far.
std::vector<int> MarkedOrders(Bytes orderBytes);

// Seconds the song plays from the start of `orders`, at `speed` ticks a row and `tempo` beats a
// minute (a tick lasts 2.5 / tempo seconds). `readPattern` reads a pattern's rows, or gives nothing
// for a pattern the file does not hold (played as 64 empty rows); each pattern is read once.
double PlaySeconds(const std::vector<int>& orders,
                   const std::function<std::optional<PatternTiming>(int)>& readPattern, int speed,
                   int tempo);

}  // namespace vxa::modules
