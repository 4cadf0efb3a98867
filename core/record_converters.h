// Converters between the host's records and CEF's structures, field by field. toCef... copies a host
// record into a CEF structure, fromCef... a CEF structure into a host record; each takes its source by
// constant reference and its destination by pointer (never null) and answers 0. Collections are appended
// to: a destination is never cleared first.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "bridge/host_record.h"
#include "core/interfaces/jsapi_cookie.h"
#include "core/interfaces/jsapi_records.h"
#include "include/cef_base.h"
#include "include/cef_cookie.h"

struct CefMessageRouterConfig;

// Every passed field by name; then the build's asynchronous mode is switched on when the registry
// switch "EnableCefAsync" is set (read on every call). The record's reserved field is never read.
int toCefSettings(const JSApiCefSettings& from, CefSettings* to);
// Every passed field by name; the extension flags as 0 or 1; the verification flag reaches CEF only
// while the cloud setting "disablecefverification" (read once per process) is off.
int toCefBrowserSettings(const JSApiCefBrowserSettings& from, CefBrowserSettings* to);
// Every field CEF has except extension value 2; extension fields become true when non-zero. The
// record's other fields keep what the caller put there.
int fromCefBrowserSettings(const CefBrowserSettings& from, JSApiCefBrowserSettings* to);
int toCefRequestContextSettings(const JSApiCefRequestContextSettings& from, CefRequestContextSettings* to);
// CEF's default configuration with both function names the record's, also when they are empty (CEF
// then makes no router); whatever the destination held before is replaced.
int toCefMessageRouterConfig(const JSApiCefMessageRouterConfig& from, CefMessageRouterConfig* to);
// Shared textures and external begin frames stay off.
int toCefWindowInfo(const JSApiCefWindowInfo& from, CefWindowInfo* to);
int toCefMainArgs(const JSApiCefMainArgs& from, CefMainArgs* to);
// Each margin truncated toward zero (saturating at the int range; NaN gives 0).
int toCefPdfPrintSettings(const JSApiCefPdfPrintSettings& from, CefPdfPrintSettings* to);

// The characters are cut to their low 16 bits toward CEF and zero-extended toward the host.
int toCefKeyEvent(const JSApiCefKeyEvent& from, CefKeyEvent* to);
int fromCefKeyEvent(const CefKeyEvent& from, JSApiCefKeyEvent* to);
int toCefMouseEvent(const JSApiCefMouseEvent& from, CefMouseEvent* to);
int toCefTouchEvent(const JSApiCefTouchEvent& from, CefTouchEvent* to);
int toCefScreenInfo(const JSApiCefScreenInfo& from, CefScreenInfo* to);
int fromCefPopupFeatures(const CefPopupFeatures& from, JSApiCefPopupFeatures* to);

int toCefRect(const JSApiCefRect& from, CefRect* to);
int fromCefRect(const CefRect& from, JSApiCefRect* to);
int fromCefRects(const std::vector<CefRect>& from, std::vector<JSApiCefRect>* to);
int fromCefPoint(const CefPoint& from, JSApiCefPoint* to);
int fromCefRange(const CefRange& from, JSApiCefRange* to);
int toCefRange(const JSApiCefRange& from, CefRange* to);
int toCefSize(const JSApiCefSize& from, CefSize* to);
int fromCefDraggableRegions(const std::vector<CefDraggableRegion>& from, std::vector<JSApiCefDraggableRegion>* to);
// Every underline solid.
int toCefCompositionUnderlines(const std::vector<JSApiCefCompositionUnderline>& from,
                               std::vector<CefCompositionUnderline>* to);

// The eight values in order, either direction.
int copyCefTime(const JSApiCefTime& from, cef_time_t* to);
int copyCefTime(const cef_time_t& from, JSApiCefTime* to);
// A time as the host reads it from CEF: zero-filled, then CEF's eight fields.
JSApiCefTime hostTimeOf(const cef_time_t& time);

// All twelve fields of a cookie, either way: strings, flags, the three times, same-site and priority.
int fromCefCookie(const CefCookie& from, JSApiCefCookie* to);
int toCefCookie(const JSApiCefCookie& from, CefCookie* to);

// The host's collections: a string list, a string map, and a header map (equal keys in insertion order).
// Strings from CEF end at their first NUL unit in these converters.
int toCefStringList(const std::vector<QString>& from, std::vector<CefString>* to);
int fromCefStringList(const std::vector<CefString>& from, std::vector<QString>* to);
// A key already present takes the new value; other entries stay.
int fromCefStringMap(const std::map<CefString, CefString>& from, std::map<QString, QString>* to);
// Each pair goes after the pairs with an equal key.
int toCefHeaderMap(const std::multimap<QString, QString>& from, std::multimap<CefString, CefString>* to);
int fromCefHeaderMap(const std::multimap<CefString, CefString>& from, std::multimap<QString, QString>* to);

// A host thread identifier 1 to 6 names the CEF thread of that number; any other value the UI thread.
cef_thread_id_t toCefThreadId(int hostThreadId);
// WOD_CURRENT_TAB to WOD_IGNORE_ACTION keep their numbers; anything else is WOD_UNKNOWN (0).
int fromCefWindowOpenDisposition(cef_window_open_disposition_t disposition);
// Host and CEF share the numbering of referrer policies.
int mapReferrerPolicy(int policy);

// A local page's URL as CEF must be given it: unless the URL starts with "http", every "#" before its last
// ".html" becomes "%23", so the folder names keep their "#"; the part from ".html" on, fragment included,
// is kept.
QString escapeLocalUrlHash(const QString& url);

int fromCefCursorInfo(const CefCursorInfo& from, JSApiCefCursorInfo* to);

// The records the host-call mechanism passes for CEF's structures and collections.
#define XJS_HOST_RECORD(Cef, HostRecord, from, to) \
  template <>                                      \
  struct XJSRecordOf<Cef> {                        \
    static constexpr bool kDefined = true;         \
    using Record = HostRecord;                     \
    static constexpr auto fromCef = from;          \
    static constexpr auto toCef = to;              \
  };
XJS_HOST_RECORD(CefRect, JSApiCefRect, &fromCefRect, &toCefRect)
XJS_HOST_RECORD(std::vector<CefRect>, std::vector<JSApiCefRect>, &fromCefRects, nullptr)
XJS_HOST_RECORD(CefRange, JSApiCefRange, &fromCefRange, &toCefRange)
XJS_HOST_RECORD(CefKeyEvent, JSApiCefKeyEvent, &fromCefKeyEvent, &toCefKeyEvent)
XJS_HOST_RECORD(CefCursorInfo, JSApiCefCursorInfo, &fromCefCursorInfo, nullptr)
XJS_HOST_RECORD(CefScreenInfo, JSApiCefScreenInfo, nullptr, &toCefScreenInfo)
XJS_HOST_RECORD(CefCookie, JSApiCefCookie, &fromCefCookie, &toCefCookie)
XJS_HOST_RECORD(CefPopupFeatures, JSApiCefPopupFeatures, &fromCefPopupFeatures, nullptr)
XJS_HOST_RECORD(std::vector<CefDraggableRegion>, std::vector<JSApiCefDraggableRegion>, &fromCefDraggableRegions,
                nullptr)
// A list the host fills is appended to CEF's by the caller, which knows whether CEF's starts empty.
XJS_HOST_RECORD(std::vector<CefString>, std::vector<QString>, &fromCefStringList, nullptr)
#undef XJS_HOST_RECORD
