// Reaches the CEF runtime, which product code never includes.
#include "platform/cef/runtime/runtime_core.h"
