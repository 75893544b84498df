// The conversion pipeline: stage the image for the cruncher, run the cruncher,
// turn its Commodore 64 self-extractor into an Applesoft BASIC program.
#ifndef TAILPACK_CONVERT_CONVERT_H
#define TAILPACK_CONVERT_CONVERT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apple2/apple2_facts.h"
#include "convert/run_settings.h"
#include "platform/platform.h"

namespace tailpack {

// Bytes of an Apple II memory image or program, sized to the data.
using ImageBuffer = std::vector<std::uint8_t>;

struct StagedImage {
    std::uint16_t load_address = 0;   // address of the first staged byte
    std::uint16_t start_address = 0;  // where the unpacked program is entered
    std::size_t data_offset = 0;      // first staged byte in the image: 0, or 3
    std::size_t data_length = 0;      // number of staged bytes
};

// One past the last address the staged image covers. It can lie beyond
// FFFF: nothing checks a staged image against the address space.
inline unsigned long staged_end(const StagedImage& staged)
{
    return staged.load_address + static_cast<unsigned long>(staged.data_length);
}

// The header that a source file may carry in front of its program.
enum class HeaderKind {
    None,                     // a raw image
    AppleSingle,              // an AppleSingle file, version 1 or 2, whose entries fit the file
    AppleSingleCutShort,      // the same, but its head or an entry runs past the end of the file
    AppleSingleOtherVersion,  // the AppleSingle magic, another version, and entries that fit
    Dos33Binary,              // a DOS 3.3 binary file's 4-byte header
};

struct SourceHeader {
    HeaderKind kind = HeaderKind::None;
    // AppleSingle: the data fork (entry 1) and the ProDOS file info (entry
    // 11, version 2 only), when the file has them.
    bool has_data_fork = false;
    std::uint32_t data_fork_offset = 0;
    std::uint32_t data_fork_length = 0;
    bool has_prodos_info = false;
    std::uint16_t file_type = 0;
    std::uint32_t aux_type = 0;
    // DOS 3.3 binary: what its 4-byte header holds.
    std::uint16_t dos33_address = 0;
    std::uint16_t dos33_length = 0;
};

// Where the image lies in a source file, by the file's header, and what is
// said about it. Each text is whole lines, newline included, or empty.
struct SourceImage {
    bool usable = true;       // false: the run ends with status 2 after `error`
    std::size_t offset = 0;   // the image's first byte in the file
    std::size_t length = 0;   // the image's size
    std::string found;        // standard output: the header found and unwrapped
    std::string warning;      // standard error
    std::string error;        // standard error, when not usable
};

// The cruncher's program after conversion to Applesoft.
struct ConvertedProgram {
    ImageBuffer data;           // the output file's bytes, from 0801
    bool sys_patched = false;   // the SYS token was found and became CALL
};

// The lock that keeps runs sharing a temporary directory from using its
// files at the same time, held from before the stale files are removed until
// the cruncher's output has been read, and by the cruncher and whatever it
// starts for as long as they run.
struct TempLock {
    bool held = false;
    platform::File file;
};

// Takes the lock, waiting for another run that holds it (and saying so);
// where the file system cannot lock, the run goes on after a warning. A TEMP
// that is no searchable folder gets no warning: creating the input file
// says what is wrong.
TempLock lock_temp_directory(const RunSettings& settings);
void unlock_temp_directory(TempLock& lock);

// Removes the temporary files of an earlier run, the cruncher's side file
// "program.inp.inf" included. One that is there and cannot be removed ends
// the run (4 for the input file and its side file, 5 for the output).
ExitStatus remove_stale_files(const RunSettings& settings);

// The names the cruncher writes and reads besides its input, taken by this
// run before the cruncher starts so that nobody else can put anything there.
struct CruncherFiles {
    bool output_made = false;
    platform::FileIdentity output;  // program.out as this run made it
    bool side_file_held = false;
};

// Makes program.out, empty and the user's alone, for the cruncher to write
// into, and holds the side file's name with something the cruncher cannot
// read. Status 4 when the side file's name cannot be held, 5 when program.out
// cannot be made.
ExitStatus claim_cruncher_files(const RunSettings& settings, CruncherFiles& files);

// After the cruncher: lets the side file's name go, and removes the empty
// program.out when no cruncher was started to write it.
void release_cruncher_files(const RunSettings& settings, CruncherFiles& files, bool cruncher_started);

// Reads the source file, leaves in `image` the program without the file's
// header (see locate_image), applies "-s" and writes the cruncher input file.
ExitStatus stage_image(const RunSettings& settings, std::uint16_t load_address,
                       ImageBuffer& image, StagedImage& staged);

// Whether the source file begins with an AppleSingle header or a DOS 3.3
// binary header (whose address must be `load_address`).
SourceHeader detect_header(const ImageBuffer& file, std::uint16_t load_address);

// Where the image lies in a source file of `file_size` bytes with `header`,
// loaded at `load_address` by its name `source_path`: the data fork of an
// AppleSingle file, the body of a DOS 3.3 binary, or the whole file. Refuses
// a file whose header contradicts itself or the name, and an image larger
// than the RAM below C000.
SourceImage locate_image(const SourceHeader& header, std::size_t file_size, std::uint16_t load_address,
                         const std::string& source_path);

// Where the staged bytes lie and where the program is entered, "-s" applied.
StagedImage plan_staging(const ImageBuffer& image, std::uint16_t load_address, bool jump_option);

// The warning for a staged image that does not end by BFFF, newline
// included; empty when it does.
std::string image_end_warning(const StagedImage& staged);

// Runs exomizer on the cruncher input file and waits for it; the cruncher
// and whatever it starts hold the lock too. What it made is judged when it
// is read back, so this ends the run only when tailpack is interrupted
// meanwhile (with kSignalStatusBase + the signal). `started` says whether a
// cruncher ran at all.
ExitStatus run_cruncher(const RunSettings& settings, const StagedImage& staged, const TempLock& lock,
                        bool& started);

// Reads the cruncher output, which must still be the very file `files`
// made, and patches SYS into CALL, in memory.
ExitStatus convert_output(const RunSettings& settings, const CruncherFiles& files, ConvertedProgram& program);

// Writes the program under the output name: into a new file of its own in
// the same folder ("tailpack-PID.tmp"), flushed, then renamed over the name,
// so that the name never holds a partial program and an older file stays
// until the new one is whole. Interrupted meanwhile, it removes the new file
// and ends with kSignalStatusBase + the signal.
ExitStatus write_output(const RunSettings& settings, const ConvertedProgram& program);

// The name of the new file for `output_name` before it is renamed into
// place: in the same folder, short, so that any output name that can be
// created can be written.
std::string new_file_name(const std::string& output_name, unsigned long process_id, unsigned attempt);

// The warning for a program whose entry, inside the staged image, holds 00
// (BRK), newline included; empty otherwise.
std::string entry_brk_warning(const ImageBuffer& image, const StagedImage& staged);

// Runs the converted program's unpacker on a model Apple II and reports
// whether it rebuilds the staged image (bytes `image`, placed by `staged`),
// before anything is written.
ExitStatus check_program(const ConvertedProgram& program, const ImageBuffer& image,
                         const StagedImage& staged);

// The cruncher's argument words, program name first:
// exomizer sfx 0xSSSS -n -o OUTPUT INPUT. A path that begins with "-" gets
// "./" before it, so that the cruncher cannot take it for an option.
std::vector<std::string> cruncher_arguments(const RunSettings& settings,
                                            const StagedImage& staged);

// Changes the C64 SYS token at the head of the first BASIC line into
// Applesoft's CALL. False, and the data unchanged, when it is not there.
bool patch_sys_call(ImageBuffer& data);

// The output name: base_name with a-z upper-cased and "_" made a space,
// followed by "#fc0801".
std::string make_output_name(const std::string& base_name);

}  // namespace tailpack

#endif
