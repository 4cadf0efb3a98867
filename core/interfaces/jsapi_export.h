// Marks the library's exported entry points; everything else has hidden visibility.
#pragma once

#if defined(_WIN32)
#define JSAPI_EXPORT extern "C" __declspec(dllexport)
#else
#define JSAPI_EXPORT extern "C" __attribute__((visibility("default")))
#endif
