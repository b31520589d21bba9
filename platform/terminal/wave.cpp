/*
 * Steps the gain per frame, then shapes, scales and advances the square wave; all state stays in
 * the caller's Voice, so successive buffers join seamlessly.
 */
#include "platform/terminal/wave.h"

#include <algorithm>
#include <cmath>

namespace terminal::wave {

namespace {

constexpr double level = 0.25 * 32767;                    // about -12 dBFS
constexpr double fade_step = 1.0 / (0.002 * sample_rate); // 2 ms fades
// Keeps dt at most 20000 / 48000, about 0.42, so one subtraction wraps the phase.
constexpr int highest_hertz = 20000;

// The PolyBLEP correction of a step at phase 0, which takes the aliasing
// out of the naive square wave.
double step_correction(double t, double dt) {
  // Just after the step: -1 at t = 0, which pulls the wave's 1 to the midpoint 0, rising to 0 at t
  // = dt.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

} // namespace

void render(Voice& voice, int target_hertz, std::int16_t* out, int frames) {
  const int target = std::min(target_hertz, highest_hertz);
  for (int i = 0; i < frames; ++i) {
    if (target > 0) {
      if (silent(voice)) voice.phase = 0;
      voice.hertz = target;
      voice.gain = std::min(1.0, voice.gain + fade_step);
    } else {
      voice.gain = std::max(0.0, voice.gain - fade_step);
    }
    if (silent(voice)) {
      voice.phase = 0;
      voice.hertz = 0;
      out[i] = 0;
      continue;
    }
    const double dt = voice.hertz / sample_rate;
    double value = voice.phase < 0.5 ? 1 : -1;
    value += step_correction(voice.phase, dt);
    // The half-cycle shift brings the falling edge at 0.5 to phase 0; it steps down, hence the
    // minus.
    value -= step_correction(std::fmod(voice.phase + 0.5, 1.0), dt);
    out[i] = static_cast<std::int16_t>(std::lround(value * voice.gain * level));
    voice.phase += dt;
    if (voice.phase >= 1) voice.phase -= 1;
  }
}

} // namespace terminal::wave
