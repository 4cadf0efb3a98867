// Every log line of the library: "[" + where + "]" + text, handed with a level and the library's log
// name to the suite's log module "vralog.dll" (found in the install root, loaded on the first log call;
// when it is missing nothing is written and nothing fails).
#pragma once

#include <string>

#include <QString>
#include <windows.h>

// printf-style wide formatting, the same on every platform: "%s" and "%ls" both take a wide string
// (as do "%c" and "%lc" a wide character); "%%" is a percent sign. A format that cannot be formatted
// gives the empty string (not even the bracketed prefix).
std::wstring formatLogText(const wchar_t* where, const wchar_t* format, ...);

// The library's log name, "frameport".
const std::wstring& logName();

void logInfo(const std::wstring& name, const std::wstring& message);
void logWarning(const std::wstring& name, const std::wstring& message);

// True when the log module takes lines (loaded, with its writeMsg entry).
bool logWritable();

// A URL as a log line may show it: the user name and password before a host ("user:password@") are
// cut out where the browser would read them as such; every other character stays as it was.
QString logSafeUrl(const QString& url);

// One line under the library's log name, formatted as formatLogText does, only when the log module
// takes lines: the library logs on every browser event, and without a module neither the arguments
// are evaluated nor the text formatted.
#define FRAMEPORT_LOG_INFO(where, ...) \
  do {                                                                     \
    if (logWritable()) logInfo(logName(), formatLogText(where, __VA_ARGS__)); \
  } while (false)
#define FRAMEPORT_LOG_WARNING(where, ...) \
  do {                                                                        \
    if (logWritable()) logWarning(logName(), formatLogText(where, __VA_ARGS__)); \
  } while (false)

// One module handle; null while the log module is not loaded. A loaded module is never freed: on the
// home platform a static destructor runs under the loader lock, where FreeLibrary must not be called,
// and threads still logging at exit would call into an unloaded module.
class XLogLibrary {
 public:
  XLogLibrary() = default;
  XLogLibrary(const XLogLibrary&) = delete;
  XLogLibrary& operator=(const XLogLibrary&) = delete;

  // Loads "vralog.dll" from the install root once a handle is not yet held; true when one is held.
  bool Load();
  // The entry's address; null when no module is loaded, the name is null or not exported.
  FARPROC Resolve(const char* entryName) const;

 private:
  HMODULE handle_ = nullptr;
};

// The log module's table: its library and its ten entries (null when not exported). Only writeMsg
// is ever called.
struct XLogModule {
  using WriteMsgFunction = int (*)(const wchar_t* level, const wchar_t* logName, const wchar_t* message);

  XLogModule();
  XLogModule(const XLogModule&) = delete;
  XLogModule& operator=(const XLogModule&) = delete;

  void WriteMsg(const std::wstring& level, const std::wstring& name, const std::wstring& message) const;

  XLogLibrary library;
  FARPROC explicitDefineLogName = nullptr;
  FARPROC explicitDefineLogMode = nullptr;
  FARPROC explicitDefineLogLevel = nullptr;
  FARPROC explicitDefineProductNameForLogPath = nullptr;
  FARPROC getVraLogSavePath = nullptr;
  FARPROC onAboutToQuit = nullptr;
  FARPROC canWrite = nullptr;
  WriteMsgFunction writeMsg = nullptr;
  FARPROC writeMsgFmt = nullptr;
  FARPROC writeMsgFmtW = nullptr;
};

// The process-wide table, loaded and resolved on the first call; a failed load is not retried. It is
// never destroyed, so lines written while the process exits (from other threads or from destructors of
// other statics) still reach the module.
const XLogModule& logModule();
