#include "formats/modules/ModulePlayback.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <map>

namespace vxa::modules {

namespace {

// Rows a pattern can hold in any of the formats (XM's 256).
constexpr std::size_t kMaxRows = 256;
constexpr std::size_t kEmptyPatternRows = 64;

}  // namespace

double PlaySeconds(const std::vector<int>& orders,
                   const std::function<std::optional<PatternTiming>(int)>& readPattern, int speed,
                   int tempo) {
  std::map<int, std::optional<PatternTiming>> patterns;
  const auto pattern = [&](int number) -> const PatternTiming* {
    auto found = patterns.find(number);
    if (found == patterns.end()) found = patterns.emplace(number, readPattern(number)).first;
    return found->second ? &*found->second : nullptr;
  };
  // One bit for each row of each order played: every step plays a new row or ends the song, so
  // the walk ends after at most orders x 256 rows.
  std::vector<std::bitset<kMaxRows>> played(orders.size());
  const PatternTiming empty(kEmptyPatternRows);
  double seconds = 0;
  std::size_t order = 0;
  std::size_t row = 0;
  while (true) {
    // Pass over skip markers; an end marker or the end of the list ends the song.
    while (order < orders.size() && orders[order] == kOrderSkip) ++order;
    if (order >= orders.size() || orders[order] == kOrderEnd) break;
    const PatternTiming* rows = pattern(orders[order]);
    if (rows == nullptr) rows = &empty;
    if (rows->empty()) {  // a pattern without rows: on to the next order
      ++order;
      row = 0;
      continue;
    }
    if (row >= rows->size() || row >= kMaxRows) row = 0;
    if (played[order][row]) break;  // back where it has been: the song loops
    played[order][row] = true;

    const RowTiming& timing = (*rows)[row];
    if (timing.speed > 0) speed = timing.speed;
    if (timing.tempo > 0) tempo = timing.tempo;
    if (speed > 0 && tempo > 0)
      seconds += speed * 2.5 / tempo * (1 + std::max(0, timing.delayRows));

    if (timing.jumpOrder >= 0 || timing.breakRow >= 0) {
      order = timing.jumpOrder >= 0 ? static_cast<std::size_t>(timing.jumpOrder) : order + 1;
      row = timing.breakRow >= 0 ? static_cast<std::size_t>(timing.breakRow) : 0;
      continue;
    }
    if (++row >= rows->size()) {
      ++order;
      row = 0;
    }
  }
  return seconds;
}

std::vector<int> MarkedOrders(Bytes orderBytes) {
  constexpr std::size_t kMaxOrders = 256;
  constexpr std::uint8_t kSkipByte = 254;
  constexpr std::uint8_t kEndByte = 255;
  std::vector<int> orders;
  for (const std::uint8_t order : orderBytes.first(std::min(orderBytes.size(), kMaxOrders)))
    orders.push_back(order == kSkipByte ? kOrderSkip : order == kEndByte ? kOrderEnd : order);
  return orders;
}

}  // namespace vxa::modules
