// Runs a whole conversion in-process in the current directory as the batch
// converter runs it: "QB2COL.TXT" and the export file created, "MEASURE.TXT"
// and the input opened, the converter called, every file closed, the console
// on standard output. Either converter can be run: the product's
// (convert::convert_recipes) or the plain engine's (plain::convert_recipes).
#pragma once

#include "convert/convert.h"
#include "platform/console.h"
#include "platform/scripted/harness.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace plain::testing {

using Converter = void (*)(convert::RunFiles&);

// Converts input_name into export_name with the converter. The files' flags
// and counts (two_column_seen, opened, recipes_dropped) stay in files for the
// caller to read; set files.options before the call. The export file is
// created in files.options.charset, as the shell creates it.
inline scripted::Result run_conversion(Converter converter, convert::RunFiles& files,
                                       std::string_view input_name,
                                       std::string_view export_name = "OUT.MMF") {
  const std::string input(input_name), output(export_name);
  return scripted::run([&] {
    platform::console::use_standard_output();
    ASSERT_EQ(platform::open_write(files.two_column, convert::run_file_name::two_column),
              platform::io_ok);
    ASSERT_EQ(platform::open_write(files.export_file, output, files.options.charset),
              platform::io_ok);
    ASSERT_EQ(platform::open_read(files.measure, convert::run_file_name::measure), platform::io_ok);
    ASSERT_EQ(platform::open_read(files.input, input), platform::io_ok);
    converter(files);
    for (platform::TextFile* file :
         {&files.measure, &files.input, &files.export_file, &files.two_column})
      platform::close(*file);
    for (convert::CreatedOnUse* side_file : {&files.log, &files.text_only, &files.too_long})
      if (side_file->opened) platform::close(side_file->file);
  });
}

} // namespace plain::testing
