// The device belongs to the feeder thread while it runs: it renders one
// period at a time and writes it, and the blocking write paces it. The rest
// of the program only notes changes of pitch, with the time of each; the
// feeder renders a period with the pitch asked for one buffer before the
// period is heard (the device tells how far ahead it is), so every change is
// heard a buffer later, and a feeder that the machine kept waiting does not
// cut or stretch a tone.
//
// After a spell of silence the feeder closes the device and ends: an open
// stream wakes the program many times a second (the feeder's writes, and a
// sound server's client even when nothing is written), and nothing should
// wake between tones. The next tone opens the device again, with the
// warm-up of a first tone.
#include "platform/terminal/speaker.h"

#include "platform/terminal/wave.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace terminal::speaker {

namespace {

// The device holds this much sound ahead of what plays, so a feeder that a
// loaded machine keeps waiting does not let it run dry (at 20 ms tones broke
// up under load); a change of pitch is heard that much later.
constexpr unsigned buffer_us = 60000;
// The feeder renders one period at a time: the pitch changes on its grid.
constexpr unsigned period_us = 5000;
// A sound server can drop the start of a new stream's sound: on a loaded
// machine about 140 ms of it were lost. Waiting until this much silence has
// played after the buffer's keeps the first tone whole; the first tone is
// heard that much later.
constexpr int warm_up_frames = wave::sample_rate * 150 / 1000;
constexpr auto warm_up_limit = std::chrono::milliseconds(300);
constexpr auto fade_limit = std::chrono::milliseconds(buffer_us / 1000 + 50);
// Silence this long closes the device: longer than the pauses between the
// tones of a tune or of a few error beeps, which keep their quick start.
constexpr long park_after_frames = wave::sample_rate * 2;

enum class State { closed, open, failed };

State state = State::closed;
snd_pcm_t* pcm = nullptr;
snd_pcm_uframes_t buffer_frames = 0, period_frames = 0;
// Asked to stop and joined by stop(), or, should the program end without
// it, when it is destroyed.
std::jthread feeder;

using Clock = std::chrono::steady_clock;

// The changes of pitch not yet rendered, oldest first, behind the one in
// force; the feeder drops those it has passed.
struct Change {
  Clock::time_point at;
  int hertz;
};
std::mutex changes_lock;
std::deque<Change> changes;
std::atomic<bool> hushed{false}; // silence now, whatever was asked for
std::atomic<bool> quiet{true};   // the last period written was silent
std::atomic<bool> broken{false}; // the device failed; the feeder has ended
std::atomic<bool> parked{false}; // the feeder closed the device after a silence and ended
std::atomic<long> frames_written{0};

static_assert(std::atomic<bool>::is_always_lock_free, "hush() stores from a signal handler");

// The pitch asked for at the time given.
int pitch_at(Clock::time_point time) {
  const std::lock_guard held(changes_lock);
  while (changes.size() > 1 && changes[1].at <= time) changes.pop_front();
  return changes.empty() || changes.front().at > time ? 0 : changes.front().hertz;
}

// When the next frame written will be heard: after the frames that wait in
// the buffer. (The device's own delay figure is not kept up to date by every
// plug-in while a stream starts.)
Clock::time_point heard_at(Clock::time_point now) {
  const snd_pcm_sframes_t room = snd_pcm_avail(pcm);
  const snd_pcm_sframes_t waiting =
      room < 0
          ? 0
          : std::max<snd_pcm_sframes_t>(0, static_cast<snd_pcm_sframes_t>(buffer_frames) - room);
  return now + std::chrono::microseconds(waiting * 1000000 / wave::sample_rate);
}

// Whether the feeder may close the device: no tone has been asked for since
// the silence began. A play() after this sees the speaker parked.
bool park() {
  const std::lock_guard held(changes_lock);
  if (std::any_of(changes.begin(), changes.end(), [](const Change& c) { return c.hertz > 0; }))
    return false;
  parked = true;
  return true;
}

void close_device() {
  snd_pcm_close(pcm);
  pcm = nullptr;
  snd_config_update_free_global();
}

void no_messages(const char*, int, const char*, int, const char*, ...) {}

bool write_frames(const std::int16_t* samples, snd_pcm_uframes_t frames) {
  while (frames > 0) {
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples, frames);
    if (n < 0) {
      if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) return false;
      continue;
    }
    samples += n;
    frames -= static_cast<snd_pcm_uframes_t>(n);
    frames_written += n;
  }
  return true;
}

void feed(std::stop_token stop) {
  // Signals are for the main thread, which restores the terminal.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);

  // One buffer of silence first, or the first tone runs long by a buffer.
  std::vector<std::int16_t> samples(buffer_frames, 0);
  if (!write_frames(samples.data(), buffer_frames)) {
    broken = true;
    return;
  }
  samples.resize(period_frames);
  const auto ahead = std::chrono::microseconds(buffer_frames * 1000000 / wave::sample_rate);
  wave::Voice voice;
  long silent_frames = 0;
  while (!stop.stop_requested()) {
    const int hertz = hushed ? 0 : pitch_at(heard_at(Clock::now()) - ahead);
    wave::render(voice, hertz, samples.data(), static_cast<int>(period_frames));
    if (!write_frames(samples.data(), period_frames)) {
      broken = true;
      return;
    }
    quiet = hertz == 0 && wave::silent(voice);
    silent_frames = quiet ? silent_frames + static_cast<long>(period_frames) : 0;
    // What is still queued is silence: it need not be played.
    if (silent_frames >= park_after_frames && park()) {
      snd_pcm_drop(pcm);
      close_device();
      return;
    }
  }
}

// Takes back the device from a feeder that closed it after a silence.
void take_back_parked() {
  if (state != State::open || !parked) return;
  feeder.join();
  parked = false;
  state = State::closed;
}

// Mono 16-bit samples at the renderer's rate, in a buffer of buffer_us made
// of periods of period_us; playback starts with the first write.
bool set_params() {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  unsigned period = period_us, buffer = buffer_us;
  return snd_pcm_hw_params_any(pcm, hw) >= 0 &&
         snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) >= 0 &&
         snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
         snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) >= 0 &&
         snd_pcm_hw_params_set_channels(pcm, hw, 1) >= 0 &&
         snd_pcm_hw_params_set_rate(pcm, hw, wave::sample_rate, 0) >= 0 &&
         snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, nullptr) >= 0 &&
         snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer, nullptr) >= 0 &&
         snd_pcm_hw_params(pcm, hw) >= 0;
}

template <typename Done> void wait_until(Done done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

bool start() {
  take_back_parked();
  if (state != State::closed) return state == State::open;
  state = State::failed;
  snd_lib_error_set_handler(no_messages);
  // Non-blocking open, so a device held by another program fails instead
  // of hanging; the writes then block.
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    pcm = nullptr;
    snd_config_update_free_global();
    return false;
  }
  if (snd_pcm_nonblock(pcm, 0) < 0 || !set_params() ||
      snd_pcm_get_params(pcm, &buffer_frames, &period_frames) < 0 || period_frames == 0) {
    close_device();
    return false;
  }
  {
    const std::lock_guard held(changes_lock);
    changes.clear();
  }
  hushed = false;
  quiet = true;
  broken = false;
  frames_written = 0;
  feeder = std::jthread(feed);
  state = State::open;
  const long ready = static_cast<long>(buffer_frames) + warm_up_frames;
  wait_until([&] { return broken || frames_written >= ready; }, warm_up_limit);
  return true;
}

void play(int hertz) {
  if (state != State::open) return;
  {
    const std::lock_guard held(changes_lock);
    if (!parked) {
      if (hertz > 0) quiet = false;
      changes.push_back({Clock::now(), hertz > 0 ? hertz : 0});
      hushed = false;
      return;
    }
  }
  // Parked, just now or before: silent already, and a tone opens the device
  // again.
  if (hertz > 0 && start()) play(hertz);
}

void stop() {
  take_back_parked();
  if (state != State::open) return;
  play(0);
  wait_until([] { return broken || quiet; }, fade_limit);
  feeder.request_stop();
  feeder.join();
  if (parked) { // while it faded out
    parked = false;
  } else {
    if (broken)
      snd_pcm_drop(pcm);
    else
      snd_pcm_drain(pcm);
    close_device();
  }
  state = State::closed;
}

void hush() {
  hushed = true;
}

} // namespace terminal::speaker
