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
// `opcode` ("02") at `at` that neither the 6502 nor the 65C02 defines, or
// one ("03") that only the NMOS 6502 runs.
inline std::string nothing_loaded(const std::string& code, const std::string& image)
{
    return "WARNING: once entered, the program runs code at " + code + ", where nothing was loaded (the image is at " +
           image + "); is the load address in its name right, or must something be loaded there first?\n";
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
// An RTS back to BASIC with `bytes` ("080A", "080A and 080C") no longer
// 00, `hold` agreeing with them, where Applesoft reads at `end` and
// `link` after the CALL.
inline std::string returns_to_basic(const std::string& bytes, const std::string& hold, const std::string& end,
                                    const std::string& link)
{
    return "WARNING: once entered, the program returns to BASIC with RTS, but " + bytes + " no longer " + hold +
           " 00, where Applesoft reads on after the CALL; end it with JMP $03D0, or leave " + end + " and " + link +
           " at 00.\n";
}
inline std::string reaches_nmos_opcode(const std::string& opcode, const std::string& at)
{
    return "WARNING: once entered, the program reaches the opcode " + opcode + " at " + at +
           ", which only the NMOS 6502 runs (undocumented) and the 65C02 does not have; is a header or a wrong load "
           "address left in the image, or is the program only for the older machine?\n";
}

// A warning of the follow that names the one load address at which the
// program runs instead: `what` ("reaches BRK at 080C after 3 instructions")
// and the tail with the type digits the user typed.
inline std::string runs_at(const std::string& what, const std::string& address, const std::string& type = "06")
{
    return "WARNING: once entered, the program " + what + "; it runs without this at " + address + ": is its tail #" +
           type + address + "?\n";
}

// A raw image that begins with a DOS 3.3 binary header for another address:
// `address` ("B000") and `count` ("845 bytes").
inline std::string dos33_header_for(const std::string& address, const std::string& count)
{
    return "WARNING: the file begins with a DOS 3.3 binary header for " + address + " (" + count +
           "); if it is one, its tail should be #06" + address + ".\n";
}

// An image over the RAM where exomizer's unpacker keeps its `part`
// ("table", "code", "variables"): the warning before the crunch, for the
// image at `image` ("0300-0341") over `area` ("0334-03CF"), and the line
// after a failed check, for the bytes `covered` ("0334-0341") that the
// unpacker used there.
inline std::string overlaps_unpacker(const std::string& image, const std::string& area, const std::string& part)
{
    return "WARNING: the image (" + image + ") overlaps " + area + ", where exomizer's unpacker keeps its " + part +
           "; the check will tell whether it still works.\n";
}
inline std::string covers_unpacker(const std::string& image, const std::string& covered, const std::string& part)
{
    return "The image (" + image + ") covers " + covered + ", where the unpacker keeps its own " + part +
           "; exomizer's unpacker cannot rebuild a program that loads there.\n";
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

// A TEMP that someone else controls, before anything is written: TEMP
// itself, or `folder` on the way to it, belongs to the user `uid` or can
// be written by others and is not sticky.
inline std::string temp_owned_by(const std::string& temp, unsigned uid)
{
    return "TEMP '" + temp + "' is owned by another user (uid " + std::to_string(uid) +
           "), who could replace the cruncher's files while it runs; set TEMP to a folder of your own.\n";
}
inline std::string temp_lies_in_folder_owned_by(const std::string& temp, const std::string& folder, unsigned uid)
{
    return "TEMP '" + temp + "' lies in '" + folder + "', which is owned by another user (uid " + std::to_string(uid) +
           "), who could replace the cruncher's files while it runs; set TEMP to a folder of your own.\n";
}
inline std::string temp_writable_by_others(const std::string& temp)
{
    return "TEMP '" + temp +
           "' can be written by others and is not sticky, so anyone could replace the cruncher's files while it "
           "runs; set TEMP to a folder of your own.\n";
}
inline std::string temp_lies_in_writable_folder(const std::string& temp, const std::string& folder)
{
    return "TEMP '" + temp + "' lies in '" + folder +
           "', which others can write and is not sticky, so anyone could replace the cruncher's files while it "
           "runs; set TEMP to a folder of your own.\n";
}

// TEMP on Windows, whose path the ANSI code page cannot spell: handed to
// exomizer by its short name, or refused where it has none.
inline std::string temp_given_as(const std::string& temp, const std::string& short_name)
{
    return "TEMP '" + temp + "' is given to exomizer as '" + short_name + "'.\n";
}
inline std::string temp_unspellable(const std::string& temp)
{
    return "TEMP '" + temp +
           "' holds characters that exomizer cannot open on this system; set TEMP to a folder whose path it can.\n";
}

// After the reason a cruncher's output is missing, short or refused, when
// TEMP's file system has no space left.
inline std::string temp_full(const std::string& temp)
{
    return "TEMP '" + temp +
           "' is on a full file system: the cruncher's output may be cut short; free some space or set TEMP "
           "elsewhere.\n";
}

}  // namespace e2e

#endif
