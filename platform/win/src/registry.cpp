// The registry, read from a text file (format in fpwin_testing.h).
#include <cstring>
#include <mutex>
#include <vector>

#include <QFile>
#include <QHash>
#include <QStringList>

#include "fpwin_testing.h"
#include "win_text.h"

namespace {

struct RegistryValue {
  DWORD type = REG_NONE;
  QByteArray data;
};

// An open key: its full path ("HKEY_CURRENT_USER\a\b", lower case) and its values as read at opening.
struct OpenKey {
  QString path;
  QHash<QString, RegistryValue> values;  // by lower-case value name; "" is the default value
};

std::mutex fileMutex;
std::wstring fileOverride;

QString registryFilePath() {
  {
    std::lock_guard<std::mutex> lock(fileMutex);
    if (!fileOverride.empty()) return QString::fromStdWString(fileOverride);
  }
  return QString::fromLocal8Bit(qgetenv("FRAMEPORT_REGISTRY_FILE"));
}

QString rootName(HKEY root) {
  if (root == HKEY_CURRENT_USER) return QStringLiteral("hkey_current_user");
  if (root == HKEY_LOCAL_MACHINE) return QStringLiteral("hkey_local_machine");
  return QString();
}

// "HKCU\\A\\\\b\\" -> "hkey_current_user\a\b"
QString normalKeyPath(const QString& path) {
  QStringList parts = path.toLower().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  for (QString& part : parts) part = part.trimmed();
  if (!parts.isEmpty()) {
    if (parts.first() == QLatin1String("hkcu")) parts.first() = QStringLiteral("hkey_current_user");
    if (parts.first() == QLatin1String("hklm")) parts.first() = QStringLiteral("hkey_local_machine");
  }
  return parts.join(QLatin1Char('\\'));
}

QByteArray utf16Bytes(const QString& text, bool terminated) {
  QByteArray bytes;
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xff));
    bytes.append(char(c.unicode() >> 8));
  }
  if (terminated) bytes.append(2, '\0');
  return bytes;
}

bool parseValue(const QString& text, RegistryValue* value) {
  const int colon = text.indexOf(QLatin1Char(':'));
  if (colon < 0) return false;
  const QString kind = text.left(colon).trimmed().toLower();
  const QString data = text.mid(colon + 1);
  bool ok = true;
  if (kind == QLatin1String("sz") || kind == QLatin1String("expand_sz")) {
    value->type = kind == QLatin1String("sz") ? REG_SZ : REG_EXPAND_SZ;
    value->data = utf16Bytes(data, true);
  } else if (kind == QLatin1String("dword")) {
    const DWORD number = DWORD(data.trimmed().toULong(&ok, 0));
    value->type = REG_DWORD;
    value->data = QByteArray(reinterpret_cast<const char*>(&number), sizeof number);
  } else if (kind == QLatin1String("hex") || kind.startsWith(QLatin1String("hex("))) {
    value->type = REG_BINARY;
    if (kind != QLatin1String("hex")) {
      if (!kind.endsWith(QLatin1Char(')'))) return false;
      value->type = DWORD(kind.mid(4, kind.size() - 5).toULong(&ok, 0));
    }
    for (const QString& byte : data.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      bool byteOk = false;
      const uint v = byte.trimmed().toUInt(&byteOk, 16);
      if (!byteOk || v > 0xff) return false;
      value->data.append(char(v));
    }
  } else {
    return false;
  }
  return ok;
}

// Reads the file; tells whether keyPath exists and collects its values.
bool readKey(const QString& keyPath, OpenKey* key) {
  const QString filePath = registryFilePath();
  if (filePath.isEmpty()) return false;
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  bool exists = false;
  bool inKey = false;
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) continue;
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      const QString section = normalKeyPath(trimmed.mid(1, trimmed.size() - 2));
      inKey = section == keyPath;
      if (inKey || section.startsWith(keyPath + QLatin1Char('\\'))) exists = true;
      continue;
    }
    if (!inKey) continue;
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    QString name = line.left(equals).trimmed();
    if (name == QLatin1String("@")) name.clear();
    RegistryValue value;
    if (parseValue(line.mid(equals + 1), &value)) key->values.insert(name.toLower(), value);
  }
  return exists;
}

}  // namespace

namespace fpwin {
void setRegistryFile(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(fileMutex);
  fileOverride = path;
}

bool useRegistryText(const std::wstring& path, const std::string& text) {
  QFile file(QString::fromStdWString(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.data(), qint64(text.size())) != qint64(text.size()))
    return false;
  file.close();
  setRegistryFile(path);
  return true;
}
}  // namespace fpwin

LSTATUS WINAPI RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD /*options*/, REGSAM /*desired*/, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  QString base = rootName(root);
  if (base.isEmpty()) {
    if (!root) return ERROR_INVALID_HANDLE;
    base = reinterpret_cast<OpenKey*>(root)->path;
  }
  const QString sub = fpwin::fromWide(subKey);
  const QString path = normalKeyPath(sub.isEmpty() ? base : base + QLatin1Char('\\') + sub);
  auto* key = new OpenKey;
  key->path = path;
  if (!readKey(path, key)) {
    delete key;
    return ERROR_FILE_NOT_FOUND;
  }
  *result = reinterpret_cast<HKEY>(key);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                                LPDWORD dataSize) {
  if (!key || !rootName(key).isEmpty()) return ERROR_INVALID_HANDLE;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  const auto* open = reinterpret_cast<const OpenKey*>(key);
  const auto found = open->values.constFind(fpwin::fromWide(valueName).toLower());
  if (found == open->values.constEnd()) return ERROR_FILE_NOT_FOUND;
  if (type) *type = found->type;
  const DWORD size = DWORD(found->data.size());
  if (!data) {
    if (dataSize) *dataSize = size;
    return ERROR_SUCCESS;
  }
  if (*dataSize < size) {
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, found->data.constData(), size);
  *dataSize = size;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
  if (!key || !rootName(key).isEmpty()) return ERROR_INVALID_HANDLE;
  delete reinterpret_cast<OpenKey*>(key);
  return ERROR_SUCCESS;
}
