#pragma once

#include <memory>
#include <string>

#include "lnf/Lnf.h"
#include "oem/AbstractOemFactory.h"

// Builds the theme of the look-and-feel folder and identifies the edition from its brand word
// (OemIdentifier::init). The theme's exceptions and "OEM undefined" pass through. The caller keeps the
// theme for as long as the edition is in use.
std::unique_ptr<Lnf> identifyEdition(AbstractOemFactory& factory, const std::wstring& folder);
