// Reads a message box of another program, as the operator sees it: waits for a dialog with
// the caption given, writes its text (UTF-8) to a file, and presses its OK button. For the
// tests of the whole program under Wine, which shows no console output through a pipe.
//   kelvara_test_box_text CAPTION FILE
// Ends 0 once the text is written, 1 when no such box came within 30 seconds.
#include <windows.h>

#include <cstdio>
#include <iterator>
#include <string>

namespace {

// A message box is a dialog of the system's class, its text a static control of id 0xFFFF.
HWND findBox(const wchar_t* caption) {
    return ::FindWindowW(L"#32770", caption);
}

std::string utf8(const std::wstring& text) {
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    HWND box = nullptr;
    for (int tries = 0; tries < 300 && !box; ++tries) {
        box = findBox(argv[1]);
        if (!box)
            ::Sleep(100);
    }
    if (!box)
        return 1;
    wchar_t text[8192] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, static_cast<int>(std::size(text)));
    FILE* file = ::_wfopen(argv[2], L"wb");
    if (!file)
        return 2;
    const std::string bytes = utf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
}
