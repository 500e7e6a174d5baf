#pragma once

#include <cstdint>
#include <string>

class DigitalSignageImportOption;

// The answers of the digital-signage file check (zrvDigitalSignageValidateResult).
enum DigitalSignageValidateResult : int32_t {
    SignageValid = 0,
    SignageInvalidFilename = 1,
    SignageInvalidFormat = 2,
    SignageFileSizeTooLarge = 3,
};

// The picture name a recorder accepts: after its last "_" exactly nine characters that begin with a number
// from 0 to 99999 directly followed by "." (as "pic_00001.jpg").
bool isValidSignageName(const std::wstring& path);
// Checks a picture against the recorder's import option: always valid when the option lists no types;
// else the name, then the first type's size limit, its media type and, for JPEG, the picture itself.
DigitalSignageValidateResult validateDigitalSignageFile(const std::wstring& path,
                                                        const DigitalSignageImportOption& option);
