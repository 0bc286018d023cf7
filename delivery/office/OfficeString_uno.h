/*
 * Converts text between UTF-8 std::string and the office's UTF-16 strings, through an rtl::OString
 * of bytes each way.
 */
#pragma once

#include <rtl/ustring.hxx>

#include <string>

namespace kelvara {

// The office speaks UTF-16 strings; the program keeps UTF-8.
inline rtl::OUString toOfficeString(const std::string& text) {
    // The length is passed in bytes, so an embedded null does not cut the text.
    return rtl::OStringToOUString(rtl::OString(text.c_str(), static_cast<sal_Int32>(text.size())),
                                  RTL_TEXTENCODING_UTF8);
}

inline std::string fromOfficeString(const rtl::OUString& text) {
    const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

} // namespace kelvara
