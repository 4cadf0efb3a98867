// Catalogue of bridge/task_api.h.
#include "interface_catalogue.h"

#include "bridge/task_api.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiCefTaskRunner, "2B206AE9-630B-4E99-BAD3-065E3D8B6269",
    SLOT(IJSApiCefTaskRunner, IsSame, bool(IJSApiCefTaskRunner*)),
    SLOT(IJSApiCefTaskRunner, BelongsToCurrentThread, bool()),
    SLOT(IJSApiCefTaskRunner, BelongsToThread, bool(int32_t)),
    SLOT(IJSApiCefTaskRunner, PostTask, bool(IJSApiCefTask*)),
    SLOT(IJSApiCefTaskRunner, PostDelayedTask, bool(IJSApiCefTask*, int64_t))),

  INTERNAL_INTERFACE(IXJSCefTaskRunner, CefTaskRunner, "57335208-67BB-4C8C-80BD-A4314BC4B152"),

  INTERFACE_WITHOUT_IID(IJSApiCefTask,
    SLOT(IJSApiCefTask, Execute, HRESULT())),

  INTERFACE_WITH_IID(IJSApiLock, "7EE8B1DE-41EF-40AF-BA91-F59085F5C8EC",
    SLOT(IJSApiLock, Lock, HRESULT()),
    SLOT(IJSApiLock, AssertAcquired, HRESULT()),
    SLOT(IJSApiLock, Unlock, HRESULT()),
    VIRTUAL_DESTRUCTOR(IJSApiLock)));

