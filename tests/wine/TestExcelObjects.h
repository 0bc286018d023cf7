#pragma once

#include <objbase.h>

#include <string>

// The test stand-in for Excel, as a DLL in the caller's process (TestExcelServer.cpp) or
// as a program of its own (TestExcelLocalServer.cpp), as Excel is.

// The class registered under the ProgID "Excel.Application".
extern const CLSID kServerClass;
// Makes Application objects.
IClassFactory& testExcelFactory();
// Registers the class with its server: `serverKind` is L"InprocServer32" (a DLL) or
// L"LocalServer32" (a program), `path` the server's file.
bool registerTestExcel(const wchar_t* serverKind, const std::wstring& path);
void unregisterTestExcel();
// The calls recorded so far, one per line; each read clears the record.
std::string takeRecordedCalls();
