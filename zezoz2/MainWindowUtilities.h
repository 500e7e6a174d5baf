#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "basekit/DateTime.h"
#include "platform/com/Dispatch.h"

// Small pieces that the main window's start-up, event handlers and flows share.
namespace MainWindowUtilities {
// The EncType the control takes for a recorder's connection: 2 in the encrypted edition, else 0.
int16_t encType();
// The language key of a remote storage kind of the viewer control.
const char* storageKindKey(int32_t kind);
// The storage menu's entry of each storage type, in order: the text of its kind, and for the read-only kinds
// (1 and 4) " " and their running number from 1.
std::vector<std::wstring> storageMenuTexts(const std::vector<int32_t>& types,
                                           const std::function<std::wstring(const char*)>& text);
// The storage to play first: the last record storage (type 0), else the first one.
size_t initialStorage(const std::vector<int32_t>& types);
// The code the control's DateFormat takes for a date format setting: 1 to 8 as they are, else 0.
int32_t dateFormatCode(int32_t setting);
// Whether the recorder model of the product code can back up to MP4.
bool supportsMp4Backup(int32_t productCode);
// A text property of an information object of the control; "" when it gives none.
std::wstring textProperty(IDispatch* object, DISPID id);
// A property of an information object by its name; empty when the object has no such property.
platform::com::Variant propertyByName(IDispatch* object, const char16_t* name);
// The language text with its "%s" replaced by the argument.
std::wstring withArgument(const std::wstring& text, const std::wstring& argument);
// How long the control's message bar shows a text: 3.5 s for fewer than 50 characters, else 5 s.
uint32_t messageDelay(const std::wstring& text);
// An event argument of the viewer control as text ("" when it is none) and as a number (0 when none).
std::wstring eventText(const VARIANT* value);
int32_t eventInt(const VARIANT* value);
// A number property of an information object of the control; 0 when it gives none.
int32_t intProperty(IDispatch* object, DISPID id);
// A date property of an information object as a date and time, each field -1 where the DATE cannot be
// converted; false when the object gives no date.
bool dateTimeProperty(IDispatch* object, DISPID id, DateTime& out);
} // namespace MainWindowUtilities
