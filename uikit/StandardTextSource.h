#pragma once

// Makes the message boxes, file dialogs and date-time pickers take their texts and AM/PM marker, and the
// formatted times their half-day names (IDS_AM, IDS_PM), from the current language table (IDS_YES, IDS_NO,
// IDS_OK ...), also after a change of language. Called once at a program's start.
void useLanguageTablesInStandardControls();
