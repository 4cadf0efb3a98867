// The suite's account module "jsaccountapi": loaded at most once per process and never unloaded.
#pragma once

#include <QLibrary>
#include <QString>

// Its file, in native separators: in the "xnivoaccountsdk" plug-in folder when it is there, else in the
// frameworks folder (whether or not it is there). Only a plain file name in a folder given in full
// makes a path, so nothing outside those two folders is ever loaded: otherwise the path is empty,
// and no module loads.
QString accountModulePath();
// The process-wide library object (created on first use, not loaded by creation).
QLibrary& accountLibrary();
// Loads the module ahead of use.
void preloadAccountModule();
