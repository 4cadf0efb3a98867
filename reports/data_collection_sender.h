// The library's usage events leave the process through the suite's data-collection module "xdcsdk.dll",
// which some other part of the suite loads. The library never loads it: a sender takes the module that
// is loaded when it first has something to send, and when there is none it sends nothing for the rest
// of the process's life.
#pragma once

#include <map>
#include <optional>

#include <QString>

#include <windows.h>

// The module's entry points (plain exported functions), looked up by name; each is null when the
// module is not loaded or lacks the name.
struct DataCollectionApi {
  using Handle = INT_PTR;  // pointer-sized; 0 is a refusal
  using CreateDataHandleFunction = Handle (*)();
  using AddKeyValueFunction = int (*)(Handle handle, const wchar_t* key, const wchar_t* value);
  // The four arguments after the handle are always 0.
  using SendCommonEventInfocFunction = int (*)(const wchar_t* event, Handle handle, INT_PTR, INT_PTR, INT_PTR,
                                               INT_PTR);
  using CloseDataHandleFunction = int (*)(Handle handle);

  CreateDataHandleFunction createDataHandle = nullptr;
  AddKeyValueFunction addKeyValue = nullptr;
  SendCommonEventInfocFunction sendCommonEventInfoc = nullptr;
  CloseDataHandleFunction closeDataHandle = nullptr;

  bool isComplete() const { return createDataHandle && addKeyValue && sendCommonEventInfoc && closeDataHandle; }

  // One event on a handle of its own: every field in key order, then "sample", sent, and the handle
  // closed. Nothing is called when an entry point is missing, and nothing after a refused handle; the
  // module's answers are not examined.
  void Send(const QString& event, const std::map<QString, QString>& fields, int sample) const;
};

// The entry points of the already loaded "xdcsdk.dll"; all null when it is not loaded.
DataCollectionApi resolveDataCollectionApi();

// The device value of the URL-block sampling: "InfoHD3_C" in Qt's native user-scope settings of
// organisation "corvane", application "Ordala", group "6.0/Common" (on Windows the current user's
// registry key Software\corvane\Ordala\6.0\Common); empty when absent.
QString readInfoHD3C();

// The "sample" the URL-block sender sends with, or none when the event is dropped: 1 when forceSend is
// not 0; otherwise 1000, for a device value that ends in "AC" in either case only.
std::optional<int> dataCollectionSample(int forceSend, const QString& device);

// The URL-block sender; forceSend is the block reason. The entry points and the device value are taken
// on the first call and kept for the process. Any thread may call.
void sendDataCollectionEvent(const QString& event, const std::map<QString, QString>& fields, int forceSend);

// The event "common_cef_url_block" of one navigation decision, sent through sendDataCollectionEvent with
// the reason as force flag.
void sendUrlBlockEvent(bool isMain, int level, int reason, const QString& appId, const QString& url);
