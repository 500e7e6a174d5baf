/*
 * Converts between serialization trees and UTF-16 XML text, with the Xerces DOM parser for reading
 * and plain string building for writing. To read, LoadXml parses the text and keeps the document
 * element, ReadNode walks that DOM into a CSerializationInfo tree, and the target object
 * deserializes itself from the tree. To write, the object serializes into a tree and WriteNode
 * prints it. The document element belongs to the parser, so it is valid only until the next load
 * or the parser's end.
 */
#include "CXML.h"

#include "CSerializationInfo.h"
#include "ISerializable.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

using namespace XERCES_CPP_NAMESPACE;

namespace {

// Entity references a document may expand in all; far above what a payload needs.
constexpr XMLSize_t kEntityExpansionLimit = 1000;

// Xerces counts its start-ups; the library starts it once for its whole lifetime.
void EnsureXercesStarted() {
    struct XercesLibrary {
        XercesLibrary() { XMLPlatformUtils::Initialize(); }
        ~XercesLibrary() { XMLPlatformUtils::Terminate(); }
    };
    // A local static is initialised once even when several threads arrive together, and its
    // destructor ends Xerces at exit.
    static XercesLibrary library;
}

// Stops the parse at the first error of any kind.
class StrictErrors : public HandlerBase {
public:
    // Warnings let the parse go on; the two below throw through parse() into the catch of LoadXml.
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException& e) override { throw e; }
    void fatalError(const SAXParseException& e) override { throw e; }
};

// The DOM as the walk sees it: text nodes that hold only white space are not there.
bool IsWhiteSpaceText(const DOMNode* node) {
    if (node->getNodeType() != DOMNode::TEXT_NODE)
        return false;
    // A null or empty value also counts as white space, as the loop then ends at once.
    for (const XMLCh* c = node->getNodeValue(); c && *c; ++c) {
        if (*c != u' ' && *c != u'\t' && *c != u'\r' && *c != u'\n')
            return false;
    }
    return true;
}

const DOMNode* SkipWhiteSpace(const DOMNode* node) {
    while (node && IsWhiteSpaceText(node))
        node = node->getNextSibling();
    return node;
}

const DOMNode* FirstChild(const DOMNode* node) {
    return SkipWhiteSpace(node->getFirstChild());
}

const DOMNode* NextSibling(const DOMNode* node) {
    return SkipWhiteSpace(node->getNextSibling());
}

bool IsText(const DOMNode* node) {
    return node->getNodeType() == DOMNode::TEXT_NODE;
}

std::u16string Text(const XMLCh* text) {
    return text ? std::u16string(text) : std::u16string();
}

// An element with element content becomes a node with that name; simple elements become pairs
// on the node of the nearest earlier sibling with element content. Siblings are walked in a loop.
void ReadNode(const DOMNode* node, CSerializationInfo* info) {
    // The first element of a run uses the node it was given; a later one moves to a new node only
    // when it has element content. In <A><x>1</x><B><y>2</y></B><z>3</z></A>, the pair x=1 goes on
    // the first node below A, B takes the next node, and z=3 lands on B's node because z is
    // simple.
    while (node) {
        if (IsText(node)) {
            // A text node has no tag of its own, so the pair takes its parent's name. The return
            // means that whatever follows the text inside the same element is not read.
            info->AddValue(Text(node->getParentNode()->getNodeName()), Text(node->getNodeValue()));
            return;
        }
        const DOMNode* child = FirstChild(node);
        if (!child) {
            // An element with no content, or only white space, is kept as a pair with an empty
            // value.
            info->AddValue(Text(node->getNodeName()), u"");
        } else if (IsText(child)) {
            ReadNode(child, info);
        } else {
            info->SetName(Text(node->getNodeName()));
            ReadNode(child, &info->GetChild());
        }
        const DOMNode* sibling = NextSibling(node);
        if (!sibling)
            return;
        const DOMNode* siblingChild = FirstChild(sibling);
        if (siblingChild && !IsText(siblingChild))
            info = &info->GetNextSibling();
        node = sibling;
    }
}

// Values are written only as element text, never inside attributes, so quotes can stay as they
// are. Names do not pass through here and must already be valid XML names.
void AppendEscaped(std::u16string& out, const std::u16string& value) {
    for (char16_t c : value) {
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        default:
            out += c;
        }
    }
}

void WriteNode(std::u16string& out, const CSerializationInfo* node) {
    // A node without children prints no tags of its own, only its pairs. One with children prints
    // the children first and then its pairs, all between its tags. The null child of a leaf ends
    // the recursion.
    for (; node; node = node->NextSibling()) {
        const std::u16string indent(static_cast<size_t>(node->Depth()), u'\t');
        const std::u16string name = node->GetName();
        const CSerializationInfo* child = node->FirstChild();
        if (child)
            out += indent + u"<" + name + u">\r\n";
        WriteNode(out, child);
        for (const auto& [pairName, value] : node->GetValues()) {
            out += indent + u"<" + pairName + u">";
            AppendEscaped(out, value);
            out += u"</" + pairName + u">\r\n";
        }
        if (child)
            out += indent + u"</" + name + u">\r\n";
    }
}

} // namespace

CXML::CXML() {
    // Xerces must be running before any of its objects is made.
    EnsureXercesStarted();
    _security = std::make_unique<SecurityManager>();
    _security->setEntityExpansionLimit(kEntityExpansionLimit);
    _parser = std::make_unique<XercesDOMParser>();
    _parser->setValidationScheme(XercesDOMParser::Val_Never);
    _parser->setDoNamespaces(false);
    _parser->setDoSchema(false);
    // With this and the next setting the parser neither loads an external DTD nor resolves
    // external entities by itself.
    _parser->setLoadExternalDTD(false);
    _parser->setDisableDefaultEntityResolution(true);
    // Entity references come out as their text, so ReadNode meets no reference nodes.
    _parser->setCreateEntityReferenceNodes(false);
    _parser->setSecurityManager(_security.get());
}

CXML::~CXML() {
    // The document belongs to the parser; the parser goes before the security manager it uses.
    _documentElement = nullptr;
    _parser.reset();
}

bool CXML::LoadXml(const std::u16string& text) {
    try {
        StrictErrors errors;
        // The handler lives only inside this try block, so every way out has to clear the parser's
        // pointer to it.
        _parser->setErrorHandler(&errors);
        // The length is in bytes: a text of 10 units gives 20.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()),
                                 text.size() * sizeof(char16_t), "payload");
        // The text is UTF-16 whatever its declaration names.
        source.setEncoding(XMLUni::fgXMLChEncodingString);
        // This frees the documents of earlier loads, which leaves an old document element dangling
        // until the next line clears it.
        _parser->resetDocumentPool();
        _documentElement = nullptr;
        _parser->parse(source);
        _parser->setErrorHandler(nullptr);
        const DOMDocument* document = _parser->getDocument();
        if (_parser->getErrorCount() != 0 || !document || !document->getDocumentElement())
            return false;
        _documentElement = document->getDocumentElement();
        return true;
    } catch (...) {
        _parser->setErrorHandler(nullptr);
        _documentElement = nullptr;
        return false;
    }
}

std::u16string CXML::ToXml(const ISerializable& object) {
    CSerializationInfo root;
    // Unlike FromXml, nothing is caught here: an exception from Serialize reaches the caller.
    object.Serialize(root);
    std::u16string text = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n";
    WriteNode(text, &root);
    return text;
}

bool CXML::FromXml(const std::u16string& text, ISerializable& object) {
    try {
        CXML xml;
        if (!xml.LoadXml(text))
            return false;
        CSerializationInfo root;
        ReadNode(xml._documentElement, &root);
        // If this throws, the result is false, but whatever the object had already changed stays
        // changed.
        object.Deserialize(root);
        return true;
    } catch (...) {
        return false;
    }
}
