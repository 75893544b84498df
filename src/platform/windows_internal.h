// What the Windows side's two files share: the error of the last failed
// call, the UTF-8 and UTF-16 forms of text, and the HANDLE inside a File.
#ifndef TAILPACK_PLATFORM_WINDOWS_INTERNAL_H
#define TAILPACK_PLATFORM_WINDOWS_INTERNAL_H

#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace platform {

// The error of the last call that failed, and the text that stands for
// "%1" in the system's message for it (the program that would not start).
extern DWORD g_last_error;
extern std::string g_error_insert;

// tailpack's own error codes: bit 29 marks a code as an application's.
constexpr DWORD kBatchFileError = 0x20000001;

inline bool fail_with(DWORD error, const std::string& insert = std::string())
{
    g_last_error = error;
    g_error_insert = insert;
    return false;
}

inline bool fail()
{
    return fail_with(::GetLastError());
}

std::wstring to_wide(const std::string& text);
std::string to_utf8(const wchar_t* text, std::size_t length);
std::string to_utf8(const std::wstring& text);

inline HANDLE handle_of(const File& file)
{
    return reinterpret_cast<HANDLE>(file.handle());
}

}  // namespace platform

#endif
