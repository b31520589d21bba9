// The speaker's renderer: pitch and length of tones, fades without clicks.
#include "platform/terminal/wave.h"
#include "tests/terminal_wave_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using terminal::wave::sample_rate;

constexpr int period_frames = 240; // as the device takes them

// Renders a tune period by period, as the feeder thread does.
std::vector<std::int16_t> render(const std::vector<terminal_test::Note>& tune) {
  std::vector<std::int16_t> samples;
  terminal::wave::Voice voice;
  for (const terminal_test::Note& note : tune) {
    for (int done = 0; done < note.length_ms * sample_rate / 1000; done += period_frames) {
      const std::size_t at = samples.size();
      samples.resize(at + period_frames);
      terminal::wave::render(voice, note.hertz, samples.data() + at, period_frames);
    }
  }
  return samples;
}

TEST(TerminalWave, TonesHaveTheirPitchAndLength) {
  const char* tunes[] = {
      "0:50,988:300,0:100,784:300,0:50",
      "0:20,1175:200,587:200,880:400,0:20", // pitch changes without a pause
      "0:20,220:500,0:20",
      "0:20,5000:100,0:20",
  };
  for (const char* text : tunes) {
    SCOPED_TRACE(text);
    const auto tune = terminal_test::parse_notes(text);
    const auto tones = terminal_test::find_tones(render(tune), sample_rate);
    // A tone is measured from its first full cycle, and a change of pitch
    // blurs a cycle or two; the device's periods are 5 ms.
    EXPECT_EQ(terminal_test::compare(tones, tune, 6.0), "");
  }
}

TEST(TerminalWave, StartsAndStopsWithoutClicks) {
  const auto samples = render(terminal_test::parse_notes("0:10,988:100,0:20"));
  const std::size_t start = 10 * sample_rate / 1000, stop = 110 * sample_rate / 1000;
  const auto largest = [&](std::size_t from, std::size_t to) {
    int most = 0;
    for (std::size_t i = from; i < to; ++i) most = std::max(most, std::abs(int(samples[i])));
    return most;
  };
  const int full = largest(start + 480, stop);
  EXPECT_NEAR(full, 0.25 * 32767, 0.05 * 32767);
  EXPECT_EQ(largest(0, start), 0);
  // The first half millisecond stays well below full level, and so does the
  // last half millisecond of the fade after the stop.
  EXPECT_LT(largest(start, start + 24), full / 2);
  EXPECT_LT(largest(stop + 72, stop + 96), full / 2);
  EXPECT_EQ(largest(stop + 96, samples.size()), 0);
}

TEST(TerminalWave, KeepsThePhaseWhenThePitchChanges) {
  // Without a pause the wave goes on from where it was: no sample jumps
  // further than the square wave's own edges do.
  const auto samples = render(terminal_test::parse_notes("0:10,700:50,900:50,0:10"));
  const auto jumps = [&](std::size_t from, std::size_t to) {
    int most = 0;
    for (std::size_t i = from + 1; i < to; ++i)
      most = std::max(most, std::abs(samples[i] - samples[i - 1]));
    return most;
  };
  const std::size_t change = 60 * sample_rate / 1000;
  EXPECT_LE(jumps(change - 240, change + 240), jumps(change - 2400, change - 240) + 200);
}

TEST(TerminalWave, SilenceIsSilent) {
  terminal::wave::Voice voice;
  std::vector<std::int16_t> samples(period_frames, 1);
  terminal::wave::render(voice, 0, samples.data(), period_frames);
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
  EXPECT_TRUE(terminal::wave::silent(voice));
}

} // namespace
