/*
 * Loads a theme folder's Lnf.xml through the Xerces-C++ DOM parser into maps keyed by integer id,
 * and answers lookups from those maps. The constructor reads the file into memory, parses it, and
 * runs the parse methods in turn; apart from the header, each walks one named section and fills
 * its own tables. Bitmaps and image lists are loaded in the same pass, so the document and the
 * library are needed only during construction. Parser failures are carried out of the library's
 * lifetime as text and rethrown as LnfException.
 */
#include "lnf/Lnf.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>

#include "basekit/DebugOutput.h"
#include "basekit/File.h"
#include "basekit/FormatableBuffer.h"
#include "basekit/PathLookup.h"
#include "lnf/LnfException.h"
#include "platform/sys/CodePage.h"

using namespace XERCES_CPP_NAMESPACE;
using platform::gfx::ARGB;

namespace {
// The colour that stands for transparency in image strips.
constexpr platform::gfx::COLORREF kMaskColor = platform::gfx::rgb(255, 0, 255);
// No theme needs an image list of more cells, or a cell wider or taller than this.
constexpr int32_t kMaxImageListCells = 4096;
constexpr int32_t kMaxCellPixels = 4096;

// Initialises the XML library for one construction and terminates it afterwards.
class XmlLibrary {
public:
    XmlLibrary() { XMLPlatformUtils::Initialize("en_US"); }
    ~XmlLibrary() { XMLPlatformUtils::Terminate(); }
    // A copy would call Terminate a second time without an Initialize to match it.
    XmlLibrary(const XmlLibrary&) = delete;
    XmlLibrary& operator=(const XmlLibrary&) = delete;
};

// Gives UTF-8 for the parser's UTF-16 text; null and empty text both become an empty string. The
// bytes are copied into the result before the transcoder frees its buffer.
std::string narrow(const XMLCh* text) {
    if (!text || !*text) {
        return std::string();
    }
    TranscodeToStr utf8(text, "UTF-8");
    return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

// An absent attribute reads as empty text, so the callers cannot tell it from an attribute that is
// present but empty.
std::string attribute(const DOMElement& element, const char16_t* name) {
    return narrow(element.getAttribute(reinterpret_cast<const XMLCh*>(name)));
}

// The C library's atoi: leading white space, a sign, digits up to the first other character.
int32_t decimal(const std::string& text) {
    // Text without leading digits gives 0, so a missing attribute counts as 0, while "12px" gives
    // 12.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Where long has 64 bits, the clamp turns "3000000000" into 2147483647 rather than letting the
    // cast change its sign.
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// "0x" and hexadecimal digits; anything else is 0.
ARGB hexadecimal(const std::string& text) {
    unsigned int value = 0;
    // The prefix must be a lower-case "0x" at the very start: "0xFF336699" is read, "#336699"
    // gives 0. That 0 is fully transparent, unlike the opaque black getColor answers for an absent
    // id.
    return std::sscanf(text.c_str(), "0x%x", &value) == 1 ? static_cast<ARGB>(value) : 0;
}

// Looks for the words anywhere in the text, in any letter case and order: "Middle | Right" gives
// vertical 1 and horizontal 2. An axis without a known word stays 0, left or top.
LnfAlignment alignmentOf(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 127 could otherwise be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    auto has = [&text](const char* word) { return text.find(word) != std::string::npos; };
    LnfAlignment alignment;
    // The first match wins, so text holding both "left" and "right" counts as left.
    alignment.horizontal = has("left") ? 0 : has("center") ? 1 : has("right") ? 2 : 0;
    alignment.vertical = has("top") ? 0 : has("middle") ? 1 : has("bottom") ? 2 : 0;
    return alignment;
}

// Windows separators in theme paths become the system's own.
std::string withSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// "<folder>/<file>", cut at 260 bytes as the theme's paths are.
std::string pathIn(const std::string& folder, const std::string& file) {
    // Only the file part is converted here; the constructor has already converted the folder.
    FormatableBuffer<260> path("%s/%s", folder.c_str(), withSlashes(file).c_str());
    return path.getString();
}

// Calls the visitor with every element child of the first section of that name below the root.
template <class Visitor>
void forEachEntry(const DOMDocument& document, const char16_t* section, Visitor visit) {
    const DOMElement* root = document.getDocumentElement();
    if (!root) {
        return;
    }
    // The search covers descendants at every depth in document order, so the section need not be a
    // direct child of the root.
    const DOMNodeList* sections = root->getElementsByTagName(reinterpret_cast<const XMLCh*>(section));
    const DOMNode* first = sections ? sections->item(0) : nullptr;
    if (!first) {
        return;
    }
    for (const DOMNode* child = first->getFirstChild(); child; child = child->getNextSibling()) {
        // White space and comments between entries are nodes of their own and are skipped here,
        // which also makes the cast below valid.
        if (child->getNodeType() == DOMNode::ELEMENT_NODE) {
            visit(*static_cast<const DOMElement*>(child));
        }
    }
}

// An empty file still sets opened, which lets the caller tell a file that cannot be opened from
// one with bad content.
std::string readWholeFile(const std::string& path, bool& opened) {
    // Binary mode hands the parser the exact bytes, with no newline translation.
    std::ifstream in(lookupPath(path), std::ios::binary);
    opened = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

Lnf::Lnf(const std::wstring& folderName) {
    const std::string folder = withSlashes(platform::sys::wideToUtf8(folderName));
    const std::string path = pathIn(folder, "Lnf.xml");
    bool opened = false;
    const std::string content = readWholeFile(path, opened);
    if (!opened) {
        throw LnfException(__PRETTY_FUNCTION__, "unable to open primary document entity '" + path + "'");
    }
    // The parser's exceptions are turned into text while the library still stands.
    bool failed = false;
    std::string failure;
    {
        // Declared outside the try block so that the parser, its document and any caught parser
        // exception are gone before Terminate runs.
        XmlLibrary library;
        try {
            XercesDOMParser parser;
            parser.setValidationScheme(XercesDOMParser::Val_Never);
            parser.setDoNamespaces(false);
            parser.setDoSchema(false);
            parser.setLoadExternalDTD(false);
            // Fatal parse errors are thrown (as SAXParseException) instead of being left in the error count.
            HandlerBase errors;
            parser.setErrorHandler(&errors);
            // The theme has no entities of its own: none is fetched from outside, and runaway expansion
            // ends as a parse error instead of exhausting memory.
            SecurityManager limits;
            // The parser borrows this object and the error handler without taking ownership; both
            // stay alive until parsing and table filling are done.
            parser.setSecurityManager(&limits);
            parser.setDisableDefaultEntityResolution(true);
            // The source refers to the bytes of content without copying them, so content must
            // outlive the parse. The path names the document.
            MemBufInputSource source(reinterpret_cast<const XMLByte*>(content.data()), content.size(),
                                     path.c_str());
            parser.parse(source);
            // The parser owns the document, so the parse methods must copy out what they keep.
            const DOMDocument* document = parser.getDocument();
            if (document && document->getDocumentElement()) {
                // These methods are virtual, but during construction the calls reach this class's
                // versions even if a derived class overrides them.
                parseHeader(*document);
                parseConstants(*document);
                parseColors(*document);
                parseLayouts(*document);
                parseImages(*document, folder);
                parseImageLists(*document, folder);
            } else {
                failed = true;
                failure = "no root element in '" + path + "'";
            }
        } catch (const XMLException& error) {
            failed = true;
            failure = narrow(error.getMessage());
        } catch (const SAXException& error) {
            failed = true;
            failure = narrow(error.getMessage());
        } catch (const DOMException& error) {
            failed = true;
            failure = narrow(error.getMessage());
        } catch (const OutOfMemoryException&) {
            // OutOfMemoryException does not derive from XMLException, so it needs its own handler.
            failed = true;
            failure = "out of memory";
        } catch (const std::bad_alloc&) {
            failed = true;
            failure = "out of memory";
        }
    }
    // Thrown after the library has been terminated; the message is an ordinary string by now and
    // needs nothing from the parser.
    if (failed) {
        throw LnfException(__PRETTY_FUNCTION__, failure);
    }
}

Lnf::~Lnf() = default;

void Lnf::parseHeader(const Document& document) {
    // Relies on the constructor having checked that a root element exists.
    const DOMElement& root = *document.getDocumentElement();
    _brand = attribute(root, u"oem");
    _version = attribute(root, u"version");
}

// Each child element counts, whatever its tag. A missing id is stored under 0, a repeated id keeps
// the last entry, and a missing section leaves the table empty; the colours and layouts follow the
// same rules.
void Lnf::parseConstants(const Document& document) {
    forEachEntry(document, u"constants", [this](const DOMElement& entry) {
        _constants[decimal(attribute(entry, u"id"))] = decimal(attribute(entry, u"value"));
    });
}

void Lnf::parseColors(const Document& document) {
    forEachEntry(document, u"colors", [this](const DOMElement& entry) {
        _colors[decimal(attribute(entry, u"id"))] = hexadecimal(attribute(entry, u"argb"));
    });
}

// Fills two tables under the same id, so getLayout and getAlignment find or miss an id together.
void Lnf::parseLayouts(const Document& document) {
    forEachEntry(document, u"layouts", [this](const DOMElement& entry) {
        const int32_t id = decimal(attribute(entry, u"id"));
        _layouts[id] = LnfLayout{decimal(attribute(entry, u"x")), decimal(attribute(entry, u"y")),
                                 decimal(attribute(entry, u"width")), decimal(attribute(entry, u"height"))};
        _alignments[id] = alignmentOf(attribute(entry, u"align"));
    });
}

void Lnf::parseImages(const Document& document, const std::string& folder) {
    forEachEntry(document, u"images", [this, &folder](const DOMElement& entry) {
        const std::string path = pathIn(folder, attribute(entry, u"file"));
        // An entry whose file is absent is skipped without an error, and getImage later answers
        // null unless another entry supplied that id.
        if (File::exists(path)) {
            _images[decimal(attribute(entry, u"id"))] =
                std::make_unique<platform::gfx::Bitmap>(platform::gfx::Bitmap::fromFile(lookupPath(path)));
        }
    });
}

void Lnf::parseImageLists(const Document& document, const std::string& folder) {
    forEachEntry(document, u"imageLists", [this, &folder](const DOMElement& entry) {
        const std::string path = pathIn(folder, attribute(entry, u"file"));
        if (!File::exists(path)) {
            return;
        }
        const int32_t id = decimal(attribute(entry, u"id"));
        const int32_t cx = decimal(attribute(entry, u"cx"));
        const int32_t cy = decimal(attribute(entry, u"cy"));
        const int32_t count = decimal(attribute(entry, u"count"));
        // The limits are inclusive: 4096 cells pass, 4097 do not. They are checked before the list
        // is built from these sizes. One oversized entry ends the whole load, since the
        // constructor's handlers do not catch LnfException.
        if (cx > kMaxCellPixels || cy > kMaxCellPixels || count > kMaxImageListCells) {
            FormatableBuffer<128> text("image list %d: %d x %d, %d images, is too large", id, cx, cy, count);
            throw LnfException(__PRETTY_FUNCTION__, text.getString());
        }
        auto list = std::make_unique<platform::gfx::ImageList>(cx, cy, count);
        list->addMasked(platform::gfx::Bitmap::fromFile(lookupPath(path)).image(), kMaskColor);
        // Stored only once the strip has been added, so a failed load leaves no partly filled list
        // in the table.
        _imageLists[id] = std::move(list);
    });
}

// Uses find rather than the index operator, which would insert the missing id. A stored 0 and an
// absent id give the same answer; only the debug line differs.
int32_t Lnf::getConstant(int32_t id) const {
    if (const auto found = _constants.find(id); found != _constants.end()) {
        return found->second;
    }
    debugPrintln("Lnf: No constant found. (ID=%d)", id);
    return 0;
}

ARGB Lnf::getColor(int32_t id) const {
    if (const auto found = _colors.find(id); found != _colors.end()) {
        return found->second;
    }
    debugPrintln("Lnf: No color found. (ID=%d)", id);
    return 0xFF000000u;
}

LnfLayout Lnf::getLayout(int32_t id) const {
    if (const auto found = _layouts.find(id); found != _layouts.end()) {
        return found->second;
    }
    debugPrintln("Lnf: No layout found. (ID=%d)\n", id);
    // An absent layout is all zeros, so the control gets no width or height.
    return LnfLayout{};
}

LnfAlignment Lnf::getAlignment(int32_t id) const {
    if (const auto found = _alignments.find(id); found != _alignments.end()) {
        return found->second;
    }
    debugPrintln("Lnf: No alignment found. (ID=%d)\n", id);
    return LnfAlignment{};
}

const platform::gfx::Bitmap* Lnf::getImage(int32_t id) const {
    if (const auto found = _images.find(id); found != _images.end()) {
        // The map keeps ownership; callers must not delete the pointer.
        return found->second.get();
    }
    debugPrintln("Lnf: No image found. (ID=%d)\n", id);
    return nullptr;
}

const platform::gfx::ImageList* Lnf::getImageList(int32_t id) const {
    if (const auto found = _imageLists.find(id); found != _imageLists.end()) {
        return found->second.get();
    }
    debugPrintln("Lnf: No image list found. (ID=%d)\n", id);
    return nullptr;
}
