// Finding the tones in recorded or rendered sound: rising zero crossings
// (with hysteresis) give the length of each cycle, and runs of cycles of the
// same length are the tones. Shared by the renderer's tests and the check
// of recordings made through a sound server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace terminal_test {

struct Tone {
  double start_ms = 0;
  double length_ms = 0;
  double hertz = 0;
};

std::vector<Tone> find_tones(const std::vector<std::int16_t>& samples, int rate);

// An expected tune, "hertz:milliseconds,..." with hertz 0 for a pause.
struct Note {
  int hertz = 0;
  int length_ms = 0;
};
std::vector<Note> parse_notes(const std::string& text);

// Compares tones with a tune: the same tones in order, each pitch within
// 1 % and each length and pause within tolerance_ms. Returns what differs,
// or an empty text.
std::string compare(const std::vector<Tone>& tones, const std::vector<Note>& tune,
                    double tolerance_ms);

} // namespace terminal_test
