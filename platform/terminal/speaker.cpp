// The device belongs to the feeder thread while it runs: it renders one
// period at a time at the pitch asked for and writes it, and the blocking
// write paces it. The rest of the program only sets the pitch.
#include "platform/terminal/speaker.h"

#include "platform/terminal/wave.h"

#include <alsa/asoundlib.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <stop_token>
#include <thread>
#include <vector>

namespace terminal::speaker {

namespace {

constexpr unsigned buffer_us = 20000;
// The first stream of a freshly started sound server loses the start of
// its sound; waiting until this much silence has played avoids it.
constexpr int warm_up_frames = wave::sample_rate * 30 / 1000;
constexpr auto warm_up_limit = std::chrono::milliseconds(100);
constexpr auto fade_limit = std::chrono::milliseconds(50);

enum class State { closed, open, failed };

State state = State::closed;
snd_pcm_t* pcm = nullptr;
snd_pcm_uframes_t buffer_frames = 0, period_frames = 0;
// Asked to stop and joined by stop(), or, should the program end without
// it, when it is destroyed.
std::jthread feeder;
std::atomic<int> pitch{0};
std::atomic<bool> quiet{true};   // the last period written was silent
std::atomic<bool> broken{false}; // the device failed; the feeder has ended
std::atomic<long> frames_written{0};

static_assert(std::atomic<int>::is_always_lock_free, "hush() stores from a signal handler");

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
  wave::Voice voice;
  while (!stop.stop_requested()) {
    const int hertz = pitch;
    wave::render(voice, hertz, samples.data(), static_cast<int>(period_frames));
    if (!write_frames(samples.data(), period_frames)) {
      broken = true;
      return;
    }
    quiet = hertz == 0 && wave::silent(voice);
  }
}

void close_device() {
  snd_pcm_close(pcm);
  pcm = nullptr;
  snd_config_update_free_global();
}

template <typename Done> void wait_until(Done done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

bool start() {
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
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                         wave::sample_rate, 1, buffer_us) < 0 ||
      snd_pcm_get_params(pcm, &buffer_frames, &period_frames) < 0 || period_frames == 0) {
    close_device();
    return false;
  }
  pitch = 0;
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
  if (state == State::open) {
    if (hertz > 0) quiet = false;
    pitch = hertz > 0 ? hertz : 0;
  }
}

void stop() {
  if (state != State::open) return;
  pitch = 0;
  wait_until([] { return broken || quiet; }, fade_limit);
  feeder.request_stop();
  feeder.join();
  if (broken)
    snd_pcm_drop(pcm);
  else
    snd_pcm_drain(pcm);
  close_device();
  state = State::closed;
}

void hush() {
  pitch = 0;
}

} // namespace terminal::speaker
