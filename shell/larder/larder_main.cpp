// The larder program.
#include "platform/machine.h"
#include "shell/larder/larder.h"

int main() {
  platform::reset_machine();
  shell::run_larder();
}
