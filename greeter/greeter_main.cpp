// The greeter program.
#include "greeter/greeter.h"

#include "platform/machine.h"

int main() {
  platform::reset_machine();
  greeter::run_greeter();
}
