#pragma once

#include "zezoz2/panels/backup/SaveVazavaDialog.h"

// The storage backup as a self-playing program.
class SaveEXEDialog : public SaveVazavaDialog {
public:
    using SaveVazavaDialog::SaveVazavaDialog;

    std::wstring extension() const override { return L"exe"; }
};
