// A look at JSON text from outside before Qt's reader gets it. Qt 5.15's reader keeps the last value of
// a key written twice in one object and never frees the one it replaced (an object or array), so a text
// of many repeated keys leaks at every reading; the scan refuses such a text, and one that is too long,
// in one pass and without building anything.
#pragma once

#include <QByteArray>

enum class JsonTextVerdict {
  kReadable,      // no reason to refuse (the reader may still find it malformed)
  kTooLong,       // more bytes than allowed
  kTooDeep,       // nested deeper than the reader takes (it would refuse the text too)
  kDuplicateKey,  // some object names one key twice (compared as the reader decodes keys)
};

// The reader's own nesting limit: a deeper text is never read, so refusing it changes nothing.
constexpr int kJsonReaderNestingLimit = 1024;

// Scans text (UTF-8, as handed to QJsonDocument::fromJson) for a reason to refuse it. Keys are compared
// as the reader decodes them: "a" and "\u0061" are one key, as are a character written raw and as
// escapes (a surrogate pair for one beyond the BMP).
JsonTextVerdict checkJsonText(const QByteArray& text, qsizetype maxBytes);

// What a log line says about a refusal.
const wchar_t* jsonTextVerdictText(JsonTextVerdict verdict);
