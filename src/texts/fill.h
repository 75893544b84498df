// A message of the catalogue (texts/message_catalogue.h) made whole: each
// "%s" of its text, in order, replaced by the next of the values. The parts
// of tailpack that put a message together for another to print use this,
// so that its fixed text is the catalogue's alone. Only "%s" is filled; any
// other character, "%" too, is kept as it is, and a "%s" that no value is
// left for stays as written, which a test of the message shows.
//
// A leaf below every layer, as the catalogue is.
#ifndef TAILPACK_TEXTS_FILL_H
#define TAILPACK_TEXTS_FILL_H

#include <initializer_list>
#include <string>

namespace texts {

inline std::string fill(const char* format, std::initializer_list<std::string> values)
{
    std::string text;
    const std::string* value = values.begin();
    for (const char* at = format; *at != '\0'; ++at) {
        if (at[0] == '%' && at[1] == 's' && value != values.end()) {
            text += *value++;
            ++at;
        } else {
            text += *at;
        }
    }
    return text;
}

}  // namespace texts

#endif
