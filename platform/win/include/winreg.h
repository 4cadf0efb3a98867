// The registry of the stand-in: read-only, backed by a text file (see fpwin_testing.h for its format
// and location).
#pragma once

typedef LONG LSTATUS;
typedef DWORD REGSAM;
typedef HKEY* PHKEY;

#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002)

#define KEY_QUERY_VALUE 0x0001
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

// Opens root\subKey. ERROR_FILE_NOT_FOUND when the key does not exist.
LSTATUS WINAPI RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// Value data are bytes as on Windows: strings are UTF-16LE code units (two bytes each), with the
// terminator only when the value was stored with one. data null: *dataSize receives the size.
// ERROR_MORE_DATA (with the needed size) when *dataSize is too small; ERROR_FILE_NOT_FOUND when there
// is no such value.
LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD dataSize);
LSTATUS WINAPI RegCloseKey(HKEY key);
