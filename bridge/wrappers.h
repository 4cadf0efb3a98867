// Every wrapper and adapter class of the bridge, for the code that needs them all (the factories).
#pragma once

#include "bridge/browser.h"
#include "bridge/callback.h"
#include "bridge/callback_adapters.h"
#include "bridge/cookie.h"
#include "bridge/dom_menu.h"
#include "bridge/message_router.h"
#include "bridge/request.h"
#include "bridge/request_context.h"
#include "bridge/resource.h"
#include "bridge/streams.h"
#include "bridge/task.h"
#include "bridge/v8.h"
#include "bridge/values.h"
