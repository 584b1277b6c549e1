#pragma once

#include <string>
#include <string_view>

namespace wyndra::platform {

// File texts are 8-bit Latin-1; dialogs and menus take UTF-8; the catalogue
// and language files hold UTF-16. These convert between them.
std::string latin1_to_utf8(std::string_view latin1);
// Characters outside Latin-1 become '?'.
std::string utf8_to_latin1(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view units);
std::u16string utf8_to_utf16(std::string_view utf8);
std::u16string latin1_to_utf16(std::string_view latin1);
// Units above 255 become '?'.
std::string utf16_to_latin1(std::u16string_view units);

}  // namespace wyndra::platform
