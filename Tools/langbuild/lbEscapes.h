// The escapes of a quoted text, as C++ literals write them; shared by the source scanner and
// the translation file, so that a text copied from the code means the same in both.
#pragma once

#include <string>
#include <string_view>

#include "Core/zTypes.h"

// Decodes the body of a quoted text (UTF-8, without its quotes): \r \n \t \" \' \\ \? \a \b \f
// \v, octal \0..\777, \xHH, \uXXXX and \UXXXXXXXX. Returns false and sets aError on a bad escape
// or malformed UTF-8.
bool DecodeEscapes(std::string_view aBody, TzString& aText, std::string& aError);

// The reverse for showing a text on one line: CR, LF, tab, quote and backslash escaped.
std::string EscapedUtf8(const TzString& aText);
