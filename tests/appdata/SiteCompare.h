#pragma once

#include "appdata/Site.h"

// A site with every field of the binary form set to a value other than its default.
Site sampleSite();
// Expects every field of the binary form to be equal.
void expectSameBinaryFields(const Site& a, const Site& b);
// Expects every stored field to be equal.
void expectSameStoredFields(const Site& a, const Site& b);
