// A boolean switch read straight from the registry, with the meaning Qt's native settings give it.
#pragma once

#include <windows.h>

// The value valueName of root\subKey as a boolean: a DWORD is true when non-zero; text (REG_SZ,
// REG_EXPAND_SZ, or REG_BINARY holding UTF-16) is false when empty, "0" or "false" in any letter case and
// true otherwise. A missing key or value, or a value of any other type, gives defaultValue.
bool readRegistrySwitch(HKEY root, const wchar_t* subKey, const wchar_t* valueName, bool defaultValue);
