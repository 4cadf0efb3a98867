// Catalogue of bridge/task_api.h.
#include "interface_catalogue.h"

#include "bridge/task_api.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiCefTaskRunner, "2B206AE9-630B-4E99-BAD3-065E3D8B6269",
    SLOT(IJSApiCefTaskRunner, IsSame),
    SLOT(IJSApiCefTaskRunner, BelongsToCurrentThread),
    SLOT(IJSApiCefTaskRunner, BelongsToThread),
    SLOT(IJSApiCefTaskRunner, PostTask),
    SLOT(IJSApiCefTaskRunner, PostDelayedTask)),

  INTERNAL_INTERFACE(IXJSCefTaskRunner, CefTaskRunner, "57335208-67BB-4C8C-80BD-A4314BC4B152"),

  INTERFACE_WITHOUT_IID(IJSApiCefTask,
    SLOT(IJSApiCefTask, Execute)),

  INTERFACE_WITH_IID(IJSApiLock, "7EE8B1DE-41EF-40AF-BA91-F59085F5C8EC",
    SLOT(IJSApiLock, Lock),
    SLOT(IJSApiLock, AssertAcquired),
    SLOT(IJSApiLock, Unlock),
    VIRTUAL_DESTRUCTOR(IJSApiLock)));

