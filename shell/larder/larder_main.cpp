// The larder program.
#include "platform/machine.h"
#include "shell/larder/larder.h"

int main(int argc, char** argv) {
  // The command line first: its answers need no screen, and the machine's
  // start waits for a terminal large enough for one.
  const convert::OutputOptions options = shell::larder_options(argc, argv);
  platform::reset_machine();
  shell::run_larder(options);
}
