// Runs larder-batch in-process, in a temporary directory of its own.
#pragma once

#include "shell/run/batch.h"

#include "convert_conversion.h"

#include <string>
#include <vector>

namespace shell::testing {

class BatchRuns : public convert::testing::Conversions {
protected:
  // larder-batch with these arguments, on the scripted machine.
  static scripted::Result batch(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "larder-batch");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return scripted::run([&] { run_batch(static_cast<int>(arguments.size()), argv.data()); });
  }
};

} // namespace shell::testing
