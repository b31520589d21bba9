// The PC speaker through the host's audio output: ALSA's "default" device
// (which desktop sound servers take over), fed by one thread with a 60 ms
// buffer: every tone is heard 60 ms after it is asked for, whole, also on a
// loaded machine.
#pragma once

namespace terminal::speaker {

// Opens the device on the first call. False, at once and for good, when
// there is no audio output; nothing is printed then.
bool start();

// Sounds a tone of hertz, or silence for 0. Only after start() succeeded.
void play(int hertz);

// Fades the tone out and closes the device (about 60 ms, what is queued). A later start()
// opens it again.
void stop();

// Silences at once; safe in a signal handler.
void hush();

} // namespace terminal::speaker
