/*
 * Uses "admin" as default program user and as sole recorder account name.
 */
#pragma once

#include "oem/OemReference.h"

class OemDIVEZ11_Willow : public OemVariant {
public:
    const wchar_t* defaultUserName() const override { return L"admin"; }
    void fillUserNames(std::vector<std::wstring>& names) const override { names = {L"admin"}; }
};
