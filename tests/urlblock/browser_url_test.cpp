// The URL reader: the browser's clean-up, hosts by the browser's rules, and its serialisation.

#include <QString>

#include <gtest/gtest.h>

#include "urlblock/browser_url.h"

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

struct Readable {
  QString input;
  const char* href;
  const char* host;
};

TEST(BrowserUrlTest, ReadsWhatTheBrowserLoads) {
  const Readable cases[] = {
      // Clean-up: outer blanks and C0 controls, tabs and line breaks anywhere.
      {u("  \t https://ex\nample.com/a\tb\r "), "https://example.com/ab", "example.com"},
      {QString(QChar(1)) + u("https://example.com/") + QChar(0) + QChar(0x1F), "https://example.com/", "example.com"},
      {u("HTTPS://EXAMPLE.COM/Path"), "https://example.com/Path", "example.com"},
      // Special schemes need no "//", take any number of slashes, and read "\" as "/".
      {u("http:example.com/"), "http://example.com/", "example.com"},
      {u("https:evil.example"), "https://evil.example/", "evil.example"},
      {u("https:///x"), "https://x/", "x"},
      {u("https:\\\\\\x\\y"), "https://x/y", "x"},
      {u("https://evil.example\\@trusted.example/"), "https://evil.example/@trusted.example/", "evil.example"},
      // User info ends at the last "@"; a ":" starts the password.
      {u("https://a@b@c.example/"), "https://a%40b@c.example/", "c.example"},
      {u("https://u:p:q@x.example/"), "https://u:p%3Aq@x.example/", "x.example"},
      {u("https://:@x.example/"), "https://x.example/", "x.example"},
      {u("https://trusted.example%2f@evil.example/"), "https://trusted.example%2f@evil.example/", "evil.example"},
      // IPv4 in its number forms.
      {u("http://0x.0x.0/"), "http://0.0.0.0/", "0.0.0.0"},
      {u("http://127.0.0.1./"), "http://127.0.0.1/", "127.0.0.1"},
      {u("http://192.168.257/"), "http://192.168.1.1/", "192.168.1.1"},
      {u("http://0300.0250.0.01/"), "http://192.168.0.1/", "192.168.0.1"},
      {u("http://0x7f.1/"), "http://127.0.0.1/", "127.0.0.1"},
      {u("http://4294967295/"), "http://255.255.255.255/", "255.255.255.255"},
      {u("http://0XFFFFFFFF/"), "http://255.255.255.255/", "255.255.255.255"},
      {u("http://1.2.3.09a/"), "http://1.2.3.09a/", "1.2.3.09a"},  // "09a" is no number: a domain
      // IPv6, compressed and in lower-case hexadecimal.
      {u("http://[0:0:0:0:0:0:0:1]/"), "http://[::1]/", "[::1]"},
      {u("http://[2001:DB8:0:0:1:0:0:1]/"), "http://[2001:db8::1:0:0:1]/", "[2001:db8::1:0:0:1]"},
      {u("http://[::ffff:192.168.0.1]/"), "http://[::ffff:c0a8:1]/", "[::ffff:c0a8:1]"},
      {u("http://[1:0::]/"), "http://[1::]/", "[1::]"},
      {u("http://[0:1:0:1:0:1:0:1]/"), "http://[0:1:0:1:0:1:0:1]/", "[0:1:0:1:0:1:0:1]"},
      // Ports: the default one goes, leading zeros too.
      {u("https://example.com:443/"), "https://example.com/", "example.com"},
      {u("http://example.com:0080/"), "http://example.com/", "example.com"},
      {u("http://example.com:65535/"), "http://example.com:65535/", "example.com"},
      {u("https://example.com:/"), "https://example.com/", "example.com"},
      {u("wss://example.com:443/"), "wss://example.com/", "example.com"},
      // International names: UTS #46 non-transitional, so "ß" stays itself.
      {u("https://fa\xC3\x9F.example/"), "https://xn--fa-hia.example/", "xn--fa-hia.example"},
      {u("https://B\xC3\xBC" "cher.example/"), "https://xn--bcher-kva.example/", "xn--bcher-kva.example"},
      {u("https://\xEF\xBD\x85\xEF\xBD\x98.example\xE3\x80\x82" "com/"), "https://ex.example.com/", "ex.example.com"},
      {u("https://XN--BCHER-KVA.example/"), "https://xn--bcher-kva.example/", "xn--bcher-kva.example"},
      {u("https://B%C3%BCcher.example/"), "https://xn--bcher-kva.example/", "xn--bcher-kva.example"},
      // Hosts that DNS rules would refuse but the browser loads.
      {u("https://-a.example/"), "https://-a.example/", "-a.example"},
      {u("https://a-.example/"), "https://a-.example/", "a-.example"},
      {u("https://a..example/"), "https://a..example/", "a..example"},
      {u("https://a%21b.example/"), "https://a!b.example/", "a!b.example"},
      {u("https://a%24b.example/"), "https://a$b.example/", "a$b.example"},
      {u("https://%74rusted.example/"), "https://trusted.example/", "trusted.example"},
      {u("https://trusted.example./"), "https://trusted.example./", "trusted.example."},
      // The same rules hold in international names.
      {u("https://-b\xC3\xBC-.example/"), "https://xn---b--ioa.example/", "xn---b--ioa.example"},
      {u("https://ab--b\xC3\xBC.example/"), "https://xn--ab--b-ova.example/", "xn--ab--b-ova.example"},
      {u("https://b\xC3\xBC..example/"), "https://xn--b-eha..example/", "xn--b-eha..example"},
      {u("https://b\xC3\xBC.") + QString(70, QLatin1Char('a')) + u(".example/"),
       "https://xn--b-eha.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example/",
       "xn--b-eha.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example"},
      // Paths, queries and fragments in the browser's escaping.
      {u("https://x/a/../b/./c/%2e%2E/d"), "https://x/b/d", "x"},
      {u("https://x/a/.."), "https://x/", "x"},
      {u("https://x"), "https://x/", "x"},
      {u("https://x?q"), "https://x/?q", "x"},
      {u("https://x/a b?c d#e f"), "https://x/a%20b?c%20d#e%20f", "x"},
      {u("https://x/?'#'"), "https://x/?%27#'", "x"},
      {u("https://unruled.example/p?q=\"1\"&r=\xC3\xA9"), "https://unruled.example/p?q=%221%22&r=%C3%A9",
       "unruled.example"},
      {u("https://x/\xC3\xA9{}"), "https://x/%C3%A9%7B%7D", "x"},
      {u("https://x/") + QChar(0xD800) + u("a"), "https://x/%EF%BF%BDa", "x"},  // a lone surrogate
      // File URLs.
      {u("file:///C|/x"), "file:///C:/x", ""},
      {u("file://C:/x"), "file:///C:/x", ""},
      {u("file://localhost/etc/passwd"), "file:///etc/passwd", ""},
      {u("file:"), "file:///", ""},
      {u("file:/x/../../y"), "file:///y", ""},
      {u("file://Server/share/x"), "file://server/share/x", "server"},
      {u("file:\\\\server\\share"), "file://server/share", "server"},
      // Other schemes keep their opaque form.
      {u("VRAPDF:open?x=1"), "vrapdf:open?x=1", ""},
      {u("devtools://devtools/inspector.html"), "devtools://devtools/inspector.html", "devtools"},
      {u("javascript:alert(1)"), "javascript:alert(1)", ""},
      {u("foo://Host/x\\y"), "foo://Host/x\\y", "Host"},
      {u("foo:/x"), "foo:/x", ""},
  };
  for (const Readable& c : cases) {
    const BrowserUrl url = readBrowserUrl(c.input);
    if (!c.href) {
      EXPECT_FALSE(url.valid) << c.input.toStdString() << " read as " << url.href.toStdString();
      continue;
    }
    ASSERT_TRUE(url.valid) << c.input.toStdString();
    EXPECT_EQ(url.href.toStdString(), c.href) << c.input.toStdString();
    EXPECT_EQ(url.host.toStdString(), c.host) << c.input.toStdString();
    // The browser's form reads back as itself.
    EXPECT_EQ(readBrowserUrl(url.href).href, url.href) << c.input.toStdString();
  }
}

TEST(BrowserUrlTest, RefusesWhatTheBrowserRefusesAndKeepsTheScheme) {
  const struct {
    QString input;
    const char* scheme;
  } cases[] = {
      {QString(), ""},
      {u(":"), ""},
      {u("aaaa"), ""},
      {u("1http://x/"), ""},
      {u("https://"), "https"},
      {u("https://user@/"), "https"},
      {u("https://user@:80/"), "https"},
      {u("http://[::1"), "http"},
      {u("http://[::1]x/"), "http"},
      {u("https://exa mple.com/"), "https"},
      {u("http://a:65536/"), "http"},
      {u("http://a:99999999999999999999/"), "http"},
      {u("http://a:8o/"), "http"},
      {u("http://a:-1/"), "http"},
      {u("http://%00/"), "http"},
      {u("https://trusted.example%00.evil.example/"), "https"},
      {u("http://a%zz/"), "http"},
      {u("https://a<b/"), "https"},
      {u("https://a^b/"), "https"},
      {u("https://a|b/"), "https"},
      {QStringLiteral("https://a") + QChar(0) + QStringLiteral("b/"), "https"},
      {u("https://ex%C3%28ample/"), "https"},  // not UTF-8
      {u("http://1.2.3.4.5/"), "http"},
      {u("http://256.0.0.1/"), "http"},
      {u("http://1.2.3.256./"), "http"},
      {u("http://0x100000000/"), "http"},
      {u("http://999999999999999999999/"), "http"},
      {u("http://1..2/"), "http"},
      {u("http://example.0x/"), "http"},  // ends in a number, so it must be an address
      {u("http://[1::2::3]/"), "http"},
      {u("http://[1:2:3:4:5:6:7:8:9]/"), "http"},
      {u("http://[1:2:3:4:5:6:7]/"), "http"},
      {u("http://[::1.2.3.256]/"), "http"},
      {u("http://[::1.2.3]/"), "http"},
      {u("http://[::01.2.3.4]/"), "http"},
      {u("http://[12345::]/"), "http"},
      {u("https://xn--/"), "https"},
      {u("file://a b/x"), "file"},
      {u("vrapdf://[bad"), "vrapdf"},
      {u("foo://a b/"), "foo"},
      {u("foo://:80/"), "foo"},
      {u("https://example.com/") + QString(kBrowserUrlMaxLength, QLatin1Char('a')), "https"},
  };
  for (const auto& c : cases) {
    const BrowserUrl url = readBrowserUrl(c.input);
    EXPECT_FALSE(url.valid) << c.input.left(60).toStdString() << " read as " << url.href.left(60).toStdString();
    EXPECT_EQ(url.scheme.toStdString(), c.scheme) << c.input.left(60).toStdString();
    EXPECT_TRUE(url.href.isEmpty() && url.host.isEmpty());
  }
}

TEST(BrowserUrlTest, AUrlAtTheLengthLimitStillReads) {
  const QString prefix = QStringLiteral("https://example.com/");
  const QString longest = prefix + QString(kBrowserUrlMaxLength - prefix.size(), QLatin1Char('a'));
  EXPECT_TRUE(readBrowserUrl(longest).valid);
  // Escaping that grows the browser's form past the limit is refused too.
  const QString grows = prefix + QString(kBrowserUrlMaxLength - prefix.size() - 11, QLatin1Char('a')) +
                        QStringLiteral("          x");
  ASSERT_EQ(grows.size(), kBrowserUrlMaxLength);
  EXPECT_FALSE(readBrowserUrl(grows).valid);
}

TEST(BrowserUrlTest, HostsOnTheirOwn) {
  const struct {
    QString host;
    const char* read;
  } cases[] = {
      {u("Trusted.Example"), "trusted.example"},
      {u("B\xC3\xBC" "cher.Example"), "xn--bcher-kva.example"},
      {u("::1"), "[::1]"},
      {u("[::1]"), "[::1]"},
      {u("0x7f.1"), "127.0.0.1"},
      {QString(), ""},
      {u("a b"), ""},
      {u("example.com:80"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(browserHost(c.host).toStdString(), c.read) << c.host.toStdString();
}

TEST(BrowserUrlTest, LocalFilesOfFileUrls) {
  const struct {
    const char* url;
    const char* path;
  } cases[] = {
      {"file:///tmp/a%20b/c", "/tmp/a b/c"},
      {"file://server/share/x", "//server/share/x"},
      {"file:///x/..%2Fy", "/x/../y"},  // decoded here; the caller cleans the path
      {"file:///x/%C3%A9", "/x/\xC3\xA9"},
      {"file:", "/"},
  };
  for (const auto& c : cases) {
    const BrowserUrl url = readBrowserUrl(u(c.url));
    ASSERT_TRUE(url.valid) << c.url;
    EXPECT_EQ(browserUrlLocalFile(url), u(c.path)) << c.url;
  }
  const BrowserUrl withNul = readBrowserUrl(u("file:///x%00y"));
  EXPECT_EQ(browserUrlLocalFile(withNul), QStringLiteral("/x") + QChar(0) + QStringLiteral("y"));
}

// Hostile hosts read in bounded work: a million ASCII labels are read in full; a long international
// host is left unmapped, to be judged as unknown, instead of being refused.
TEST(BrowserUrlTest, HostileHostsRead) {
  QString manyLabels;
  for (int i = 0; i < 1000000; ++i) manyLabels += QStringLiteral("a.");
  const BrowserUrl many = readBrowserUrl(QStringLiteral("https://") + manyLabels + QStringLiteral("example/"));
  ASSERT_TRUE(many.valid);
  EXPECT_FALSE(many.hostUnmapped);
  EXPECT_EQ(many.host, manyLabels + QStringLiteral("example"));

  QString wideLabel;
  for (char16_t c = 0x4E00; c < 0x4E00 + 1000; ++c) wideLabel += QChar(c);
  const BrowserUrl wide = readBrowserUrl(QStringLiteral("https://") + wideLabel + QStringLiteral(".example/"));
  ASSERT_TRUE(wide.valid);
  EXPECT_FALSE(wide.hostUnmapped);
  EXPECT_TRUE(wide.host.startsWith(QLatin1String("xn--"))) << wide.host.left(20).toStdString();

  QString international;
  for (int i = 0; i < 600000; ++i) international += u("B\xC3\xBC.");
  const BrowserUrl unmapped = readBrowserUrl(QStringLiteral("https://") + international + QStringLiteral("example/"));
  ASSERT_TRUE(unmapped.valid);
  EXPECT_TRUE(unmapped.hostUnmapped);
  EXPECT_EQ(unmapped.host, international.toLower() + QStringLiteral("example"));
  // Characters the browser refuses are refused in an unmapped host too.
  EXPECT_FALSE(readBrowserUrl(QStringLiteral("https://") + international + QStringLiteral("a b/")).valid);
}

}  // namespace
