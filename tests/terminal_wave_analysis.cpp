/*
 * Measures the tones in sampled sound and checks them against a written tune. find_tones collects
 * crossing times first, then cuts that list wherever the cycle length jumps. compare walks its
 * result beside the notes from parse_notes, one tone per sounding note, and derives pauses from
 * the gaps between tones. No state is kept between calls.
 */
#include "tests/terminal_wave_analysis.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace terminal_test {

namespace {

// Samples must swing past this on both sides for a crossing to count.
constexpr int hysteresis = 300;
// A cycle this much longer or shorter than the one before starts a new tone.
constexpr double pitch_step = 0.03;

} // namespace

std::vector<Tone> find_tones(const std::vector<std::int16_t>& samples, int rate) {
  // Times (in samples) of rising crossings, interpolated between samples.
  std::vector<double> crossings;
  bool below = false;
  double pending = -1;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const int a = samples[i - 1], b = samples[i];
    if (b < -hysteresis) below = true;
    // With a = -100 and b = 300 the crossing lies 0.25 of a sample after i - 1. Jitter around zero
    // overwrites pending, so the last crossing before the swing past the threshold counts.
    if (below && a < 0 && b >= 0) pending = static_cast<double>(i - 1) + -a / double(b - a);
    if (below && pending >= 0 && b > hysteresis) {
      crossings.push_back(pending);
      pending = -1;
      below = false;
    }
  }
  std::vector<Tone> tones;
  std::size_t first = 0;
  const auto close_tone = [&](std::size_t last) {
    if (last <= first + 1) return; // a tone needs at least two cycles
    const double span = crossings[last] - crossings[first];
    const double period = span / double(last - first);
    // The last crossing still starts a cycle, hence the added period: crossings at 0, 48 and 96 at
    // a rate of 48000 give 3 ms of 1000 Hz.
    tones.push_back({crossings[first] * 1000 / rate, (span + period) * 1000 / rate, rate / period});
  };
  for (std::size_t i = 1; i + 1 < crossings.size(); ++i) {
    const double before = crossings[i] - crossings[i - 1];
    const double after = crossings[i + 1] - crossings[i];
    // A pause looks like one very long cycle, so it splits tones just as a new pitch does.
    if (std::abs(after - before) > before * pitch_step) {
      close_tone(i);
      first = i + 1;
      ++i; // the cycle across the change belongs to neither tone
    }
  }
  if (!crossings.empty()) close_tone(crossings.size() - 1);
  return tones;
}

std::vector<Note> parse_notes(const std::string& text) {
  std::vector<Note> notes;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    Note note;
    // Items that don't start with two numbers are dropped.
    if (std::sscanf(item.c_str(), "%d:%d", &note.hertz, &note.length_ms) == 2)
      notes.push_back(note);
  }
  return notes;
}

std::string compare(const std::vector<Tone>& tones, const std::vector<Note>& tune,
                    double tolerance_ms) {
  std::ostringstream problems;
  std::size_t t = 0;
  double pause_ms = 0;
  for (const Note& note : tune) {
    if (note.hertz == 0) {
      // Pauses in a row add up and are checked as one at the next tone.
      pause_ms += note.length_ms;
      continue;
    }
    if (t >= tones.size()) {
      problems << "missing the tone of " << note.hertz << " Hz\n";
      return problems.str();
    }
    const Tone& tone = tones[t];
    if (std::abs(tone.hertz - note.hertz) > note.hertz * 0.01)
      problems << "tone " << t + 1 << ": " << tone.hertz << " Hz, not " << note.hertz << "\n";
    if (std::abs(tone.length_ms - note.length_ms) > tolerance_ms)
      problems << "tone " << t + 1 << ": " << tone.length_ms << " ms, not " << note.length_ms
               << "\n";
    // Silence before the first tone is not compared, nor is a pause that ends the tune.
    if (t > 0 && pause_ms > 0) {
      const Tone& before = tones[t - 1];
      const double gap = tone.start_ms - before.start_ms - before.length_ms;
      if (std::abs(gap - pause_ms) > tolerance_ms)
        problems << "pause before tone " << t + 1 << ": " << gap << " ms, not " << pause_ms << "\n";
    }
    pause_ms = 0;
    ++t;
  }
  if (t < tones.size()) problems << tones.size() - t << " tones more than expected\n";
  return problems.str();
}

} // namespace terminal_test
