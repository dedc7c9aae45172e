#pragma once

#include "Json.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace JsonText {

// No document of this client nests anywhere near this deep. Copying, printing and comparing a
// document recurse once per level, so a reply of a few hundred kilobytes of brackets would
// overflow the stack: such text is refused before it is parsed.
inline constexpr int kMaxDepth = 256;

// Whether brackets outside strings nest deeper than `limit`. One cheap pass over the bytes;
// text that is not JSON anyway may pass and is refused by the parser.
inline bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if ((c == '[' || c == '{') && ++depth > limit) return true;
        else if (c == ']' || c == '}') --depth;
    }
    return false;
}

class TooDeep : public std::runtime_error {
public:
    TooDeep() : std::runtime_error("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels") {}
};

// Parses text from outside the process. Raises Json::parse_error on text that is not JSON and
// TooDeep on text that nests too deep.
inline Json parse(std::string_view text) {
    if (nestsDeeperThan(text, kMaxDepth)) throw TooDeep();
    return Json::parse(text.begin(), text.end());
}

// The same, but a discarded value (is_discarded()) in place of either error.
inline Json parseOrDiscard(std::string_view text) {
    if (nestsDeeperThan(text, kMaxDepth)) return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

} // namespace JsonText
