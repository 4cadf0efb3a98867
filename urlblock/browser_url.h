// A URL read the way the browser reads it before it navigates: the text cleaned as the browser cleans
// it, then split into scheme, user info, host, port, path, query and fragment by the browser's rules.
// The block policy judges exactly the host that the browser will load, and hands the browser's form of
// the URL to the online check, so that no other parser can read a different host out of the same text.
//
// Special schemes (http, https, ws, wss, ftp, file) get the full treatment: "\" read as "/", any number
// of slashes after the scheme, the last "@" ending the user info, hosts percent-decoded and mapped to
// ASCII by UTS #46 non-transitional processing, IPv4 addresses in their number forms, IPv6 addresses
// compressed, default ports dropped. Other schemes keep their opaque form.
#pragma once

#include <QString>
#include <QStringList>

struct BrowserUrl {
  // False when the browser would refuse the text. scheme is set whenever the text starts with one, also
  // when the rest does not read.
  bool valid = false;
  QString scheme;  // lower case, without ":"
  bool special = false;
  QString username;  // percent-encoded
  QString password;
  bool hasHost = false;
  // Domains in ASCII lower case, IPv4 in dotted decimal, IPv6 in brackets; empty for file URLs without
  // a host.
  QString host;
  // A non-ASCII host too long to map in bounded work (thousands of characters, where a real host name
  // has at most a few hundred): host then holds its decoded text in lower case, which is not the name
  // the browser would look up, so the host must be judged as unknown.
  bool hostUnmapped = false;
  int port = -1;  // -1: none, or the scheme's default
  bool opaquePath = false;
  QString path;  // serialised, percent-encoded; the whole opaque path for opaque URLs
  bool hasQuery = false;
  QString query;
  bool hasFragment = false;
  QString fragment;
  // The whole URL in the browser's serialisation; empty when not valid.
  QString href;
};

// Longer texts, and URLs whose browser form is longer, are refused, as the browser refuses them.
constexpr int kBrowserUrlMaxLength = 2 * 1024 * 1024;

// Reads url as the browser does. Work is linear in the text's length.
BrowserUrl readBrowserUrl(const QString& url);

// A host given on its own (as in "example.com", "[::1]" or "::1"), in the form readBrowserUrl gives an
// http URL's host; empty when the browser could not read it.
QString browserHost(const QString& host);

// The local path of a file URL as the system sees it: the path percent-decoded, after "//" and the
// host when there is one.
QString browserUrlLocalFile(const BrowserUrl& url);
