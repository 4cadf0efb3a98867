// The internal interfaces of the wrappers declared for the host in core/interfaces/jsapi_task.h.
#pragma once

#include "core/interfaces/jsapi_task.h"
#include "bridge/wrapper_api.h"

JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefTaskRunner, CefTaskRunner, "57335208-67BB-4C8C-80BD-A4314BC4B152");
