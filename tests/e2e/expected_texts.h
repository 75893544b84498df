// Texts of tailpack's that several end-to-end tests expect, byte for byte.
#ifndef TAILPACK_TESTS_E2E_EXPECTED_TEXTS_H
#define TAILPACK_TESTS_E2E_EXPECTED_TEXTS_H

#include <cstddef>
#include <string>

namespace e2e {

// The usage text, which ends a run with wrong arguments or a missing or
// malformed tail.
inline const std::string kUsage = "usage: tailpack [-s] FILENAME1#06addr BASENAME\n"
                                  "       The CiderPress tail is required of the source only.\n"
                                  "         -s  Attempt to move an initial JMP to the decompressor stub.\n";

// The last line of a run whose cruncher could not be started: what to do
// about it.
inline const std::string kInstallHint =
    "tailpack needs exomizer installed and on PATH: see \"Installing exomizer\" in its README.\n";

// After "CiderPress tail address tag is not a valid hex value (TAG)" for a
// tag of hexadecimal digits above BFFF.
inline const std::string kHighestLoadAddress =
    "The highest load address is BFFF: C000-FFFF is the Apple II's I/O and ROM.\n";

// The cruncher's output cannot be opened; the path and the system's reason
// follow on the next line.
inline const std::string kSecondTemp = "Could not open the second temp file.\n";

// The first words of the line a run prints while another holds the lock on
// TEMP; TEMP and "'.\n" follow.
inline const std::string kWaiting = "Waiting for another tailpack run to finish with the temp files in '";

// The check's refusal of a CALL line whose address WRITTEN is followed by
// more of an expression.
inline std::string call_not_alone(const std::string& written)
{
    return std::string("Verification failed: ") + "the CALL address " + written +
           " is followed by more than the end of its statement, which Applesoft would evaluate as part of it" + ".\n";
}

// The check's refusal of a first line that Applesoft would not run as
// written: a first link (LINK, "000B") with the high byte 00, or a plain
// minus at AT ("0806") before CALL's address.
inline std::string link_ends_program(const std::string& link)
{
    return std::string("Verification failed: ") + "the first BASIC line's link (" + link +
           ") has the high byte 00, which ends the program before it runs" + ".\n";
}
inline std::string plain_minus(const std::string& at)
{
    return std::string("Verification failed: ") + "the CALL line holds 2D at " + at +
           ", which Applesoft does not read as minus (its token is C9)" + ".\n";
}

// The check's refusal of an unpacker whose two runs part, with where they
// part: "0813 one run writes 60 to 6000, the other 11" and "0815 the 6502
// goes on at 6000, the 65C02 at 0900".
inline std::string depends_on_memory(const std::string& where)
{
    return std::string("Verification failed: ") +
           "the unpacker's result depends on what memory or registers held before it ran: at " + where + ".\n";
}
inline std::string runs_differently_on_65c02(const std::string& where)
{
    return std::string("Verification failed: ") +
           "the unpacker runs differently on the 65C02 (enhanced Apple IIe, IIc): at " + where + ".\n";
}

// The warning of an unpacker's write to the zero page's output and input
// hooks, at AT ("0036").
inline std::string wrote_hooks(const std::string& at)
{
    return "WARNING: the unpacker wrote to the output and input hooks (CSW, KSW) at " + at + "\n";
}

// A run whose image stages no bytes.
inline const std::string kEmptyImage = "WARNING: the image is empty: there is no program to enter.\n";

// The warnings of the follow past the entry, with their places filled in:
// code at `code` ("0C00") outside the image at `image` ("2000-2415", or
// "2000" for one byte); BRK at `at` after `count` instructions; an opcode
// `opcode` ("03") at `at` that neither the 6502 nor the 65C02 defines.
inline std::string nothing_loaded(const std::string& code, const std::string& image)
{
    return "WARNING: once entered, the program runs code at " + code + ", where nothing was loaded (the image is at " +
           image + "); is the load address in its name right?\n";
}
inline std::string reaches_brk(const std::string& at, const std::string& count)
{
    return "WARNING: once entered, the program reaches BRK at " + at + " after " + count +
           "; is a header or a wrong load address left in the image?\n";
}
inline std::string reaches_opcode(const std::string& opcode, const std::string& at)
{
    return "WARNING: once entered, the program reaches the opcode " + opcode + " at " + at +
           ", which neither the 6502 nor the 65C02 defines; is a header or a wrong load address left in the image?\n";
}

// The last line of a run that wrote its program: "Wrote 'NAME' (N bytes)."
// where it came out no larger than the image, and with the image's size
// where larger, as every program of the stand-in, which never compresses.
inline std::string wrote(const std::string& name, std::size_t length)
{
    return "Wrote '" + name + "' (" + std::to_string(length) + " bytes).\n";
}

inline std::string wrote_more(const std::string& name, std::size_t length, std::size_t image_length)
{
    return "Wrote '" + name + "' (" + std::to_string(length) + " bytes, more than the " + std::to_string(image_length) +
           "-byte image it unpacks).\n";
}

// A lock file in TEMP that is there and cannot be used: "Could not lock
// 'TEMP/tailpack.lock' (WHY): set TEMP to a folder of your own.", WHY the
// system's text or "not a regular file".
inline std::string could_not_lock(const std::string& temp, const std::string& why)
{
    return "Could not lock '" + temp + "/tailpack.lock' (" + why + "): set TEMP to a folder of your own.\n";
}

// After the two lines of a stale temp file that cannot be removed, when it
// is another user's.
inline std::string another_users_files(const std::string& temp)
{
    return "Set TEMP to a folder of your own: another user's run left its files in '" + temp + "'.\n";
}

}  // namespace e2e

#endif
