// The larder program.
#include "platform/machine.h"
#include "shell/larder/larder.h"

int main(int argc, char** argv) {
  platform::reset_machine();
  shell::larder_main(argc, argv);
}
