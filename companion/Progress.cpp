/*
 * Draws the line declared in Progress.h. Update builds the text and overwrites the previous line
 * in place with a carriage return, padding with spaces to the width last drawn. Clear blanks that
 * width. drawnWidth_ is the state both share, and zero means nothing is on screen.
 */
#include "Progress.h"

#include <cstdio>
#include <string>

namespace {

// A batch done sooner than this shows no progress at all.
constexpr std::chrono::milliseconds kQuietStart{1000};
// Redrawn no more often than this.
constexpr std::chrono::milliseconds kRedrawEvery{250};

// Rounds to whole seconds, then splits them into hours, minutes and seconds, with hours not
// capped; for example, 3725.4 s becomes 3725 and then "1:02:05".
std::string ClockText(double seconds) {
  const long total = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

}  // namespace

Progress::Progress(bool enabled, bool atOnce)
    : enabled_(enabled),
      start_(Clock::now()),
      showFrom_(start_ + (atOnce ? Clock::duration() : kQuietStart)) {}

void Progress::Update(std::size_t done, std::size_t found, bool countDone) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // The interval is checked only once something is drawn, so the first draw after showFrom_ is
  // never held back by the default lastDrawn_.
  if (now < showFrom_ || (drawnWidth_ > 0 && now - lastDrawn_ < kRedrawEvery)) return;
  lastDrawn_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  std::string line =
      std::to_string(done) + " of " + std::to_string(found) + (countDone ? "" : "+") + " files, ";
  char figure[32];
  std::snprintf(figure, sizeof figure, "%.0f", rate);
  line += std::string(figure) + " files/s";
  // The time left is shown only when `found` is final; the found >= done check keeps the unsigned
  // subtraction from wrapping.
  if (countDone && rate > 0 && found >= done)
    line += ", " + ClockText(static_cast<double>(found - done) / rate) + " left";
  std::string drawn = "\r" + line;
  // A shorter line is padded with spaces so that no characters of the longer line drawn before
  // remain after it.
  if (line.size() < drawnWidth_) drawn.append(drawnWidth_ - line.size(), ' ');
  std::fputs(drawn.c_str(), stderr);
  std::fflush(stderr);
  drawnWidth_ = line.size();
}

void Progress::Clear() {
  if (drawnWidth_ == 0) return;
  std::fputs(("\r" + std::string(drawnWidth_, ' ') + "\r").c_str(), stderr);
  std::fflush(stderr);
  drawnWidth_ = 0;
}
