// The host's header set: everything a host sees or implements, with no CEF header and no link to the
// library's internals. A host puts this folder on its include path, includes this header, loads the
// library and resolves its two exports (jsapi_entry.h).
#pragma once

#include "jsapi_abi.h"
#include "jsapi_account.h"
#include "jsapi_app.h"
#include "jsapi_browser.h"
#include "jsapi_callbacks.h"
#include "jsapi_cef_string.h"
#include "jsapi_client.h"
#include "jsapi_cookie.h"
#include "jsapi_dom_menu.h"
#include "jsapi_entry.h"
#include "jsapi_forward.h"
#include "jsapi_iid.h"
#include "jsapi_message_router.h"
#include "jsapi_records.h"
#include "jsapi_render_init.h"
#include "jsapi_request.h"
#include "jsapi_resource.h"
#include "jsapi_service.h"
#include "jsapi_task.h"
#include "jsapi_v8.h"
#include "jsapi_values.h"
#include "jsapi_variant.h"
