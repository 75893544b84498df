// The settings of one run, as the command line and the environment give them.
#ifndef TAILPACK_CONVERT_RUN_SETTINGS_H
#define TAILPACK_CONVERT_RUN_SETTINGS_H

#include <string>

namespace tailpack {

struct RunSettings {
    bool jump_option = false;  // "-s": move an initial JMP to the decompressor
    std::string source_path;   // the source argument, tail included
    std::string base_name;     // the BASENAME argument as given
    // The temporary directory, TEMP or "/tmp", and the cruncher's files in
    // it: its input, "program.inp", and its output, "program.out".
    std::string temp_dir;
    std::string temp_input_path;
    std::string temp_output_path;
    // TEMP as the cruncher is handed it: temp_dir, or on Windows its short
    // name where the ANSI code page, in which exomizer reads its arguments,
    // cannot spell temp_dir (see check_temp_dir).
    std::string cruncher_temp_dir;
};

}  // namespace tailpack

#endif
