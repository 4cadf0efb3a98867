// The suite's account module "jsaccountapi": loaded at most once per process and never unloaded.
#pragma once

#include <QLibrary>
#include <QString>

// Its file: in the "xnivoaccountsdk" plug-in folder when it is there, else in the frameworks folder.
QString accountModulePath();
// The process-wide library object (created on first use, not loaded by creation).
QLibrary& accountLibrary();
// Loads the module ahead of use.
void preloadAccountModule();
