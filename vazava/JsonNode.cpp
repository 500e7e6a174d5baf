/*
 * Reads a JSON text into a tree of nodes. parse runs compact, which strips blanks and comments and
 * masks escaped quotes, then classify, which picks a type from the outer characters and calls
 * decode. For arrays and objects decode cuts the text at its top-level separators and classifies
 * the pieces in turn. The order matters: findTopLevel takes every quote it meets for a string
 * delimiter, which holds only after compact. A malformed scalar turns null alone, a misplaced or
 * absent colon turns its whole container null.
 */
#include "vazava/JsonNode.h"

#include <cstdlib>

namespace {

// Replaces the quote of an escaped \" between compact and unescape, so that a plain search for '"'
// finds only the ends of strings.
constexpr char Marker = 0x01;
constexpr size_t None = std::string::npos;

// Letters map by subtraction: 'a' is 97 - 87 = 10 and 'A' is 65 - 55 = 10.
uint32_t hexDigit(char c) {
    const auto code = static_cast<uint8_t>(c);
    if (c >= '0' && c <= '9') {
        return code - '0';
    }
    return code > 0x60 || c < '0' ? code - 87u : code - 55u;
}

bool allOf(const std::string& text, size_t from, const char* set) {
    return text.find_first_not_of(set, from) == None;
}

} // namespace

// Blanks and comments go only outside strings. Input it cannot continue from, such as an open
// string, an open block comment or a lone slash, ends the copy; what was gathered is returned and
// parse judges it by its outer brackets.
std::string JsonNode::compact(const std::string& text) {
    std::string out;
    const size_t end = text.find('\0');
    const size_t n = end == None ? text.size() : end;
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '"') {
            out += c;
            ++i;
            for (;;) {
                if (i >= n) {
                    return out;
                }
                const char s = text[i];
                if (s == '\\') {
                    if (i + 1 >= n) {
                        return out;
                    }
                    out += '\\';
                    // Both characters are taken in one step, so the second backslash of an escaped
                    // pair cannot hide a closing quote that follows it.
                    out += text[i + 1] == '"' ? Marker : text[i + 1];
                    i += 2;
                    continue;
                }
                out += s;
                ++i;
                if (s == '"') {
                    break;
                }
            }
            continue;
        }
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
            ++i;
            continue;
        }
        if (c == '#' || (c == '/' && i + 1 < n && text[i + 1] == '/')) {
            const size_t lineEnd = text.find('\n', i);
            if (lineEnd == None || lineEnd >= n) {
                return out;
            }
            i = lineEnd + 1;
            continue;
        }
        if (c == '/') {
            if (i + 1 < n && text[i + 1] == '*') {
                // The delimiters go; the comment's own characters are dropped as well.
                const size_t close = text.find("*/", i + 2);
                if (close == None || close + 2 > n) {
                    return out;
                }
                i = close + 2;
                continue;
            }
            return out;
        }
        const auto code = static_cast<uint8_t>(c);
        if (code < 0x20 || code > 0x7E) {
            return out;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string JsonNode::unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char e = text[++i];
        // Digits past the end of the text read as zeros.
        const auto at = [&text](size_t k) { return k < text.size() ? text[k] : '0'; };
        switch (e) {
        case Marker: out += '"'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case 'x':
            out += static_cast<char>((hexDigit(at(i + 1)) * 16 | hexDigit(at(i + 2))) & 0xFF);
            // i stops on the last digit because the loop adds one more, and is held at the last
            // character when digits run out: \x4 reads as 0x40.
            i = std::min(i + 2, text.size() - 1);
            break;
        case 'u':
            out += static_cast<char>((hexDigit(at(i + 3)) * 16 | hexDigit(at(i + 4))) & 0xFF);
            i = std::min(i + 4, text.size() - 1);
            break;
        default:
            // e is the first of three octal digits: \101 gives 64 + 0 + 1 = 65, an 'A'.
            if (e >= '0' && e <= '7') {
                const uint32_t o1 = static_cast<uint8_t>(e) - '0';
                const uint32_t o2 = static_cast<uint8_t>(at(i + 1)) - '0';
                const uint32_t o3 = static_cast<uint8_t>(at(i + 2)) - '0';
                out += static_cast<char>(((o1 << 6) | (o2 << 3) | o3) & 0xFF);
                i = std::min(i + 2, text.size() - 1);
            } else {
                out += e;
            }
        }
    }
    return out;
}

// Returns the first c at or after from that lies outside strings and nested brackets. A closing
// bracket of the current level ends the search, so a scan begun inside a container stays in it.
// For a comma in [1,[2,3],4] from 3 the result is 8, not 5.
size_t JsonNode::findTopLevel(char c, const std::string& text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        const char t = text[i];
        if (t == c) {
            return i;
        }
        if (t == '"') {
            i = text.find('"', i + 1);
            if (i == None) {
                return None;
            }
        } else if (t == '[' || t == '{') {
            const char close = t == '[' ? ']' : '}';
            int depth = 1;
            // Counts only the bracket kind that opened the nest. i ends on the matching bracket,
            // and the outer loop steps past it.
            while (depth > 0 && ++i < text.size()) {
                if (text[i] == '"') {
                    i = text.find('"', i + 1);
                    if (i == None) {
                        return None;
                    }
                } else if (text[i] == t) {
                    ++depth;
                } else if (text[i] == close) {
                    --depth;
                }
            }
            if (depth > 0) {
                return None;
            }
        } else if (t == ']' || t == '}') {
            return None;
        }
    }
    return None;
}

// Checks the form only. A leading zero selects it: 0.5 continues as a decimal, 017 needs octal
// digits, 0x1F hex digits, and 08 is refused. A point may occur once, and not after an exponent.
bool JsonNode::isValidNumber(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    bool point = false;
    bool exponent = false;
    size_t i = 1;
    const char first = text[0];
    if (first == '0') {
        if (text.size() == 1) {
            return true;
        }
        const char second = text[1];
        if (second == '.') {
            point = true;
            i = 2;
        } else if (second >= '1' && second <= '7') {
            return allOf(text, 1, "01234567");
        } else if (second == 'x') {
            return allOf(text, 2, "0123456789ABCDEFabcdef");
        } else if (second == 'e' || second == 'E') {
            if (text.size() < 3 || !(text[2] == '+' || text[2] == '-' || (text[2] >= '0' && text[2] <= '9'))) {
                return false;
            }
            exponent = true;
            i = 3;
        } else {
            return false;
        }
    } else if (first == '.') {
        point = true;
    } else if (!(first == '+' || first == '-' || (first >= '1' && first <= '9'))) {
        return false;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            continue;
        }
        if (c == '.') {
            if (point || exponent) {
                return false;
            }
            point = true;
        } else if (c == 'e' || c == 'E') {
            if (exponent || i + 1 >= text.size()) {
                return false;
            }
            const char n = text[i + 1];
            if (!(n == '+' || n == '-' || (n >= '0' && n <= '9'))) {
                return false;
            }
            exponent = true;
            // Skips the sign or digit after the e, because this loop refuses a sign anywhere else:
            // in 12e-3 the scan resumes at the 3.
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

void JsonNode::makeNull(const char* text) {
    _type = Null;
    _value = text;
    // A container found malformed halfway must not keep the children decoded before that point.
    _children.clear();
}

// Expects compacted text. The first character picks the candidate type and the rest must fit it:
// True, or a string without its closing quote, becomes null with the text "null". Empty text gives
// null with empty text.
JsonNode JsonNode::classify(const std::string& name, const std::string& text) {
    JsonNode node;
    node._name = name;
    node._value = text;
    if (text.empty()) {
        return node;
    }
    const char first = text[0];
    const char last = text.back();
    if (first == '"') {
        if (text.size() >= 2 && last == '"') {
            node._type = String;
        } else {
            node.makeNull("null");
        }
    } else if (first == 't' || first == 'T') {
        if (text == "true") {
            node._type = Bool;
            node._bool = true;
        } else {
            node.makeNull("null");
        }
    } else if (first == 'f' || first == 'F') {
        if (text == "false") {
            node._type = Bool;
        } else {
            node.makeNull("null");
        }
    } else if (first == 'n' || first == 'N') {
        node.makeNull("null");
    } else if (first == '[' || first == '{') {
        if (last == (first == '[' ? ']' : '}')) {
            node._type = first == '[' ? Array : Object;
        } else {
            node.makeNull("null");
        }
    } else if (isValidNumber(text)) {
        node._type = Number;
    } else {
        node.makeNull("null");
    }
    node.decode();
    return node;
}

// classify has already ensured that a string holds both its quotes, so size() - 2 cannot wrap
// around.
void JsonNode::decode() {
    switch (_type) {
    case String:
        _value = unescape(_value.substr(1, _value.size() - 2));
        break;
    case Number:
        _number = std::atof(_value.c_str());
        break;
    case Array:
        decodeArray();
        break;
    case Object:
        decodeObject();
        break;
    default:
        break;
    }
}

// In [1,"a"] end is 6. The comma at 2 yields 1; the search from 3 meets the closing bracket, so
// the last piece runs from 3 up to 6. An empty piece counts too: [1,] has a second child, null
// with empty text. [] stays an Array without children.
void JsonNode::decodeArray() {
    const std::string text = std::move(_value);
    _value.clear();
    if (text.size() < 3) {
        return;
    }
    const size_t end = text.size() - 1;
    size_t start = 1;
    for (;;) {
        size_t comma = findTopLevel(',', text, start);
        if (comma == None || comma > end) {
            comma = end;
        }
        const std::string piece = text.substr(start, comma - start);
        if (findTopLevel(':', piece, 0) != None) {
            makeNull("");
            return;
        }
        _children.push_back(classify("", piece));
        if (comma == end) {
            return;
        }
        start = comma + 1;
    }
}

// In {"a":1} start is 1 and the colon is at 4, so the name is the single character at 2. Repeated
// names are all kept, and childByName finds the first.
void JsonNode::decodeObject() {
    const std::string text = std::move(_value);
    _value.clear();
    if (text.size() < 3) {
        return;
    }
    const size_t end = text.size() - 1;
    size_t colon = findTopLevel(':', text, 1);
    size_t start = 1;
    while (colon != None && colon < end) {
        // The name without its quotes; an empty name when there is nothing between them.
        const std::string name = colon >= start + 2 ? unescape(text.substr(start + 1, colon - start - 2)) : "";
        const size_t comma = findTopLevel(',', text, colon);
        if (comma == None || comma > end) {
            _children.push_back(classify(name, text.substr(colon + 1, end - colon - 1)));
            return;
        }
        _children.push_back(classify(name, text.substr(colon + 1, comma - colon - 1)));
        start = comma + 1;
        colon = findTopLevel(':', text, start);
    }
    // Reached when a member has no colon. The members before it are lost as well: {"a":1,} becomes
    // null with empty text.
    makeNull("");
}

// Only an array or object can be the root; anything else gives a default node, null with empty
// text.
JsonNode JsonNode::parse(const std::string& text) {
    const std::string compacted = compact(text);
    if (compacted.size() >= 2 && ((compacted.front() == '[' && compacted.back() == ']') ||
                                  (compacted.front() == '{' && compacted.back() == '}'))) {
        return classify("", compacted);
    }
    return JsonNode();
}

// The pointer leads into this node's own list, so it must not outlive the node or an assignment to
// it.
const JsonNode* JsonNode::childByName(const std::string& name) const {
    for (const JsonNode& child : _children) {
        if (child._name == name) {
            return &child;
        }
    }
    return nullptr;
}

// An empty result may also mean an empty string or a container; childByName tells these cases
// apart.
std::string JsonNode::childText(const std::string& name) const {
    const JsonNode* child = childByName(name);
    return child ? child->_value : std::string();
}

void JsonNode::childTexts(const std::string& name, std::vector<std::string>& out) const {
    out.clear();
    const JsonNode* child = childByName(name);
    if (child == nullptr) {
        return;
    }
    for (const JsonNode& element : child->_children) {
        out.push_back(element._value);
    }
}
