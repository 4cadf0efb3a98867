// The look at outside JSON text before Qt's reader gets it: repeated keys at any depth, compared as the
// reader decodes them, too long and too deep texts; checked against what the reader itself makes of
// the same texts.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <iterator>
#include <string>

#include "core/json_text_guard.h"

namespace {

constexpr qsizetype kMax = 64 << 10;

std::string printable(const QByteArray& text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      out += escaped;
    }
  }
  return out;
}

// The members of the top-level object as the reader keeps them; -1 when it does not read the text.
int readerMembers(const QByteArray& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  return error.error == QJsonParseError::NoError && document.isObject() ? document.object().size() : -1;
}

TEST(JsonTextGuardTest, KeysAreTheSameWhenTheReaderDecodesThemToTheSameText) {
  const struct Case {
    const char* name;
    QByteArray text;
    JsonTextVerdict verdict;
    int readerMembers;  // what the reader keeps of the two keys (1: it takes them for one)
  } cases[] = {
      {"plain repeat", R"({"a":1,"a":2})", JsonTextVerdict::kDuplicateKey, 1},
      {"blanks around the colon", "{\"a\" : 1 ,\n\"a\"\t:2}", JsonTextVerdict::kDuplicateKey, 1},
      {"a letter and its \\u escape", R"({"a":1,"\u0061":2})", JsonTextVerdict::kDuplicateKey, 1},
      {"upper- and lower-case hex digits", R"({"\u00E9":1,"\u00e9":2})", JsonTextVerdict::kDuplicateKey, 1},
      {"raw UTF-8 and its escape", "{\"\xC3\xA9\":1,\"\\u00e9\":2}", JsonTextVerdict::kDuplicateKey, 1},
      {"beyond the BMP raw and as a surrogate pair", "{\"\xF0\x9F\x98\x80\":1,\"\\ud83d\\ude00\":2}",
       JsonTextVerdict::kDuplicateKey, 1},
      {"an escaped slash", R"({"/":1,"\/":2})", JsonTextVerdict::kDuplicateKey, 1},
      {"an escape the grammar lacks stands for its letter", R"({"q":1,"\q":2})", JsonTextVerdict::kDuplicateKey, 1},
      {"\\n and the raw line feed", "{\"\\n\":1,\"\n\":2}", JsonTextVerdict::kDuplicateKey, 1},
      // The reader takes an escaped byte from 0x80 on as a negative char, stored as this pair.
      {"an escaped high byte", "{\"\\\xC3\":1,\"\\ud7bf\\udfc3\":2}", JsonTextVerdict::kDuplicateKey, 1},
      {"an empty key twice", R"({"":1,"":2})", JsonTextVerdict::kDuplicateKey, 1},
      {"keys with a NUL", QByteArray("{\"a\0\":1,\"a\\u0000\":2}", 20), JsonTextVerdict::kDuplicateKey, 1},
      {"letter case differs", R"({"a":1,"A":2})", JsonTextVerdict::kReadable, 2},
      {"a trailing blank differs", R"({"a":1,"a ":2})", JsonTextVerdict::kReadable, 2},
      {"an escaped backslash is no escape", R"({"\\u0061":1,"a":2})", JsonTextVerdict::kReadable, 2},
      {"an escaped high byte is not its Latin-1 letter", "{\"\\\xC3\":1,\"\xC3\x83\":2}", JsonTextVerdict::kReadable, 2},
      {"the same key in two objects", R"({"a":{"a":1},"b":{"a":2}})", JsonTextVerdict::kReadable, 2},
      {"key-like strings among values", R"({"a":"a","b":["a","a",{"c":"a"}]})", JsonTextVerdict::kReadable, 2},
      {"quotes and brackets inside strings", R"({"a":"}{\",\"a\":[","b\"{":1})", JsonTextVerdict::kReadable, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkJsonText(c.text, kMax), c.verdict) << c.name;
    EXPECT_EQ(readerMembers(c.text), c.readerMembers) << c.name << " (the reader)";
  }
}

TEST(JsonTextGuardTest, RepeatedKeysAreFoundAtAnyDepth) {
  const struct Case {
    const char* name;
    QByteArray text;
    JsonTextVerdict verdict;
  } cases[] = {
      {"in an object in an array in an object", R"({"x":[1,{"y":{"k":{},"k":[]}}]})", JsonTextVerdict::kDuplicateKey},
      {"repeated objects as the page's timing", R"({"timing":{"a":1},"timing":{"a":2}})", JsonTextVerdict::kDuplicateKey},
      {"the check reply's data twice", R"({"data":{"risk_level":1},"data":{"risk_level":4}})",
       JsonTextVerdict::kDuplicateKey},
      {"after a nested object closed", R"({"a":{"b":1,"c":2},"d":3,"a":4})", JsonTextVerdict::kDuplicateKey},
      {"in an array at the top", R"([{"a":1},{"b":1,"b":2}])", JsonTextVerdict::kDuplicateKey},
      {"in an object left open", R"({"a":{},"a":{})", JsonTextVerdict::kDuplicateKey},
      {"in a closed object of a text that does not end", R"({"x":{"a":[],"a":[]},"y":")", JsonTextVerdict::kDuplicateKey},
      {"the keys of nested objects are theirs alone", R"({"a":{"a":{"a":{}}},"b":[{"a":1},{"a":2}]})",
       JsonTextVerdict::kReadable},
  };
  for (const Case& c : cases) EXPECT_EQ(checkJsonText(c.text, kMax), c.verdict) << c.name;
}

TEST(JsonTextGuardTest, LengthAndDepthAreBounded) {
  const QByteArray small = R"({"a":1})";
  EXPECT_EQ(checkJsonText(small, small.size()), JsonTextVerdict::kReadable);
  EXPECT_EQ(checkJsonText(small, small.size() - 1), JsonTextVerdict::kTooLong);
  // A text too long is refused before it is looked at: this one repeats a key as well.
  EXPECT_EQ(checkJsonText(R"({"a":1,"a":2})", 8), JsonTextVerdict::kTooLong);

  // The reader's own limit: as deep as it reads is readable, one level more is refused.
  const QByteArray deepest = QByteArray(kJsonReaderNestingLimit, '[') + QByteArray(kJsonReaderNestingLimit, ']');
  const QByteArray deeper = "[" + deepest + "]";
  EXPECT_EQ(checkJsonText(deepest, kMax), JsonTextVerdict::kReadable);
  EXPECT_EQ(checkJsonText(deeper, kMax), JsonTextVerdict::kTooDeep);
  QJsonParseError error;
  QJsonDocument::fromJson(deepest, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError);
  QJsonDocument::fromJson(deeper, &error);
  EXPECT_EQ(error.error, QJsonParseError::DeepNesting);
  // A text of nothing but openings, as long as allowed, costs no more than its nesting limit.
  EXPECT_EQ(checkJsonText(QByteArray(kMax, '{'), kMax), JsonTextVerdict::kTooDeep);
}

// Random objects whose keys are spelled in several ways: the scan refuses exactly the texts in which the
// reader takes two keys for one (it keeps fewer members than the text names).
TEST(JsonTextGuardTest, RandomKeySpellingsAgreeWithTheReader) {
  const QByteArray spellings[] = {
      R"("a")", R"("\u0061")", R"("A")", R"("\u0041")", R"("ab")", R"("a\u0062")", R"("\q")", R"("q")",
      "\"\xC3\xA9\"", R"("\u00e9")", R"("\u00C9")", "\"\xC3\x89\"", "\"\xF0\x9F\x98\x80\"", R"("\ud83d\ude00")",
      R"("\ud83d")", R"("\/")", R"("/")", R"("\\")", "\"\\\xC3\"", R"("\ud7bf\udfc3")", R"("")", R"("\"")",
      R"("\t")", "\"\t\""};
  QRandomGenerator random(6151);
  for (int round = 0; round < 3000; ++round) {
    const int keys = random.bounded(1, 5);
    QByteArray object = "{";
    for (int k = 0; k < keys; ++k) {
      if (k) object += ",";
      object += spellings[random.bounded(int(std::size(spellings)))] + ":" +
                (random.bounded(2) ? QByteArray("{}") : QByteArray("[1]"));
    }
    object += "}";
    // The object somewhere inside others.
    const int depth = random.bounded(4);
    QByteArray text = object;
    for (int d = 0; d < depth; ++d) text = random.bounded(2) ? "[0," + text + "]" : R"({"w":)" + text + "}";
    // Unwrapped by the same steps that wrapped it.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << printable(text);
    QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    for (int d = 0; d < depth; ++d) {
      value = value.isArray() ? value.toArray().at(1) : value.toObject().value(QStringLiteral("w"));
    }
    ASSERT_TRUE(value.isObject()) << printable(text);
    const bool readerMerged = value.toObject().size() < keys;
    EXPECT_EQ(checkJsonText(text, kMax) == JsonTextVerdict::kDuplicateKey, readerMerged) << printable(text);
  }
}

}  // namespace
