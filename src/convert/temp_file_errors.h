// What a run says when a file of the cruncher's in the temporary directory
// cannot be made or opened, in the same words at every step that makes or
// opens one: "the first temp file" is the cruncher's input, program.inp,
// which staging writes, or its side file program.inp.inf, whose name the run
// holds before the cruncher starts; "the second" is its output, program.out,
// which the run makes before the cruncher starts and reads after it.
#ifndef TAILPACK_CONVERT_TEMP_FILE_ERRORS_H
#define TAILPACK_CONVERT_TEMP_FILE_ERRORS_H

#include <string>

#include "convert/messages.h"
#include "convert/run_settings.h"
#include "texts/message_catalogue.h"

namespace tailpack {

// "Could not open the first temp file.  Is 'TEMP' writable?", then the
// system's error for `path`, program.inp or its side file.
inline void report_first_temp_file_error(const RunSettings& settings, const std::string& path)
{
    error(texts::kFirstTempFile, settings.temp_dir.c_str());
    report_system_error(path);
}

// "Could not open the second temp file.", then the system's error for
// program.out.
inline void report_second_temp_file_error(const RunSettings& settings)
{
    error(texts::kSecondTempFile);
    report_system_error(settings.temp_output_path);
}

}  // namespace tailpack

#endif
