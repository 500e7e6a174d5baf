#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <xercesc/util/XercesDefs.hpp>

#include "lnf/LnfLayout.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/ImageList.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

// The look-and-feel theme: the tables of the folder's "Lnf.xml", read once and looked up by id.
class Lnf {
public:
    // Reads "<folder>/Lnf.xml". Throws Exception when the file cannot be read or parsed.
    explicit Lnf(const std::wstring& folder);
    Lnf(const Lnf&) = delete;
    Lnf& operator=(const Lnf&) = delete;
    virtual ~Lnf();

    // The root element's `oem` attribute: the brand word of the edition.
    const std::string& getBrand() const { return _brand; }
    const std::string& getVersion() const { return _version; }

    // The lookups answer a default for an absent id and write a debug line; they never throw.
    int32_t getConstant(int32_t id) const;
    platform::gfx::ARGB getColor(int32_t id) const;
    LnfLayout getLayout(int32_t id) const;
    LnfAlignment getAlignment(int32_t id) const;
    // Borrowed; valid while the theme lives. Null when absent.
    const platform::gfx::Bitmap* getImage(int32_t id) const;
    const platform::gfx::ImageList* getImageList(int32_t id) const;

protected:
    using Document = XERCES_CPP_NAMESPACE::DOMDocument;
    virtual void parseHeader(const Document& document);
    virtual void parseConstants(const Document& document);
    virtual void parseColors(const Document& document);
    virtual void parseLayouts(const Document& document);
    virtual void parseImages(const Document& document, const std::string& folder);
    virtual void parseImageLists(const Document& document, const std::string& folder);

private:
    std::string _brand;
    std::string _version;
    std::map<int32_t, int32_t> _constants;
    std::map<int32_t, platform::gfx::ARGB> _colors;
    std::map<int32_t, LnfLayout> _layouts;
    std::map<int32_t, LnfAlignment> _alignments;
    std::map<int32_t, std::unique_ptr<platform::gfx::Bitmap>> _images;
    std::map<int32_t, std::unique_ptr<platform::gfx::ImageList>> _imageLists;
};
