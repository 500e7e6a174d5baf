#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A tolerant reader of small JSON texts: comments and blanks outside strings are dropped, a byte outside
// the printable range ends the text, and every malformed value reads as null. Never throws.
class JsonNode {
public:
    enum Type : uint8_t { Null = 0, String = 1, Number = 2, Bool = 3, Array = 4, Object = 5 };

    static JsonNode parse(const std::string& text);
    static bool isValidNumber(const std::string& text);

    Type type() const { return _type; }
    const std::string& name() const { return _name; }
    // A string's content, a number's or literal's text; empty for arrays and objects.
    const std::string& text() const { return _value; }
    double number() const { return _number; }
    const std::vector<JsonNode>& children() const { return _children; }

    // The text of the first child of that name; empty when there is none.
    std::string childText(const std::string& name) const;
    const JsonNode* childByName(const std::string& name) const;
    // The texts of the children of the named array or object; empty otherwise.
    void childTexts(const std::string& name, std::vector<std::string>& out) const;

private:
    static JsonNode classify(const std::string& name, const std::string& text);
    static std::string compact(const std::string& text);
    static std::string unescape(const std::string& text);
    static size_t findTopLevel(char c, const std::string& text, size_t from);
    void makeNull(const char* text);
    void decode();
    void decodeArray();
    void decodeObject();

    Type _type = Null;
    std::string _name;
    std::string _value;
    double _number = 0;
    bool _bool = false;
    std::vector<JsonNode> _children;
};
