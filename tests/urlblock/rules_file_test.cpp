// The signed rules file, its verification walk, the signing tool and the host-rule index.

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "urlblock/block_host_rules.h"
#include "urlblock/host_rule_index.h"
#include "urlblock_test_support.h"

using namespace urlblock_test;

namespace {

bool linearMatch(const HostRuleList& rules, const QString& host, int* level);

const QByteArray kRules =
    "[level0]\n"
    "  Trusted.Example.COM  =1\n"
    ".corp.example=1\n"
    "[level1]\n"
    ".example.com=1\n"
    "partner.example=1\n"
    "[webextesion]\n"
    "Shapes.Example.org=1\n";

class RulesFileTest : public ::testing::Test {
 protected:
  QString path() const { return dir_.filePath(QStringLiteral("xblockhost.ini")); }
  BlockHostRules load(const QByteArray& bytes) {
    EXPECT_TRUE(writeFile(path(), bytes));
    return loadBlockHostRulesFrom(path());
  }
  bool verifies(const QByteArray& bytes) {
    qsizetype length = 0;
    return verifyIniBytes(path(), bytes, &length);
  }

  void SetUp() override { ASSERT_TRUE(suite_.isValid()) << suite_.errorString().toStdString(); }

  fpsuite::SuiteInstall suite_{suiteOptions()};
  QTemporaryDir dir_;
};

TEST_F(RulesFileTest, SignedFileGivesTrimmedLowerCasePatternsInGroupOrder) {
  const BlockHostRules rules = load(signRules(kRules));
  // Within a group the rules keep the file's order (all of a group have its level, so no match depends
  // on it); level0 precedes level1.
  const HostRuleList expected = {
      {"trusted.example.com", 0}, {".corp.example", 0}, {".example.com", 1}, {"partner.example", 1}};
  EXPECT_EQ(rules.hostRules, expected);
  EXPECT_EQ(rules.webExtensionHosts, QStringList{QStringLiteral("Shapes.Example.org")});
  EXPECT_TRUE(verifyIniFile(path()));
}

// The sample rules the build signs for the sample host.
TEST_F(RulesFileTest, TheBuiltSampleRulesVerify) {
  const BlockHostRules rules = loadBlockHostRulesFrom(QStringLiteral(FRAMEPORT_BINARY_DIR "/fixtures/urlblock/xblockhost.ini"));
  EXPECT_TRUE(rules.hostRules.contains(qMakePair(QStringLiteral("trusted.example"), 0)));
  EXPECT_TRUE(rules.hostRules.contains(qMakePair(QStringLiteral("partner.example"), 1)));
}

TEST_F(RulesFileTest, TheLibraryTrustsTheConfiguredKey) {
  const QByteArray keyText = runTool({QStringLiteral("key-text"), fixture(QStringLiteral("xblockhost_dev_public.pem"))});
  EXPECT_EQ(rulesPublicKeyText(), keyText.trimmed());
}

// Every accepted shape of a signature line, and lines that must not be taken for one.
TEST_F(RulesFileTest, SignatureLineShapes) {
  const QByteArray signedFile = signRules(kRules);
  const int cut = signedFile.lastIndexOf(';');
  const QByteArray body = signedFile.left(cut + 1), signature = signedFile.mid(cut + 1).trimmed();
  ASSERT_EQ(signature.size(), 512);

  struct Case {
    const char* name;
    QByteArray bytes;
    bool verifies;
  } cases[] = {
      {"as signed", signedFile, true},
      {"no final newline", body + signature, true},
      {"blanks after the semicolon and CR at the end", body + "  \t" + signature + " \r\n", true},
      {"trailing empty lines", body + signature + "\n\n\r\n", true},
      {"a 511-character comment after the signature", body + signature + "\n;" + QByteArray(511, 'a') + "\n", true},
      {"a rule appended after the signature", body + signature + "\n[level0]\nevil.example=1\n", true},
      {"a changed signature", body + QByteArray(signature).replace(0, 1, signature[0] == 'a' ? "b" : "a"), false},
      {"a 512-character comment after the signature", body + signature + "\n;" + QByteArray(512, 'a') + "\n", false},
      // Later lines that hold the signature line's text without being a signature line themselves.
      {"the signature text again with one more character", body + signature + "\n;" + signature + "0\n", true},
      {"the signature line's text inside a later line", body + signature + "\nnote=;" + signature + "\n", true},
      {"the signature text repeated on one line", body + signature + "\n;" + signature + signature + "\n", true},
      {"signature of 513 characters", body + signature + "0", false},
      {"signature line moved up", QByteArray(";") + signature + "\n" + body.left(body.size() - 1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verifies(c.bytes), c.verifies) << c.name;
  }
  const BlockHostRules appended = load(body + signature + "\n[level0]\nevil.example=1\n");
  for (const auto& rule : appended.hostRules) EXPECT_NE(rule.first, QStringLiteral("evil.example"));
  EXPECT_EQ(appended.hostRules.size(), 4);
}

TEST_F(RulesFileTest, EveryByteBeforeTheSignatureIsCovered) {
  const QByteArray signedFile = signRules(kRules);
  const int signatureLine = signedFile.lastIndexOf('\n', signedFile.size() - 2) + 1;
  ASSERT_EQ(signedFile[signatureLine], ';');
  for (int i = 0; i <= signatureLine; ++i) {
    QByteArray tampered = signedFile;
    tampered[i] = static_cast<char>(tampered[i] ^ 0x01);
    EXPECT_FALSE(verifies(tampered)) << "byte " << i;
  }
}

TEST_F(RulesFileTest, MissingShortOrUnsignedFilesGiveNoRules) {
  EXPECT_TRUE(loadBlockHostRulesFrom(dir_.filePath(QStringLiteral("missing.ini"))).hostRules.isEmpty());
  EXPECT_TRUE(load(kRules).hostRules.isEmpty());  // shorter than a signature
  EXPECT_TRUE(suite_.logLines().empty());

  const QByteArray unsigned512 = kRules + ";" + QByteArray(600, 'x') + "\n";
  EXPECT_TRUE(load(unsigned512).hostRules.isEmpty());
  const auto lines = suite_.logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, QStringLiteral("Info"));
  EXPECT_EQ(lines[0].message, QStringLiteral("[`anonymous-namespace'::verifyIniFile]failed to verify ini file: ") +
                                  path() + QStringLiteral(", no valid signature found"));

  // A signature the key rejects: no rules and no further line.
  QByteArray wrong = signRules(kRules);
  wrong[wrong.size() - 2] = wrong[wrong.size() - 2] == '0' ? '1' : '0';
  EXPECT_TRUE(load(wrong).hostRules.isEmpty());
  EXPECT_EQ(suite_.logLines().size(), 1u);
}

// A file above the size limit is refused, with a line, as it is opened: read no further than the limit,
// also from a pipe that gives more.
TEST_F(RulesFileTest, AFileAboveTheSizeLimitIsRefusedWithALine) {
  const QByteArray signedFile = signRules(kRules);
  const qsizetype size = signedFile.size();
  ASSERT_TRUE(writeFile(path(), signedFile));
  const QString refused = QStringLiteral("[`anonymous-namespace'::verifyIniFile]failed to verify ini file: %1, larger than %2 bytes");
  EXPECT_EQ(loadBlockHostRulesFrom(path(), size).hostRules.size(), 4);
  EXPECT_TRUE(suite_.logLines().empty());
  EXPECT_TRUE(loadBlockHostRulesFrom(path(), size - 1).hostRules.isEmpty());
  ASSERT_EQ(suite_.logLines().size(), 1u);
  EXPECT_EQ(suite_.logLines()[0].message, refused.arg(path()).arg(size - 1));

  // A pipe has no size to refuse it by: it is read up to the limit.
  const QString pipe = dir_.filePath(QStringLiteral("pipe.ini"));
  ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  const QByteArray endless(4 << 20, 'x');
  // The reader stops early: the writer's next write fails (SIGPIPE ignored meanwhile) and it goes.
  const auto savedPipeAction = std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    const int fd = ::open(pipe.toLocal8Bit().constData(), O_WRONLY);
    if (fd < 0) return;
    for (qsizetype done = 0; done < endless.size();) {
      const ssize_t n = ::write(fd, endless.constData() + done, static_cast<size_t>(endless.size() - done));
      if (n <= 0) break;
      done += n;
    }
    ::close(fd);
  });
  EXPECT_TRUE(loadBlockHostRulesFrom(pipe, 1 << 20).hostRules.isEmpty());
  writer.join();
  std::signal(SIGPIPE, savedPipeAction);
  ASSERT_EQ(suite_.logLines().size(), 2u);
  EXPECT_EQ(suite_.logLines()[1].message, refused.arg(pipe).arg(1 << 20));
  EXPECT_EQ(kRulesFileMaxBytes, qsizetype(64) << 20);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The address space the process has mapped, from the kernel's status of it.
qint64 mappedBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').value(0).toLongLong() << 10;
  }
  return -1;
}

// Loads path allowed only room more address space than the process has, and exits 0 when the load gave
// the rules it expects (none when expectRules is false); asking for more room kills it.
[[noreturn]] void loadWithLittleRoom(const QString& path, bool expectRules, qint64 room) {
  const rlim_t most = static_cast<rlim_t>(mappedBytes() + room);
  const rlimit limit{most, most};
  setrlimit(RLIMIT_AS, &limit);
  const BlockHostRules rules = loadBlockHostRulesFrom(path);
  _exit(rules.hostRules.isEmpty() != expectRules ? 0 : 1);
}

// A file of 16 million lines under a forged signature: nothing is parsed and no room is made for it
// before the signature is checked; a verified file of as many lines gets room by its rules.
TEST_F(RulesFileTest, ManyLinesMakeNoRoomBeforeOrAfterVerification) {
  // Reading the file takes its size once; room by its lines (8 bytes a line would be 128 MB) would not fit.
  constexpr qint64 kRoom = 96 << 20;
  ASSERT_GT(mappedBytes(), 0);
  const QByteArray lines(16 << 20, '\n');
  ASSERT_TRUE(writeFile(path(), lines + ";" + QByteArray(512, 'a') + "\n"));
  EXPECT_EXIT(loadWithLittleRoom(path(), false, kRoom), ::testing::ExitedWithCode(0), "") << "forged";
  ASSERT_TRUE(writeFile(path(), signRules(lines + "[level0]\nkept.example=1\n")));
  EXPECT_EXIT(loadWithLittleRoom(path(), true, kRoom), ::testing::ExitedWithCode(0), "") << "verified";
}
#endif

TEST_F(RulesFileTest, OddKeysAreReadAsTheIniReaderGivesThem) {
  const BlockHostRules rules = load(signRules(
      "[level0]\n"
      "=novalue\n"
      "   =blank\n"
      "a%20b.example=1\n"
      "sub/child.example=1\n"
      "UPPER.EXAMPLE\n"
      "; comment.example=1\n"
      "[Level1]\n"
      "caps-group.example=1\n"));
  QStringList patterns;
  for (const auto& rule : rules.hostRules) patterns << rule.first;
  EXPECT_FALSE(patterns.contains(QString()));
  EXPECT_FALSE(patterns.contains(QStringLiteral("comment.example")));
  EXPECT_FALSE(patterns.contains(QStringLiteral("caps-group.example")));  // group names are exact
  EXPECT_TRUE(patterns.contains(QStringLiteral("a b.example")));
}

// The rules come from the bytes that verified: a file that gives other bytes when it is read a second
// time (here a pipe) cannot smuggle rules in.
TEST_F(RulesFileTest, AFileSwappedAfterVerificationCannotAddRules) {
  const QByteArray genuine = signRules(kRules);
  const QByteArray smuggled = QByteArray("[level0]\n.evil.example=1\n") + genuine;
  const QByteArray fifo = path().toLocal8Bit();
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  std::atomic<bool> loaderDone{false};
  std::thread writer([&] {
    auto write = [](int fd, const QByteArray& content) {
      for (qsizetype done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.constData() + done, static_cast<size_t>(content.size() - done));
        if (n <= 0) break;
        done += n;
      }
      ::close(fd);
    };
    const int first = ::open(fifo.constData(), O_WRONLY);  // waits for the loader
    if (first < 0) return;
    write(first, genuine);
    // A writer can open a pipe without blocking only while it has a reader: wait until the loader has
    // closed the pipe, then serve the other content to whoever opens it again, until the loader is done.
    for (;;) {
      const int probe = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
      if (probe < 0 && errno == ENXIO) break;
      if (probe >= 0) ::close(probe);
      std::this_thread::yield();
    }
    while (!loaderDone) {
      const int second = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
      if (second >= 0) {
        ::fcntl(second, F_SETFL, 0);
        write(second, smuggled);
        return;
      }
      std::this_thread::yield();
    }
  });
  const BlockHostRules rules = loadBlockHostRulesFrom(path());
  loaderDone = true;
  writer.join();
  ASSERT_EQ(rules.hostRules.size(), 4);
  for (const auto& rule : rules.hostRules) EXPECT_NE(rule.first, QStringLiteral(".evil.example"));
}

TEST_F(RulesFileTest, SigningAgainReplacesTheSignatureLine) {
  const QByteArray once = signRules(kRules);
  const QByteArray twice = signRules(once + "");
  EXPECT_EQ(once, twice);
  EXPECT_TRUE(verifies(signRules(once.left(once.lastIndexOf(';')) + "[level1]\nmore.example=1\n")));
}

// The settings library's INI reader, which the in-memory reader must agree with: it reads a file, so the
// text goes to a temporary copy first.
BlockHostRules readWithSettings(const QByteArray& iniText) {
  BlockHostRules rules;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("rules.ini"));
  if (!writeFile(path, iniText)) {
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return rules;
  }
  QSettings ini(path, QSettings::IniFormat);
  for (int level : {0, 1}) {
    ini.beginGroup(level == 0 ? QStringLiteral("level0") : QStringLiteral("level1"));
    for (const QString& key : ini.allKeys()) {
      const QString pattern = key.toLower().trimmed();
      if (!pattern.isEmpty()) rules.hostRules.append(qMakePair(pattern, level));
    }
    ini.endGroup();
  }
  ini.beginGroup(QStringLiteral("webextesion"));
  rules.webExtensionHosts = ini.allKeys();
  ini.endGroup();
  return rules;
}

std::string printable(const QByteArray& text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '\\') {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      out += escaped;
    }
  }
  return out;
}

// The distinct rules of a list, by level and pattern: what the settings library's listing (sorted within
// a group, each key once) and the file-order reading share.
std::vector<std::pair<int, QString>> distinctRules(const HostRuleList& rules) {
  std::vector<std::pair<int, QString>> out;
  for (const auto& rule : rules) out.emplace_back(rule.second, rule.first);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Texts that need more than "key=value" lines, each with the rules the INI reader gives for it (in the
// file's order within each level; the settings library sorts them).
TEST(RulesIniReaderTest, EscapesQuotesAndCommentsAsTheIniReaderReadsThem) {
  struct Case {
    const char* name;
    QByteArray text;
    HostRuleList rules;
    QStringList hosts;
  } cases[] = {
      {"percent escapes, one form per key", "[level0]\n%41.example=1\nb%2Ec=1\n%U00C9t.example=1\n%zz=1\n%4=1\n",
       {{"a.example", 0}, {"b.c", 0}, {QStringLiteral("\u00e9t.example"), 0}, {"%zz", 0}, {"%4", 0}},
       {}},
      {"a backslash reads as a slash and takes the next byte along",
       "[level0]\na\\=b=1\nline\\\ncontinued=1\n", {{"a/=b", 0}, {"line/\ncontinued", 0}}, {}},
      {"a quote runs over line ends up to the next quote",
       "[level0]\nq\"uoted=1\nhidden=2\nend\"=1\nafter=1\n", {{"q\"uoted=1\nhidden=2\nend\"", 0}, {"after", 0}}, {}},
      {"a semicolon inside a line ends it", "[level0]\ncut;gone=1\nkept=1;comment=1\n", {{"kept", 0}}, {}},
      {"a hash is an ordinary byte", "[level0]\n#not-a-comment=1\n", {{"#not-a-comment", 0}}, {}},
      {"non-ASCII bytes are Latin-1 characters", "[level0]\n\xC3\x89.example=1\n[webextesion]\n\xC3\xA9=1\n",
       {{QString::fromLatin1("\xE3\x89.example"), 0}}, {QString::fromLatin1("\xC3\xA9")}},
      {"group names are decoded and trimmed, and end at the first bracket",
       "[level%30]\na=1\n[ level1 ]x\nb=1\n[webextesion\nc=1\n", {{"a", 0}, {"b", 1}}, {"c"}},
      {"groups that only look like ours", "[LEVEL0]\na=1\n[level0/sub]\nb=1\n[\"level1\"]\nc=1\nlevel0/root=1\n", {}, {}},
      {"a repeated group adds to the first", "[level1]\nz=1\n[level0]\ny=1\n[level1]\nx=1\n[level0]\nw=1\n",
       {{"y", 0}, {"w", 0}, {"z", 1}, {"x", 1}}, {}},
      {"a key written twice", "[level0]\nb=1\na=1\nb=2\n[webextesion]\nh=1\nh=2\n", {{"b", 0}, {"a", 0}, {"b", 0}},
       {"h"}},
      {"a byte-order mark before the first group", "\xEF\xBB\xBF[level0]\nbom.example=1\n", {{"bom.example", 0}}, {}},
  };
  for (const Case& c : cases) {
    const BlockHostRules rules = parseBlockHostRules(c.text);
    EXPECT_EQ(rules.hostRules, c.rules) << c.name;
    EXPECT_EQ(rules.webExtensionHosts, c.hosts) << c.name;
    const BlockHostRules reference = readWithSettings(c.text);
    EXPECT_EQ(distinctRules(reference.hostRules), distinctRules(c.rules)) << c.name << " (settings library)";
    EXPECT_EQ(reference.webExtensionHosts, c.hosts) << c.name << " (settings library)";
  }
}

// Random texts built from every byte the INI reader treats specially: the in-memory reader and the settings
// library's reader give the same rules.
TEST(RulesIniReaderTest, RandomTextsReadAsTheSettingsLibraryReadsThem) {
  QRandomGenerator random(4242);
  const char* groups[] = {"[level0]", "[level1]", "[webextesion]", "[Level0]", "[other]", " [level1] ",
                          "[level0]x", "[general]", "[level%30]", "[level0", "[\"level1\"]", "[level0;x]",
                          "[level0/sub]", "[%general]", "[webext%65sion]", "[level1\\]", "[ level0 ] =1",
                          "[\\level0]", "[level0\xC3\xA9]", "[lev\"el0]\"", "[level%U0030]"};
  // The first twelve pieces keep a text plain; every other round uses only those.
  const QByteArray pieces[] = {"a", "B", ".", "-", "_", " ", "\t", "host", ".example", "x=y", "0", "=",
                          "%41", "/", "\\", "\"", "#", ";", "[", "]", "\xC3\xA9", "\r", "=1", "%",
                          "%U00C9", "%u00e9", "%4", "%+1", "%zz", "%0x", "%2F", "%5C", "%3D", "\\\n",
                          "\\\r\n", "\xC0", "\x85", "\xA0", "\v", "\f", QByteArray(1, '\0'), "%20",
                          "\"a=b\"", "\"\n", "%U", "%U12", "%-1", "\xEF\xBB\xBF"};
  const int plainPieces = 12, allPieces = int(std::size(pieces));
  // A lone "\r" ends a comment line, and an empty key is listed.
  const QByteArray fixed = "[level0]\n; note\rhidden.example=1\n[webextesion]\n =1\n";
  const BlockHostRules fixedReference = readWithSettings(fixed);
  ASSERT_EQ(fixedReference.hostRules, HostRuleList({{"hidden.example", 0}}));
  ASSERT_EQ(fixedReference.webExtensionHosts, QStringList{QString()});
  EXPECT_EQ(parseBlockHostRules(fixed).hostRules, fixedReference.hostRules);
  EXPECT_EQ(parseBlockHostRules(fixed).webExtensionHosts, fixedReference.webExtensionHosts);
  for (int round = 0; round < 1500; ++round) {
    QByteArray text;
    if (round % 7 == 3) text += "\xEF\xBB\xBF";
    for (int line = 0; line < 12; ++line) {
      const int kind = random.bounded(8);
      if (kind < 2) {
        text += groups[random.bounded(round % 2 ? 8 : int(std::size(groups)))];
      } else if (kind == 2) {
        // A comment, which a lone "\r" ends early for the settings library.
        text += random.bounded(2) ? "; note" : "  ;";
        if (random.bounded(2)) text += QByteArray("\r") + pieces[random.bounded(plainPieces)] + "=1";
      } else {
        const int n = random.bounded(1, 6);
        const int choices = round % 2 ? plainPieces : allPieces;
        for (int i = 0; i < n; ++i) text += pieces[random.bounded(choices)];
        if (random.bounded(3)) text += "=1";
      }
      text += random.bounded(8) ? "\n" : "\r\n";
    }
    const BlockHostRules direct = parseBlockHostRules(text), reference = readWithSettings(text);
    ASSERT_EQ(distinctRules(direct.hostRules), distinctRules(reference.hostRules)) << printable(text);
    ASSERT_EQ(direct.webExtensionHosts, reference.webExtensionHosts) << printable(text);
    // The file's order within a level decides no match: the index of the rules read answers every host
    // near a pattern as the walk of the settings library's (sorted) listing does.
    HostRuleIndex index;
    index.build(direct.hostRules);
    QStringList hosts = {QString(), QStringLiteral("example"), QStringLiteral("a.example")};
    for (const auto& rule : reference.hostRules) {
      hosts << rule.first << rule.first.mid(1) << QStringLiteral("a") + rule.first << QStringLiteral("a.") + rule.first
            << rule.first + QStringLiteral("x");
    }
    for (const QString& host : hosts) {
      int expected = -7, got = -7;
      ASSERT_EQ(index.match(host, &got), linearMatch(reference.hostRules, host, &expected))
          << printable(text) << " host " << host.toStdString();
      ASSERT_EQ(got, expected) << printable(text) << " host " << host.toStdString();
    }
  }
}

// A text that needs the full reader is parsed in memory as well: nothing is written to the temporary
// folder, where another process of the user could change it before it is read back.
TEST_F(RulesFileTest, TextsWithEscapesAreReadWithoutATemporaryCopy) {
  const QByteArray text = "[level0]\n\"quoted\".example=1\nper%41cent.example=1\n[webextesion]\n\xC3\xA9.example=1\n";
  const QByteArray signedFile = signRules(text);
  ASSERT_TRUE(writeFile(path(), signedFile));
  // A temporary folder that is a plain file: nothing can be created in it.
  const QString blocked = dir_.filePath(QStringLiteral("not-a-folder"));
  ASSERT_TRUE(writeFile(blocked, "x"));
  const QByteArray savedTemp = qgetenv("TMPDIR");
  qputenv("TMPDIR", blocked.toLocal8Bit());
  const BlockHostRules rules = loadBlockHostRulesFrom(path());
  if (savedTemp.isNull()) {
    qunsetenv("TMPDIR");
  } else {
    qputenv("TMPDIR", savedTemp);
  }
  EXPECT_EQ(rules.hostRules, HostRuleList({{"\"quoted\".example", 0}, {"peracent.example", 0}}));
  EXPECT_EQ(rules.webExtensionHosts, QStringList{QString::fromLatin1("\xC3\xA9.example")});
}

// A large file (of levels in both orders and keys written again) gives the rules of the plain reading, its
// index answers as the walk of those rules, and a changed byte still drops everything.
TEST_F(RulesFileTest, LargeFilesLoadAsSmallOnesDo) {
  QByteArray text = "[webextesion]\nShapes.Example.org=1\n[level1]\n";
  for (int i = 0; i < 12000; ++i) text += ".site" + QByteArray::number(i) + ".Example=1\nboth" + QByteArray::number(i % 50) + ".example=1\n";
  text += "[level0]\n";
  for (int i = 0; i < 12000; ++i) text += "host" + QByteArray::number(i) + ".example=1\n.both" + QByteArray::number(i % 70) + ".example=1\n";
  const QByteArray signedFile = signRules(text);
  ASSERT_GT(signedFile.size(), 512 << 10);
  const BlockHostRules rules = load(signedFile);
  const BlockHostRules plain = parseBlockHostRules(text);
  // Keys written again stay (the index keeps their first place).
  ASSERT_EQ(rules.hostRules.size(), 4 * 12000);
  EXPECT_EQ(rules.hostRules, plain.hostRules);
  EXPECT_EQ(rules.webExtensionHosts, QStringList{QStringLiteral("Shapes.Example.org")});

  HostRuleIndex loaded;
  loaded.build(rules.hostRules);
  const char* hosts[] = {"host11999.example", "x.site7.example", "site7.example", "both3.example", "a.both3.example",
                         "both60.example", "both69.example", "x.both69.example", "nowhere.example", "example"};
  for (const char* host : hosts) {
    int expected = -7, got = -7;
    EXPECT_EQ(loaded.match(QString::fromLatin1(host), &got), linearMatch(plain.hostRules, QString::fromLatin1(host), &expected))
        << host;
    EXPECT_EQ(got, expected) << host;
  }
  QByteArray tampered = signedFile;
  tampered[signedFile.size() / 2] = tampered[signedFile.size() / 2] == 'x' ? 'y' : 'x';
  EXPECT_TRUE(load(tampered).hostRules.isEmpty());
}

// Keys of "webextesion" that name no host are not web-extension hosts; the others stay as written.
TEST_F(RulesFileTest, EmptyWebExtensionKeysAreNoHosts) {
  const BlockHostRules rules =
      load(signRules("[webextesion]\n=1\n  =blank\n%20=space\nShapes.Example.org=1\n[level0]\n=1\nx.example=1\n"));
  EXPECT_EQ(rules.webExtensionHosts, QStringList{QStringLiteral("Shapes.Example.org")});
  EXPECT_EQ(rules.hostRules, HostRuleList({{"x.example", 0}}));
}

// The walk of the rules in order, as the index must answer it.
bool linearMatch(const HostRuleList& rules, const QString& host, int* level) {
  for (const auto& rule : rules) {
    const QString& p = rule.first;
    const bool matches = p.startsWith(QLatin1Char('.')) ? (host.endsWith(p) || host == p.mid(1)) : p == host;
    if (matches) {
      *level = rule.second;
      return true;
    }
  }
  return false;
}

TEST(HostRuleIndexTest, MatchesLikeTheOrderedWalk) {
  const HostRuleList rules = {
      {"a.example", 1}, {".example", 0}, {".b.example", 1}, {"c.example", 0}, {".", 1}, {"..x", 0},
      {".d.example", 0}, {".d.example", 1}, {"", 1}, {"xn--bcher-kva.example", 0}};
  HostRuleIndex index;
  index.build(rules);
  const char* hosts[] = {"a.example", "example", "x.example", "b.example", "q.b.example", "notexample",
                         "example.", "a..x", "..x", "x", "", ".", "d.example", "e.d.example",
                         "xn--bcher-kva.example", "ample", "xample", "a.example.evil"};
  for (const char* host : hosts) {
    int expected = -7, got = -7;
    EXPECT_EQ(index.match(QString::fromUtf8(host), &got), linearMatch(rules, QString::fromUtf8(host), &expected))
        << host;
    EXPECT_EQ(got, expected) << host;
  }
}

// A page can navigate to a host of a million labels (the browser takes URLs of 2 MB): it is matched as
// the ordered walk matches it, and no faster-growing work than reading it once is spent on it.
TEST(HostRuleIndexTest, HostileHostsOfManyLabels) {
  QString labels;
  for (int i = 0; i < 1000000; ++i) labels += QStringLiteral("a.");
  const QString longPattern = QStringLiteral("x.") + labels.left(200) + QStringLiteral("example");
  const HostRuleList rules = {{".corp.example", 1}, {"a.a.example", 0}, {longPattern, 0}, {".", 1}};
  HostRuleIndex index;
  index.build(rules);
  struct Case {
    QString host;
    bool matches;
    int level;
  } cases[] = {
      {labels + QStringLiteral("corp.example"), true, 1},
      {labels + QStringLiteral("example"), false, -7},
      {labels + QStringLiteral("example."), true, 1},
      {QStringLiteral("x.") + labels.left(200) + QStringLiteral("example"), true, 0},
      {QStringLiteral("a.x.") + labels.left(200) + QStringLiteral("example"), false, -7},
  };
  for (const Case& c : cases) {
    int level = -7, expected = -7;
    ASSERT_EQ(linearMatch(rules, c.host, &expected), c.matches);
    EXPECT_EQ(index.match(c.host, &level), c.matches) << c.host.size();
    EXPECT_EQ(level, c.level) << c.host.size();
  }
}

// The list keeps any pattern and level as given: wide patterns after narrow ones of odd length, levels
// beyond the small ones the file gives, a long pattern; it reads back, joins and matches as given.
TEST(HostRuleIndexTest, AnyPatternAndLevelReadBackAndMatch) {
  const QString longPattern = QStringLiteral(".") + QString(70000, QLatin1Char('l')) + QStringLiteral(".example");
  const std::vector<std::pair<QString, int>> given = {
      {"a.b", 31},  {QStringLiteral(".\u4e2d\u6587.example"), -32}, {"odd", 32}, {QStringLiteral("\u00e9t\u00e9.example"), -33},
      {QStringLiteral("x.\u4e2d"), 1000000}, {longPattern, 0}, {"", -1}, {QStringLiteral(".\u4e2d"), 7}};
  HostRuleList rules;
  for (const auto& rule : given) rules.append(qMakePair(rule.first, rule.second));
  ASSERT_EQ(rules.size(), int(given.size()));
  size_t i = 0;
  for (const auto& rule : rules) {
    EXPECT_EQ(rule.first, given[i].first) << i;
    EXPECT_EQ(rule.second, given[i].second) << i;
    ++i;
  }
  HostRuleList joined = {{"first", 0}};
  joined.append(rules);
  ASSERT_EQ(joined.size(), rules.size() + 1);
  EXPECT_TRUE(joined.contains(qMakePair(QStringLiteral("x.\u4e2d"), 1000000)));
  EXPECT_FALSE(joined.contains(qMakePair(QStringLiteral("x.\u4e2d"), 1)));
  HostRuleIndex index;
  index.build(joined);
  const QString hosts[] = {QStringLiteral("a.b"), QStringLiteral("\u4e2d\u6587.example"), QStringLiteral("y.\u4e2d\u6587.example"),
                           QStringLiteral("x.\u4e2d"), QStringLiteral("z.x.\u4e2d"), QStringLiteral("\u00e9t\u00e9.example"),
                           QStringLiteral("q.") + longPattern.mid(1), QString(), QStringLiteral("first"), QStringLiteral("odd")};
  for (const QString& host : hosts) {
    int expected = -7, got = -7;
    EXPECT_EQ(index.match(host, &got), linearMatch(joined, host, &expected)) << host.size();
    EXPECT_EQ(got, expected) << host.size();
  }
}

TEST(HostRuleIndexTest, RandomRulesAgreeWithTheOrderedWalk) {
  QRandomGenerator random(20261227);
  const char* labels[] = {"a", "b", "c", "", "ab"};
  auto name = [&](int maxLabels) {
    QString out;
    const int n = random.bounded(1, maxLabels + 1);
    for (int i = 0; i < n; ++i) out += (i ? "." : "") + QString::fromUtf8(labels[random.bounded(5)]);
    return out;
  };
  for (int round = 0; round < 200; ++round) {
    HostRuleList rules;
    for (int i = 0; i < 12; ++i) rules.append({(random.bounded(2) ? "." : "") + name(3), random.bounded(2)});
    HostRuleIndex index;
    index.build(rules);
    for (int i = 0; i < 30; ++i) {
      const QString host = name(4);
      int expected = -7, got = -7;
      ASSERT_EQ(index.match(host, &got), linearMatch(rules, host, &expected)) << host.toStdString();
      ASSERT_EQ(got, expected) << host.toStdString();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
