// Events of the host that come while the program is busy rather than waiting
// for input (a terminal resized, or resumed after Ctrl-Z), served where long
// work can pause: the converter serves them between records, so that a
// resized terminal is redrawn during a long conversion. Only the terminal
// backend raises them (from its signal handlers); under the others serving
// costs the load of a flag.
#pragma once

#include <csignal>

namespace platform {

namespace host_event_detail {
extern volatile std::sig_atomic_t raised;
void serve();
} // namespace host_event_detail

// For the backend: an event has come (safe in a signal handler), or all that
// came has been dealt with.
inline void raise_host_events() {
  host_event_detail::raised = 1;
}
inline void clear_host_events() {
  host_event_detail::raised = 0;
}

// Shows the screen as it stands, which deals with the events, when any came.
inline void serve_host_events() {
  if (host_event_detail::raised) host_event_detail::serve();
}

} // namespace platform
