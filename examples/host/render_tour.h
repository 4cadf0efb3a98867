// The sample host's tour of a render process: a page whose script calls a function of the host's
// (set on each context's global by the host's render-process handler) and fills a shared-memory block
// the host made and duplicated into the render process; it prints what crossed each way.
#pragma once

#include <QString>

#include "core/interfaces/jsapi_host.h"

// The start of the sample host's main: in a CEF sub-process (this executable started by CEF with
// "--type=..."), runs it with the host's render-process handler through the library at libraryPath and
// answers its exit code; in the browser process answers -1 at once.
int runRenderSubprocess(int argc, char** argv, const QString& libraryPath);

// Runs the tour on service, which must be ready (CEF initialised), and prints as it goes.
void showRenderTour(IJSApiCefService* service);
