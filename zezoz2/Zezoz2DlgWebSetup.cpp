// The recorder's web setup page, opened outside the control's event (message 0x52D).
#include "zezoz2/Zezoz2Dlg.h"

void Zezoz2Dlg::onOpenWebSetup() {}
