// The CiderPress tail: CiderPress and other Apple II disk image tools keep a
// ProDOS file's type and auxiliary type in its host file name, as "#" plus two
// hex digits of type and four of aux type. For a BIN file (type 06) the aux
// type is the load address, so GAME#060800 is a binary that loads at 0800.
//
// The address must lie below C000: C000-CFFF is the Apple II's I/O space and
// D000-FFFF its ROM, so nothing can be loaded there.
#include <string>

#include "apple2/apple2_facts.h"
#include "apple2/text.h"
#include "cli/tailpack.h"
#include "convert/messages.h"
#include "texts/message_catalogue.h"

namespace tailpack {

namespace {

constexpr std::size_t kTailLength = 7;  // "#", two type digits, four address digits

}  // namespace

std::optional<std::uint32_t> parse_hex(std::string_view text)
{
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::uint32_t value = 0;
    for (char c : text) {
        const std::size_t digit = kDigits.find(apple2::upper_case(c));
        if (digit == std::string_view::npos || value > (UINT32_MAX >> 4)) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

TailResult parse_tail(std::string_view source_path)
{
    TailResult result;
    const std::size_t hash = source_path.rfind('#');
    if (hash == std::string_view::npos) {
        error(texts::kTailMissing);
        result.outcome = TailMissing;
        return result;
    }
    const std::string_view tail = source_path.substr(hash);
    if (tail.size() != kTailLength) {
        error(texts::kTailMalformed);
        result.outcome = TailMalformed;
        return result;
    }
    if (tail.substr(1, 2) != "06") {
        warning(texts::kTailNotBin);
    }
    const std::string_view address_tag = tail.substr(3, 4);
    const std::optional<std::uint32_t> address = parse_hex(address_tag);
    if (!address || *address > apple2::kHighestLoadAddress) {
        // Also for hexadecimal above BFFF, such as C000: the text is the
        // one users and their scripts know, so it stays although the value
        // is valid hex that is merely too high.
        error(texts::kTailBadAddress, std::string(address_tag).c_str());
        result.outcome = TailBadAddress;
        result.above_ram = address.has_value();
        return result;
    }
    result.outcome = TailOk;
    result.load_address = static_cast<std::uint16_t>(*address);
    return result;
}

}  // namespace tailpack
