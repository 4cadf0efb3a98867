// The fixed allow-lists of the URL block decision: schemes that always load, the suite's own folders,
// and the host containers whose web pages are restricted rather than denied.
#pragma once

#include <QString>
#include <QStringList>

// True when the scheme, in lower case, is one of the suite's own or a browser-internal scheme.
bool isAllowedScheme(const QString& scheme);
// True when the (cleaned) local path lies in one of the suite's folders.
bool isAllowedFilePath(const QString& path);
// True when the app id is exactly one of the restricted containers.
bool isRestrictedContainer(const QString& appId);
// The long form of an existing path; the path unchanged when it cannot be expanded.
QString toLongPathName(const QString& path);
// The cloud value "PluginPlatformProductName", read once; "tilo" when it is empty.
QString pluginPlatformProductName();

// The five allowed file roots in native, long form, built on the first call. An unset runtime folder
// gives an empty root, which allows nothing.
const QStringList& allowedFileRoots();
// True when path equals root or continues it after a separator (letter case ignored). An empty root
// contains nothing.
bool pathIsUnderRoot(const QString& path, const QString& root);
