#include "core/log_writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <cwchar>
#include <vector>

#include <QDir>
#include <QStringList>

#include "core/install_root.h"

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// glibc's wide printf reads "%s" and "%c" as narrow; the library's formats mean wide, as on Windows.
// Rewrites every such conversion to its "l" form; "%%" and conversions with a length of their own stay.
std::wstring widenConversions(const wchar_t* format) {
  std::wstring out;
  for (const wchar_t* p = format; *p;) {
    if (*p != L'%') {
      out += *p++;
      continue;
    }
    out += *p++;
    if (*p == L'%') {
      out += *p++;
      continue;
    }
    // flags, width, precision
    while (*p && std::wcschr(L"-+ #0'", *p)) out += *p++;
    while (*p && (std::iswdigit(*p) || *p == L'*' || *p == L'.' || *p == L'$')) out += *p++;
    bool hasLength = false;
    while (*p && std::wcschr(L"hlLqjzt", *p)) {
      hasLength = true;
      out += *p++;
    }
    if ((*p == L's' || *p == L'c') && !hasLength) out += L'l';
    if (*p) out += *p++;
  }
  return out;
}

// The number of wide characters the format produces, or -1 when it cannot be formatted. glibc's
// vswprintf has no counting mode (it fails alike for a short buffer and a bad format), so there the
// measure writes to a wide memory stream, which grows as needed.
int measure(const wchar_t* format, va_list args) {
#if defined(_WIN32)
  return _vscwprintf(format, args);
#else
  wchar_t* text = nullptr;
  size_t size = 0;
  FILE* stream = open_wmemstream(&text, &size);
  if (!stream) return -1;
  const int count = std::vfwprintf(stream, format, args);
  std::fclose(stream);
  std::free(text);
  return count;
#endif
}

// The names a line is written with are never destroyed, like the module's table: lines written while
// the process exits still carry them.
const std::wstring& levelInfo() {
  static const std::wstring* const level = new std::wstring(L"Info");
  return *level;
}

const std::wstring& levelWarning() {
  static const std::wstring* const level = new std::wstring(L"Warning");
  return *level;
}

}  // namespace

std::wstring formatLogText(const wchar_t* where, const wchar_t* format, ...) {
  if (!format) return std::wstring();
  const std::wstring wideFormat = widenConversions(format);
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int count = measure(wideFormat.c_str(), args);
  va_end(args);
  std::wstring result;
  if (count >= 0) {
    std::vector<wchar_t> buffer(size_t(count) + 1, L'\0');
    if (std::vswprintf(buffer.data(), buffer.size(), wideFormat.c_str(), again) == count)
      result = L"[" + std::wstring(where ? where : L"") + L"]" + std::wstring(buffer.data(), size_t(count));
  }
  va_end(again);
  return result;
}

const std::wstring& logName() {
  static const std::wstring* const name = new std::wstring(L"frameport");
  return *name;
}

void logInfo(const std::wstring& name, const std::wstring& message) {
  logModule().WriteMsg(levelInfo(), name, message);
}

void logWarning(const std::wstring& name, const std::wstring& message) {
  logModule().WriteMsg(levelWarning(), name, message);
}

bool logWritable() { return logModule().writeMsg != nullptr; }

bool XLogLibrary::Load() {
  if (handle_) return true;
  const std::wstring root = installRoot();
  if (root.empty()) return false;
  const std::wstring path = root + wchar_t(QDir::separator().unicode()) + L"vralog.dll";
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  handle_ = LoadLibraryW(path.c_str());
  return handle_ != nullptr;
}

FARPROC XLogLibrary::Resolve(const char* entryName) const {
  if (!handle_ || !entryName) return nullptr;
  return GetProcAddress(handle_, entryName);
}

XLogModule::XLogModule() {
  if (!library.Load()) return;
  explicitDefineLogName = library.Resolve("explicitDefineLogName");
  explicitDefineLogMode = library.Resolve("explicitDefineLogMode");
  explicitDefineLogLevel = library.Resolve("explicitDefineLogLevel");
  explicitDefineProductNameForLogPath = library.Resolve("explicitDefineProductNameForLogPath");
  getVraLogSavePath = library.Resolve("getVraLogSavePath");
  onAboutToQuit = library.Resolve("onAboutToQuit");
  canWrite = library.Resolve("canWrite");
  writeMsg = procAs<WriteMsgFunction>(library.Resolve("writeMsg"));
  writeMsgFmt = library.Resolve("writeMsgFmt");
  writeMsgFmtW = library.Resolve("writeMsgFmtW");
}

void XLogModule::WriteMsg(const std::wstring& level, const std::wstring& name, const std::wstring& message) const {
  if (writeMsg) writeMsg(level.c_str(), name.c_str(), message.c_str());
}

const XLogModule& logModule() {
  static const XLogModule* const module = new XLogModule;
  return *module;
}

QString logSafeUrl(const QString& url) {
  // The browser skips leading spaces and control characters, then reads a scheme.
  int at = 0;
  while (at < url.size() && url.at(at).unicode() <= 0x20) ++at;
  const int schemeStart = at;
  if (at >= url.size() || !isAsciiLetter(url.at(at))) return url;
  while (at < url.size() && (isAsciiLetter(url.at(at)) || (url.at(at) >= u'0' && url.at(at) <= u'9') || url.at(at) == u'+' ||
                             url.at(at) == u'-' || url.at(at) == u'.'))
    ++at;
  if (at >= url.size() || url.at(at) != u':') return url;
  const QString scheme = url.mid(schemeStart, at - schemeStart).toLower();
  ++at;
  // Special schemes have a host after any run of slashes and backslashes (even none); others only
  // after "//", and for them a backslash is a plain character.
  static const QStringList kSpecial = {"http", "https", "ws", "wss", "ftp", "file"};
  const bool special = kSpecial.contains(scheme);
  auto isSlash = [special](QChar c) { return c == u'/' || (special && c == u'\\'); };
  if (special) {
    while (at < url.size() && isSlash(url.at(at))) ++at;
  } else {
    if (!url.mid(at).startsWith(QLatin1String("//"))) return url;
    at += 2;
  }
  const int authorityStart = at;
  int userInfoEnd = -1;  // the last "@" of the authority
  for (; at < url.size(); ++at) {
    const QChar c = url.at(at);
    if (isSlash(c) || c == u'?' || c == u'#') break;
    if (c == u'@') userInfoEnd = at;
  }
  if (userInfoEnd < 0) return url;
  return url.left(authorityStart) + url.mid(userInfoEnd + 1);
}
