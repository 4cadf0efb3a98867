// The suite's log module "vralog.dll". Of its ten entries only "writeMsg" works: it appends one line
//   <level> TAB <log name> TAB <message> LF
// to the log file, with backslash, tab, CR and LF in the three fields written as \\ \t \r \n so a line
// stays one line (UTF-8). The file is FRAMEPORT_VRALOG_FILE, else log/file of the suite configuration;
// without either nothing is written. Concurrent callers never interleave (one locked append per line).
#include <QString>

#include "../common/suite_line_file.h"

#define VRALOG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QString logFilePath() { return suite_modules::configuredFile("FRAMEPORT_VRALOG_FILE", QStringLiteral("log/file")); }

void appendEscaped(QByteArray* line, const wchar_t* text) {
  const QByteArray utf8 = text ? QString::fromWCharArray(text).toUtf8() : QByteArray();
  for (char c : utf8) {
    switch (c) {
      case '\\': line->append("\\\\"); break;
      case '\t': line->append("\\t"); break;
      case '\r': line->append("\\r"); break;
      case '\n': line->append("\\n"); break;
      default: line->append(c);
    }
  }
}

}  // namespace

VRALOG_EXPORT int writeMsg(const wchar_t* level, const wchar_t* logName, const wchar_t* message) {
  QByteArray line;
  appendEscaped(&line, level);
  line.append('\t');
  appendEscaped(&line, logName);
  line.append('\t');
  appendEscaped(&line, message);
  line.append('\n');
  return suite_modules::appendLine(logFilePath(), line) ? 1 : 0;
}

// The other entries exist for callers that resolve them; they keep no state and do nothing.
VRALOG_EXPORT void explicitDefineLogName(const wchar_t*) {}
VRALOG_EXPORT void explicitDefineLogMode(int) {}
VRALOG_EXPORT void explicitDefineLogLevel(int) {}
VRALOG_EXPORT void explicitDefineProductNameForLogPath(const wchar_t*) {}
VRALOG_EXPORT const wchar_t* getVraLogSavePath() { return L""; }
VRALOG_EXPORT void onAboutToQuit() {}
VRALOG_EXPORT bool canWrite(const wchar_t*) { return !logFilePath().isEmpty(); }
VRALOG_EXPORT void writeMsgFmt(const wchar_t*, const wchar_t*, const char*, ...) {}
VRALOG_EXPORT void writeMsgFmtW(const wchar_t*, const wchar_t*, const wchar_t*, ...) {}
