// The suite's install directory: the first of the host executable's folder, the folders of suite
// modules already loaded in the process and the registry's "InstallRoot" that holds the core file
// "vra.dll".
#pragma once

#include <string>

std::wstring installRoot();
std::wstring installRootFromLoadedModules();
bool isInstallRoot(const std::wstring& directory);
