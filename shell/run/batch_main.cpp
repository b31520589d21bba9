/*
 * Resets the machine, then hands over to run_batch, which never returns.
 */
#include "platform/machine.h"
#include "shell/run/batch.h"

int main(int argc, char** argv) {
  platform::reset_machine();
  shell::run_batch(argc, argv);
}
