// The speaker's sound as samples: a square wave at the tone's pitch, with
// short fades so that starting, stopping and changing a tone never clicks.
// Pure, so it can be checked on plain buffers.
#pragma once

#include <cstdint>

namespace terminal::wave {

constexpr int sample_rate = 48000;

struct Voice {
  double phase = 0; // position in the current cycle, 0 to 1
  double hertz = 0; // the pitch sounding (kept while it fades out)
  double gain = 0;  // 0 silent to 1 full
};

// Renders frames mono samples for a tone of target_hertz (0: silence). A new
// tone fades in from a phase of 0; a change of pitch while sounding keeps
// the phase; silence fades out at the last pitch.
void render(Voice& voice, int target_hertz, std::int16_t* out, int frames);

inline bool silent(const Voice& voice) {
  return voice.gain <= 0;
}

} // namespace terminal::wave
