// A stand-in for the exomizer cruncher, for tailpack's end-to-end tests.
//
// It takes the one call tailpack makes,
//
//     exomizer sfx 0xSSSS -n -o OUT IN
//
// reads IN (two load-address bytes, low first, then the image) and writes OUT
// laid out as a real exomizer self-extractor is: a Commodore 64 BASIC program
// loading at 0801 whose one line is "20 SYS 2061", then at 080D (2061) a
// 6502 stub, then the data. Nothing is compressed: the data are the image
// itself, and the stub is a plain memory move. On an Apple II, once SYS has
// become CALL, the stub runs as the real one does:
//
// - The move may overwrite the stub itself (an image at 0800 lands on top of
//   080D), so the stub first copies its 64-byte copy loop to 00FD-013C, the
//   top of the zero page and the bottom of the stack page, and runs it
//   there, as the real decruncher runs from 00FD up; CALL leaves the stack
//   pointer near F0, far above.
// - Before it moves anything it writes its table at 0334-03CF, where the real
//   one builds its decrunch table: 00, with the entry address in its first
//   two bytes, and the loop ends with JMP ($0334). So an image that lands on
//   the table's first bytes sends the unpacker astray, as an image over the
//   real one's table does.
// - Source and destination may overlap. Both addresses are known here, so
//   the direction is chosen now: upwards when the image moves down (or stays),
//   downwards when it moves up, so that no byte is overwritten before it has
//   been read.
// - It uses only zero page bytes that the real one uses and Applesoft can
//   spare: the source pointer at AE/AF, the destination pointer at 9E/9F,
//   the count of whole pages at A7.
// - It touches nothing at C000 and above (I/O and ROM), and ends with a JMP
//   through the table to the start address given as argv[2].
//
// Environment variables let a test make it fail in the ways the real one can;
// see README.md beside this file. One of them, STANDIN_REPLAY, has it write a
// file that a real exomizer made instead of its own: a recording the user
// made, for timing tailpack against the real unpacker. The stand-in does not
// look into it; tailpack's check finds a recording made from another image.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kName = "stand-in exomizer";

constexpr std::uint16_t kProgramStart = 0x0801;  // where both BASICs keep a program
constexpr std::uint16_t kStubAddress = 0x080D;   // 2061, the SYS argument
constexpr std::uint16_t kLoopAddress = 0x00FD;   // the copy loop runs here
constexpr std::size_t kLoopSize = 64;            // 00FD-013C
// The table, where the real unpacker keeps its decrunch table: the entry
// address in its first two bytes, 00 in the rest.
constexpr std::uint16_t kTable = 0x0334;
constexpr std::uint8_t kTableSize = 156;  // 0334-03CF
constexpr std::uint8_t kSysToken = 0x9E;
constexpr std::uint8_t kPadByte = 0xEA;  // NOP
constexpr std::size_t kPadLimit = 1 << 20;
constexpr std::size_t kDelayLimitMs = 3'600'000;

// Zero page pointers, (low, high).
constexpr std::uint8_t kSource = 0xAE;
constexpr std::uint8_t kDestination = 0x9E;
// The count of whole pages still to move.
constexpr std::uint8_t kPages = 0xA7;
// Zero page bytes that the real unpackers' start-up reads before it writes
// them: the loop reads each and writes it back, so that a check sees a read
// of memory nobody set, as on a real output, with nothing hanging on it.
constexpr std::uint8_t kStartupReads[] = {0x8A, 0xA8};

// Free RAM that nothing writes; the "uninit" stub reads it.
constexpr std::uint16_t kFreeRam = 0x0300;
constexpr std::uint16_t kIoPage = 0xC000;
// What the "vectors" stub writes over: the reset vector in page 3 and the
// first byte of the ProDOS global page.
constexpr std::uint16_t kResetVector = 0x03F2;
constexpr std::uint16_t kGlobalPage = 0xBF00;
// What the "screen" stub writes over: bytes of the text screen, 0400-07FF.
constexpr std::uint16_t kScreenBytes[] = {0x0400, 0x0401, 0x0600};
// How many bytes the "pastend" stub writes past the image's end.
constexpr unsigned kPastEndBytes = 3;
// STANDIN_CALL takes the room of "2061" at most.
constexpr std::size_t kCallTextLimit = 4;
// A leading "-" of STANDIN_CALL is written as Applesoft stores a minus sign
// typed in a program: its token.
constexpr std::uint8_t kMinusToken = 0xC9;

enum class Stub { Copy, Io, NoEntry, WrongByte, Uninit, NoDigits, Vectors, PastEnd, Screen };

struct Settings {
    int exit_status = 0;
    bool write_output = true;
    bool limit_bytes = false;
    std::size_t byte_limit = 0;
    std::uint8_t token = kSysToken;
    std::string call_text = "2061";
    std::size_t pad = 0;
    Stub stub = Stub::Copy;
    bool crash = false;
    std::size_t delay_ms = 0;
    const char* replay = nullptr;  // the recording to write as OUT
};

struct Image {
    std::uint16_t load_address = 0;
    Bytes data;
};

// ---- 6502 code emitters -------------------------------------------------

std::uint8_t low(unsigned value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t high(unsigned value)
{
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void emit(Bytes& code, std::initializer_list<std::uint8_t> bytes)
{
    code.insert(code.end(), bytes);
}

// LDA #nn
void lda_immediate(Bytes& code, std::uint8_t value)
{
    emit(code, {0xA9, value});
}
// LDX #nn
void ldx_immediate(Bytes& code, std::uint8_t value)
{
    emit(code, {0xA2, value});
}
// LDY #nn
void ldy_immediate(Bytes& code, std::uint8_t value)
{
    emit(code, {0xA0, value});
}
// CPY #nn
void cpy_immediate(Bytes& code, std::uint8_t value)
{
    emit(code, {0xC0, value});
}
// LDA zp
void lda_zero_page(Bytes& code, std::uint8_t zp)
{
    emit(code, {0xA5, zp});
}
// STA zp
void sta_zero_page(Bytes& code, std::uint8_t zp)
{
    emit(code, {0x85, zp});
}
// INC zp
void inc_zero_page(Bytes& code, std::uint8_t zp)
{
    emit(code, {0xE6, zp});
}
// DEC zp
void dec_zero_page(Bytes& code, std::uint8_t zp)
{
    emit(code, {0xC6, zp});
}
// LDA (zp),Y
void lda_indirect_y(Bytes& code, std::uint8_t zp)
{
    emit(code, {0xB1, zp});
}
// STA (zp),Y
void sta_indirect_y(Bytes& code, std::uint8_t zp)
{
    emit(code, {0x91, zp});
}
void iny(Bytes& code)
{
    emit(code, {0xC8});
}
void dey(Bytes& code)
{
    emit(code, {0x88});
}
void dex(Bytes& code)
{
    emit(code, {0xCA});
}
void rts(Bytes& code)
{
    emit(code, {0x60});
}
void absolute(Bytes& code, std::uint8_t opcode, std::uint16_t address)
{
    emit(code, {opcode, low(address), high(address)});
}
// LDA abs
void lda_absolute(Bytes& code, std::uint16_t a)
{
    absolute(code, 0xAD, a);
}
// STA abs
void sta_absolute(Bytes& code, std::uint16_t a)
{
    absolute(code, 0x8D, a);
}
// EOR abs
void eor_absolute(Bytes& code, std::uint16_t a)
{
    absolute(code, 0x4D, a);
}
// INC abs
void inc_absolute(Bytes& code, std::uint16_t a)
{
    absolute(code, 0xEE, a);
}
// LDA abs,X
void lda_absolute_x(Bytes& code, std::uint16_t a)
{
    absolute(code, 0xBD, a);
}
// STA abs,X
void sta_absolute_x(Bytes& code, std::uint16_t a)
{
    absolute(code, 0x9D, a);
}
// JMP abs
void jmp_absolute(Bytes& code, std::uint16_t a)
{
    absolute(code, 0x4C, a);
}

constexpr std::uint8_t kBeq = 0xF0;
constexpr std::uint8_t kBne = 0xD0;
constexpr std::uint8_t kBpl = 0x10;

// A branch back to `target`, an index into `code`. The loops are a few
// bytes long, well inside a branch's reach of -128.
void branch_back(Bytes& code, std::uint8_t opcode, std::size_t target)
{
    const long offset = static_cast<long>(target) - static_cast<long>(code.size() + 2);
    emit(code, {opcode, static_cast<std::uint8_t>(offset & 0xFF)});
}

// A forward branch whose target is not known yet; returns the place of its
// offset byte for land() to fill in.
std::size_t branch_forward(Bytes& code, std::uint8_t opcode)
{
    emit(code, {opcode, 0x00});
    return code.size() - 1;
}

// Makes the forward branch at `offset_at` land at the next byte emitted.
void land(Bytes& code, std::size_t offset_at)
{
    code[offset_at] = static_cast<std::uint8_t>(code.size() - (offset_at + 1));
}

// ---- the self-extractor ---------------------------------------------------

// The two BASIC lines from 0801: "20 SYS 2061" and the end of the program.
Bytes basic_line(const Settings& settings)
{
    Bytes line = {low(0x080B), high(0x080B), 20, 0, settings.token};
    if (settings.stub != Stub::NoDigits) {
        const std::size_t text_at = line.size();
        line.insert(line.end(), settings.call_text.begin(), settings.call_text.end());
        if (!settings.call_text.empty() && settings.call_text[0] == '-') {
            line[text_at] = kMinusToken;
        }
    }
    line.resize(kStubAddress - kProgramStart, 0x00);  // end of line, end of program
    return line;
}

// The loop that moves `count` bytes, run at 00FD with the pointers set.
// It starts by reading 8A and A8 (see kStartupReads).
// Upwards:   for each byte from the first to the last.
// Downwards: the pointers start at the last (partial) page; that page is
//            copied from its top down, then each whole page below it.
Bytes copy_loop(bool upwards, std::size_t count, const Settings& settings, std::uint16_t destination)
{
    const std::uint8_t pages = high(static_cast<unsigned>(count));
    const std::uint8_t rest = low(static_cast<unsigned>(count));
    Bytes code;
    for (const std::uint8_t zp : kStartupReads) {
        lda_zero_page(code, zp);  //        LDA $8A / STA $8A, LDA $A8 / STA $A8
        sta_zero_page(code, zp);
    }
    if (settings.stub == Stub::Io) {
        sta_absolute(code, kIoPage);  //        STA $C000
    }
    if (settings.stub == Stub::Vectors) {
        sta_absolute(code, kResetVector);  //        STA $03F2
        sta_absolute(code, kGlobalPage);   //        STA $BF00
    }
    if (settings.stub == Stub::Screen) {
        for (const std::uint16_t address : kScreenBytes) {
            sta_absolute(code, address);  //        STA $0400 ...
        }
    }
    if (upwards) {
        ldy_immediate(code, 0);                                   //        LDY #0
        lda_immediate(code, pages);                               //        LDA #pages
        sta_zero_page(code, kPages);                              //        STA $A7
        const std::size_t no_pages = branch_forward(code, kBeq);  // BEQ part
        const std::size_t page = code.size();
        lda_indirect_y(code, kSource);          // page:  LDA (src),Y
        sta_indirect_y(code, kDestination);     //        STA (dst),Y
        iny(code);                              //        INY
        branch_back(code, kBne, page);          //        BNE page
        inc_zero_page(code, kSource + 1);       //        INC src+1
        inc_zero_page(code, kDestination + 1);  //        INC dst+1
        dec_zero_page(code, kPages);            //        DEC $A7
        branch_back(code, kBne, page);          //        BNE page
        land(code, no_pages);
        ldx_immediate(code, rest);                               // part:  LDX #rest
        const std::size_t no_rest = branch_forward(code, kBeq);  // BEQ done
        const std::size_t byte = code.size();
        lda_indirect_y(code, kSource);       // byte:  LDA (src),Y
        sta_indirect_y(code, kDestination);  //        STA (dst),Y
        iny(code);                           //        INY
        dex(code);                           //        DEX
        branch_back(code, kBne, byte);       //        BNE byte
        land(code, no_rest);                 // done:
    } else {
        ldy_immediate(code, rest);                               //        LDY #rest
        const std::size_t no_rest = branch_forward(code, kBeq);  // BEQ whole
        const std::size_t top = code.size();
        dey(code);                           // top:   DEY
        lda_indirect_y(code, kSource);       //        LDA (src),Y
        sta_indirect_y(code, kDestination);  //        STA (dst),Y
        cpy_immediate(code, 0);              //        CPY #0
        branch_back(code, kBne, top);        //        BNE top
        land(code, no_rest);
        lda_immediate(code, pages);                               // whole: LDA #pages
        sta_zero_page(code, kPages);                              //        STA $A7
        const std::size_t no_pages = branch_forward(code, kBeq);  // BEQ done
        const std::size_t page = code.size();
        dec_zero_page(code, kSource + 1);       // page:  DEC src+1
        dec_zero_page(code, kDestination + 1);  //        DEC dst+1
        const std::size_t byte = code.size();
        dey(code);                           // byte:  DEY
        lda_indirect_y(code, kSource);       //        LDA (src),Y
        sta_indirect_y(code, kDestination);  //        STA (dst),Y
        cpy_immediate(code, 0);              //        CPY #0
        branch_back(code, kBne, byte);       //        BNE byte
        dec_zero_page(code, kPages);         //        DEC $A7
        branch_back(code, kBne, page);       //        BNE page
        land(code, no_pages);                // done:
    }
    if (count > 0 && settings.stub == Stub::WrongByte) {
        inc_absolute(code, destination);  //        INC dest
    }
    if (settings.stub == Stub::PastEnd) {
        for (unsigned i = 0; i < kPastEndBytes && destination + count + i < kIoPage; ++i) {
            sta_absolute(code, static_cast<std::uint16_t>(destination + count + i));  // STA end+i
        }
    }
    if (count > 0 && settings.stub == Stub::Uninit) {
        lda_absolute(code, kFreeRam);     //        LDA $0300
        eor_absolute(code, destination);  //        EOR dest
        sta_absolute(code, destination);  //        STA dest
    }
    if (settings.stub == Stub::NoEntry) {
        rts(code);  //        RTS
    } else {
        absolute(code, 0x6C, kTable);  //        JMP ($0334), the entry
    }
    return code;
}

// The stub is its 50-byte head and the 64-byte loop; the data follow it.
constexpr std::size_t kHeadSize = 50;
constexpr std::uint16_t kDataAddress = kStubAddress + kHeadSize + kLoopSize;  // 087F

// The head sets the pointers, writes the table, moves the copy loop to 00FD
// and jumps to it.
Bytes stub_head(std::uint16_t source, std::uint16_t destination, std::uint16_t entry)
{
    Bytes code;
    lda_immediate(code, low(source));        //        LDA #<src
    sta_zero_page(code, kSource);            //        STA $AE
    lda_immediate(code, high(source));       //        LDA #>src
    sta_zero_page(code, kSource + 1);        //        STA $AF
    lda_immediate(code, low(destination));   //        LDA #<dst
    sta_zero_page(code, kDestination);       //        STA $9E
    lda_immediate(code, high(destination));  //        LDA #>dst
    sta_zero_page(code, kDestination + 1);   //        STA $9F
    lda_immediate(code, 0);                  //        LDA #0
    ldx_immediate(code, kTableSize);         //        LDX #156
    const std::size_t clear = code.size();
    sta_absolute_x(code, kTable - 1);    // clear: STA $0333,X
    dex(code);                           //        DEX
    branch_back(code, kBne, clear);      //        BNE clear
    lda_immediate(code, low(entry));     //        LDA #<entry
    sta_absolute(code, kTable);          //        STA $0334
    lda_immediate(code, high(entry));    //        LDA #>entry
    sta_absolute(code, kTable + 1);      //        STA $0335
    ldx_immediate(code, kLoopSize - 1);  //        LDX #63
    const std::size_t move = code.size();
    lda_absolute_x(code, kStubAddress + kHeadSize);  // move:  LDA loop,X
    sta_absolute_x(code, kLoopAddress);              //        STA $00FD,X
    dex(code);                                       //        DEX
    branch_back(code, kBpl, move);                   //        BPL move
    jmp_absolute(code, kLoopAddress);                //        JMP $00FD
    return code;                                     // loop:  (64 bytes)
}

// Builds the whole output file into `file`; false if the code outgrew its room.
bool self_extractor(const Image& image, std::uint16_t entry, const Settings& settings, Bytes& file)
{
    const std::size_t count = image.data.size();
    const bool upwards = image.load_address <= kDataAddress;
    // Downwards the pointers start at the page that holds the last bytes.
    const unsigned first_page = upwards ? 0 : static_cast<unsigned>(count & ~std::size_t{0xFF});
    const auto source = static_cast<std::uint16_t>(kDataAddress + first_page);
    const auto destination = static_cast<std::uint16_t>(image.load_address + first_page);

    const Bytes line = basic_line(settings);
    const Bytes head = stub_head(source, destination, entry);
    Bytes loop = copy_loop(upwards, count, settings, image.load_address);
    if (head.size() != kHeadSize || loop.size() > kLoopSize) {
        std::fprintf(stderr, "%s: internal error: the stub is %zu + %zu bytes\n", kName, head.size(), loop.size());
        return false;
    }
    loop.resize(kLoopSize, 0x00);  // BRK, never reached
    file = {low(kProgramStart), high(kProgramStart)};
    file.insert(file.end(), line.begin(), line.end());
    file.insert(file.end(), head.begin(), head.end());
    file.insert(file.end(), loop.begin(), loop.end());
    file.insert(file.end(), image.data.begin(), image.data.end());
    file.insert(file.end(), settings.pad, kPadByte);
    return true;
}

// ---- the command line, the environment and the files ---------------------

int hex_digit(char c, bool upper_only)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (!upper_only && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "0x" and exactly `digits` hexadecimal digits.
bool parse_hex(const char* text, std::size_t digits, bool upper_only, unsigned& value)
{
    if (std::strlen(text) != 2 + digits || text[0] != '0' || text[1] != 'x')
        return false;
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int digit = hex_digit(text[2 + i], upper_only);
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

bool parse_count(const char* text, std::size_t limit, std::size_t& value)
{
    if (*text == '\0')
        return false;
    value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + static_cast<std::size_t>(*c - '0');
        if (value > limit)
            return false;
    }
    return true;
}

bool bad_setting(const char* name, const char* value)
{
    std::fprintf(stderr, "%s: bad value '%s' for %s\n", kName, value, name);
    return false;
}

bool read_settings(Settings& settings)
{
    if (const char* value = std::getenv("STANDIN_EXIT")) {
        std::size_t status = 0;
        if (!parse_count(value, 255, status))
            return bad_setting("STANDIN_EXIT", value);
        settings.exit_status = static_cast<int>(status);
    }
    if (const char* value = std::getenv("STANDIN_WRITE")) {
        if (std::strcmp(value, "none") != 0)
            return bad_setting("STANDIN_WRITE", value);
        settings.write_output = false;
    }
    if (const char* value = std::getenv("STANDIN_BYTES")) {
        if (!parse_count(value, SIZE_MAX / 16, settings.byte_limit))
            return bad_setting("STANDIN_BYTES", value);
        settings.limit_bytes = true;
    }
    if (const char* value = std::getenv("STANDIN_TOKEN")) {
        unsigned token = 0;
        if (!parse_hex(value, 2, false, token))
            return bad_setting("STANDIN_TOKEN", value);
        settings.token = static_cast<std::uint8_t>(token);
    }
    if (const char* value = std::getenv("STANDIN_CALL")) {
        if (std::strlen(value) > kCallTextLimit)
            return bad_setting("STANDIN_CALL", value);
        settings.call_text = value;
    }
    if (const char* value = std::getenv("STANDIN_PAD")) {
        if (!parse_count(value, kPadLimit, settings.pad))
            return bad_setting("STANDIN_PAD", value);
    }
    if (const char* value = std::getenv("STANDIN_CRASH")) {
        if (std::strcmp(value, "segv") != 0)
            return bad_setting("STANDIN_CRASH", value);
        settings.crash = true;
    }
    if (const char* value = std::getenv("STANDIN_DELAY_MS")) {
        if (!parse_count(value, kDelayLimitMs, settings.delay_ms))
            return bad_setting("STANDIN_DELAY_MS", value);
    }
    if (const char* value = std::getenv("STANDIN_STUB")) {
        static const struct {
            const char* name;
            Stub stub;
        } kStubs[] = {
            {"copy", Stub::Copy},           {"io", Stub::Io},           {"noentry", Stub::NoEntry},
            {"wrongbyte", Stub::WrongByte}, {"uninit", Stub::Uninit},   {"nodigits", Stub::NoDigits},
            {"vectors", Stub::Vectors},     {"pastend", Stub::PastEnd}, {"screen", Stub::Screen},
        };
        bool known = false;
        for (const auto& entry : kStubs) {
            if (std::strcmp(value, entry.name) == 0) {
                settings.stub = entry.stub;
                known = true;
            }
        }
        if (!known)
            return bad_setting("STANDIN_STUB", value);
    }
    if (const char* value = std::getenv("STANDIN_REPLAY")) {
        if (*value == '\0')
            return bad_setting("STANDIN_REPLAY", value);
        // A recording has its own stub and line: the settings that change
        // the stand-in's own cannot apply to it.
        for (const char* name : {"STANDIN_STUB", "STANDIN_TOKEN", "STANDIN_PAD"}) {
            if (std::getenv(name) != nullptr) {
                std::fprintf(stderr, "%s: %s does not go with STANDIN_REPLAY\n", kName, name);
                return false;
            }
        }
        settings.replay = value;
    }
    return true;
}

// Appends argv[1..] to the STANDIN_LOG file: each argument ends with a NUL
// byte, the call with a newline.
bool log_arguments(int argc, char** argv)
{
    const char* log_path = std::getenv("STANDIN_LOG");
    if (log_path == nullptr)
        return true;
    std::FILE* log = std::fopen(log_path, "ab");
    bool ok = log != nullptr;
    for (int i = 1; ok && i < argc; ++i) {
        ok = std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, log) == std::strlen(argv[i]) + 1;
    }
    ok = ok && std::fputc('\n', log) != EOF;
    if (log != nullptr && std::fclose(log) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "%s: can't write the log '%s': %s\n", kName, log_path, std::strerror(errno));
    return ok;
}

// `what` names the file in messages: "input file" or "recording".
bool read_file(const char* path, const char* what, Bytes& bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: can't open %s '%s': %s\n", kName, what, path, std::strerror(errno));
        return false;
    }
    std::uint8_t chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        std::fprintf(stderr, "%s: error reading '%s'\n", kName, path);
    return !failed;
}

bool write_file(const char* path, const Bytes& bytes, std::size_t length)
{
    std::FILE* file = std::fopen(path, "wb");
    bool ok = file != nullptr && std::fwrite(bytes.data(), 1, length, file) == length;
    if (file != nullptr && std::fclose(file) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "%s: can't write output file '%s': %s\n", kName, path, std::strerror(errno));
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!log_arguments(argc, argv))
        return 1;
    unsigned entry = 0;
    if (argc != 7 || std::strcmp(argv[1], "sfx") != 0 || !parse_hex(argv[2], 4, true, entry) ||
        std::strcmp(argv[3], "-n") != 0 || std::strcmp(argv[4], "-o") != 0 ||
        // Like the real one, it takes any word that begins with "-" for an
        // option, also where a file name belongs.
        argv[5][0] == '-' || argv[6][0] == '-') {
        std::fprintf(stderr, "%s: usage: exomizer sfx 0xHHHH -n -o OUT IN\n", kName);
        return 1;
    }
    Settings settings;
    if (!read_settings(settings))
        return 1;
    if (settings.crash) {
        // A store into the never-mapped first page, through a pointer the
        // compiler cannot follow: an access violation, as a real crash would
        // be. SIGSEGV goes back to its default first, so that a sanitizer
        // built in does not turn the crash into an orderly exit.
        std::signal(SIGSEGV, SIG_DFL);
        int* volatile nowhere = reinterpret_cast<int*>(static_cast<std::uintptr_t>(16));
        *nowhere = 1;
    }
    const char* out_path = argv[5];
    const char* in_path = argv[6];

    Bytes input;
    if (!read_file(in_path, "input file", input))
        return 1;
    if (input.size() < 2) {
        std::fprintf(stderr, "%s: '%s': unexpected end of file\n", kName, in_path);
        return 1;
    }
    Image image;
    image.load_address = static_cast<std::uint16_t>(input[0] | (input[1] << 8));
    image.data.assign(input.begin() + 2, input.end());
    if (image.load_address + image.data.size() > 0x10000 || kDataAddress + image.data.size() > 0x10000) {
        std::fprintf(stderr, "%s: '%s': data run past $FFFF\n", kName, in_path);
        return 1;
    }
    std::printf("%s: %zu bytes at %04X, entry %04X", kName, image.data.size(),
                static_cast<unsigned>(image.load_address), entry);
    if (settings.replay != nullptr)
        std::printf(", replaying '%s'", settings.replay);
    std::printf("\n");
    std::fflush(stdout);

    // A slow cruncher: the input has been read, the output is still to come.
    std::this_thread::sleep_for(std::chrono::milliseconds(settings.delay_ms));

    Bytes file;
    if (settings.replay != nullptr) {
        if (!read_file(settings.replay, "recording", file))
            return 1;
    } else if (!self_extractor(image, static_cast<std::uint16_t>(entry), settings, file)) {
        return 1;
    }
    if (settings.write_output) {
        const std::size_t length =
            settings.limit_bytes && settings.byte_limit < file.size() ? settings.byte_limit : file.size();
        if (!write_file(out_path, file, length))
            return 1;
    }
    return settings.exit_status;
}
