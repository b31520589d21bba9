// The PC speaker through the host's audio output: ALSA's "default" device
// (which desktop sound servers take over), fed by one thread with a 60 ms
// buffer: every tone is heard 60 ms after it is asked for, whole, also on a
// loaded machine. After two seconds of silence the device is closed, so that
// nothing wakes between tones; the next tone opens it again.
#pragma once

namespace terminal::speaker {

// Opens the device on the first call, and on the first after a silence
// closed it, waiting until the stream plays (about 150 ms). False, at once
// and for good, when there is no audio output; nothing is printed then.
bool start();

// Sounds a tone of hertz, or silence for 0. Only after start() succeeded; a
// tone opens the device again when a silence has closed it.
void play(int hertz);

// Fades the tone out and closes the device (about 60 ms, what is queued). A later start()
// opens it again.
void stop();

// Silences at once; safe in a signal handler.
void hush();

} // namespace terminal::speaker
