#pragma once

#include <memory>
#include <string>

class ISerializable;

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
class XercesDOMParser;
class SecurityManager;
XERCES_CPP_NAMESPACE_END

// Turns serialization trees into UTF-16 XML text and builds them from parsed XML text.
class CXML {
public:
    CXML();
    CXML(const CXML&) = delete;
    CXML& operator=(const CXML&) = delete;
    ~CXML();

    // Parses the text as one whole document; true on success.
    bool LoadXml(const std::u16string& text);

    static std::u16string ToXml(const ISerializable& object);
    // True when the text was parsed and the object read itself from the tree.
    static bool FromXml(const std::u16string& text, ISerializable& object);

private:
    std::unique_ptr<XERCES_CPP_NAMESPACE::SecurityManager> _security;
    std::unique_ptr<XERCES_CPP_NAMESPACE::XercesDOMParser> _parser;
    XERCES_CPP_NAMESPACE::DOMElement* _documentElement = nullptr;
};
