// A one-line progress report on standard error: files done of files found, files per second and
// the time left. It is drawn only once the batch has run a while (or at once when forced), is
// redrawn a few times a second at most, and is wiped before anything else is written.
#pragma once

#include <chrono>
#include <cstddef>

class Progress {
 public:
  // Shown at all only when `enabled`; `atOnce` skips the wait that keeps short batches quiet.
  Progress(bool enabled, bool atOnce);

  // Redraws the line if it is due. `countDone` says that `found` is final.
  void Update(std::size_t done, std::size_t found, bool countDone);
  // Wipes the line, if drawn, so that other output can follow.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  Clock::time_point start_;
  Clock::time_point showFrom_;
  Clock::time_point lastDrawn_;
  std::size_t drawnWidth_ = 0;
};
