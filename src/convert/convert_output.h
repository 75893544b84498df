// Applesoft output conversion: the cruncher's Commodore 64 program becomes an
// Applesoft program, written under the output name.
#ifndef TAILPACK_CONVERT_CONVERT_OUTPUT_H
#define TAILPACK_CONVERT_CONVERT_OUTPUT_H

#include <cstddef>
#include <string>

#include "convert/exit_status.h"
#include "convert/image_buffer.h"
#include "convert/run_settings.h"

namespace tailpack {

// The cruncher's program after conversion to Applesoft.
struct ConvertedProgram {
    ImageBuffer data;          // the output file's bytes, from 0801
    bool sys_patched = false;  // the SYS token was found and became CALL
};

// The cruncher's program data (from 0801, as read_cruncher_output gives
// it) with SYS patched into CALL, in memory; it says whether SYS was found.
ConvertedProgram convert_output(ImageBuffer data);

// Before the cruncher runs: whether the system allows the output name (see
// platform::is_valid_file_name) and its folder takes new files. When not,
// the system's error for the output name, and StatusOutputCreate.
ExitStatus check_output_folder(const RunSettings& settings);

// Writes the program under the output name: into a new file of its own in
// the same folder ("tailpack-PID.tmp"), flushed, then renamed over the name,
// so that the name never holds a partial program and an older file stays
// until the new one is whole. Interrupted meanwhile, it removes the new file
// and ends with kSignalStatusBase + the signal. Its last line says what it
// wrote, and whether that is more than the image_length bytes it unpacks.
ExitStatus write_output(const RunSettings& settings, const ConvertedProgram& program, std::size_t image_length);

// The name of the new file for `output_name` before it is renamed into
// place: in the same folder, short, so that any output name that can be
// created can be written.
std::string new_file_name(const std::string& output_name, unsigned long process_id, unsigned attempt);

// Changes the C64 SYS token at the head of the first BASIC line into
// Applesoft's CALL. False, and the data unchanged, when it is not there.
bool patch_sys_call(ImageBuffer& data);

// The output name: base_name's folders as written, then its last component
// (after the last separator, as platform::folder_of finds it) with a-z
// upper-cased and "_" made a space, then "#fc0801".
std::string make_output_name(const std::string& base_name);

}  // namespace tailpack

#endif
