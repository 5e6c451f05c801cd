// Export files as reg writes them, made from text by the tests of their reader: a quoted string
// with the escapes Wine writes, and the file's UTF-16 after its byte-order mark.
#pragma once

#include <string>
#include <string_view>

#include "text.h"

inline std::string regZitat(std::string_view s) {
    std::string aus = "\"";
    for (const char c : s) {
        switch (c) {
            case '\\': aus += "\\\\"; break;
            case '"': aus += "\\\""; break;
            case '\n': aus += "\\n"; break;
            case '\r': aus += "\\r"; break;
            case '\0': aus += "\\0"; break;
            default: aus += c;
        }
    }
    return aus + "\"";
}

inline std::string alsExportDatei(std::string_view text) {
    std::string bytes = "\xff\xfe";
    for (const char16_t einheit : quendrel::text::utf16(text)) {
        bytes += static_cast<char>(einheit & 0xff);
        bytes += static_cast<char>(einheit >> 8);
    }
    return bytes;
}
