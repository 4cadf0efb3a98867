#include "core/registry_switch.h"

#include <cstring>
#include <vector>

#include <QString>
#include <QVariant>

namespace {

// Registry text is UTF-16LE code units; it ends at its first terminator or where its data end.
QString registryText(const std::vector<BYTE>& data) {
  const size_t units = data.size() / sizeof(char16_t);
  std::vector<char16_t> text(units);
  if (units) std::memcpy(text.data(), data.data(), units * sizeof(char16_t));
  size_t length = 0;
  while (length < units && text[length] != u'\0') ++length;
  return QString::fromUtf16(text.data(), int(length));
}

}  // namespace

bool readRegistrySwitch(HKEY root, const wchar_t* subKey, const wchar_t* valueName, bool defaultValue) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return defaultValue;
  DWORD type = REG_NONE;
  DWORD size = 0;
  std::vector<BYTE> data;
  LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size);
  if (status == ERROR_SUCCESS && size != 0) {
    data.resize(size);
    status = RegQueryValueExW(key, valueName, nullptr, &type, data.data(), &size);
    data.resize(status == ERROR_SUCCESS ? size : 0);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return defaultValue;

  switch (type) {
    case REG_DWORD: {
      if (data.size() < sizeof(DWORD)) return defaultValue;
      DWORD number = 0;
      std::memcpy(&number, data.data(), sizeof number);
      return number != 0;
    }
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_BINARY:
      return QVariant(registryText(data)).toBool();
    default:
      return defaultValue;
  }
}
