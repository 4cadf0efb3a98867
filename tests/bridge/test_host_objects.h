// Host-side objects of the host interfaces: every method answers an empty value; the count is the
// test's (see TestHostObject). Written from the interface declarations.
#pragma once

#include "bridge/browser_api.h"
#include "bridge/callback_api.h"
#include "bridge/cookie_api.h"
#include "bridge/dom_menu_api.h"
#include "bridge/message_router_api.h"
#include "bridge/request_api.h"
#include "bridge/resource_api.h"
#include "bridge/task_api.h"
#include "bridge/v8_api.h"
#include "bridge/values_api.h"
#include "test_host_object.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class TestHostV8Handler : public TestHostObject<IJSApiCefV8Handler> {
 public:
  bool Execute(const QString& name, IJSApiCefV8Value* object, const std::vector<IJSApiCefV8Value*>& arguments, IJSApiCefV8Value** result, QString* exception) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefV8Handler> {
  using type = TestHostV8Handler;
};

class TestHostV8InterceptorEx : public TestHostObject<IJSApiCefV8InterceptorEx> {
 public:
  bool Get(const QString& name, IJSApiCefV8Value* object, IJSApiCefV8Value** result, QString* exception) override { return {}; }
  bool Set(const QString& name, IJSApiCefV8Value* object, IJSApiCefV8Value* value, QString* exception) override { return {}; }
  bool Enumerate(IJSApiCefV8Value* object, IJSApiCefListValue** names, QString* exception) override { return {}; }
  bool Query(const QString& name, IJSApiCefV8Value* object, int32_t* attributes, QString* exception) override { return {}; }
  bool Delete(const QString& name, IJSApiCefV8Value* object, bool* result, QString* exception) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefV8InterceptorEx> {
  using type = TestHostV8InterceptorEx;
};

class TestHostCompletionCallback : public TestHostObject<IJSApiCefCompletionCallback> {
 public:
  HRESULT OnComplete() override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefCompletionCallback> {
  using type = TestHostCompletionCallback;
};

class TestHostDeleteCookiesCallback : public TestHostObject<IJSApiCefDeleteCookiesCallback> {
 public:
  HRESULT OnComplete(int32_t numDeleted) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefDeleteCookiesCallback> {
  using type = TestHostDeleteCookiesCallback;
};

class TestHostSetCookieCallback : public TestHostObject<IJSApiCefSetCookieCallback> {
 public:
  HRESULT OnComplete(bool success) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefSetCookieCallback> {
  using type = TestHostSetCookieCallback;
};

class TestHostDownloadImageCallback : public TestHostObject<IJSApiCefDownloadImageCallback> {
 public:
  HRESULT OnDownloadImageFinished(const QString& imageUrl, int32_t httpStatusCode, IJSApiCefImage* image) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefDownloadImageCallback> {
  using type = TestHostDownloadImageCallback;
};

class TestHostPdfPrintCallback : public TestHostObject<IJSApiCefPdfPrintCallback> {
 public:
  HRESULT OnPdfPrintFinished(const QString& path, bool ok) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefPdfPrintCallback> {
  using type = TestHostPdfPrintCallback;
};

class TestHostResolveCallback : public TestHostObject<IJSApiCefResolveCallback> {
 public:
  HRESULT OnResolveCompleted(int32_t result, const std::vector<QString>& resolvedIps) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefResolveCallback> {
  using type = TestHostResolveCallback;
};

class TestHostRunFileDialogCallback : public TestHostObject<IJSApiCefRunFileDialogCallback> {
 public:
  HRESULT OnFileDialogDismissed(int32_t selectedFilter, const std::vector<QString>& filePaths) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefRunFileDialogCallback> {
  using type = TestHostRunFileDialogCallback;
};

class TestHostV8ArrayBufferReleaseCallback : public TestHostObject<IJSApiCefV8ArrayBufferReleaseCallback> {
 public:
  HRESULT ReleaseBuffer(void* buffer) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefV8ArrayBufferReleaseCallback> {
  using type = TestHostV8ArrayBufferReleaseCallback;
};

class TestHostResourceReadCallback : public TestHostObject<IJSApiCefResourceReadCallback> {
 public:
  HRESULT Continue(int32_t bytesRead) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefResourceReadCallback> {
  using type = TestHostResourceReadCallback;
};

class TestHostResourceSkipCallback : public TestHostObject<IJSApiCefResourceSkipCallback> {
 public:
  HRESULT Continue(int64_t bytesSkipped) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefResourceSkipCallback> {
  using type = TestHostResourceSkipCallback;
};

class TestHostResourceRequestHandler : public TestHostObject<IJSApiCefResourceRequestHandler> {
 public:
  HRESULT GetCookieAccessFilter(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request, IJSApiCefCookieAccessFilter** filter) override { return {}; }
  HRESULT OnBeforeResourceLoad(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request, IJSApiCefRequestCallback* callback, int32_t* result) override { return {}; }
  HRESULT GetResourceHandler(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request, IJSApiCefResourceHandler** handler) override { return {}; }
  HRESULT OnResourceRedirect(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request, IJSApiCefResponse* response, QString* newUrl) override { return {}; }
  HRESULT OnResourceResponse(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request, IJSApiCefResponse* response, bool* result) override { return {}; }
  HRESULT GetResourceResponseFilter(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request, IJSApiCefResponse* response, IJSApiCefResponseFilter** filter) override { return {}; }
  HRESULT OnResourceLoadComplete(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request, IJSApiCefResponse* response, int32_t status, int64_t receivedContentLength) override { return {}; }
  HRESULT OnProtocolExecution(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request, bool* allowOsExecution) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefResourceRequestHandler> {
  using type = TestHostResourceRequestHandler;
};

class TestHostResourceHandler : public TestHostObject<IJSApiCefResourceHandler> {
 public:
  bool ProcessRequest(IJSApiCefRequest* request, IJSApiCefCallback* callback) override { return {}; }
  HRESULT GetResponseHeaders(IJSApiCefResponse* response, int64_t* responseLength, QString* redirectUrl) override { return {}; }
  bool ReadResponse(void* dataOut, int32_t bytesToRead, int32_t* bytesRead, IJSApiCefCallback* callback) override { return {}; }
  bool CanGetCookie(const void* cookie) override { return {}; }
  bool CanSetCookie(const void* cookie) override { return {}; }
  HRESULT Cancel() override { return {}; }
  bool Open(IJSApiCefRequest* request, bool* handleRequest, IJSApiCefCallback* callback) override { return {}; }
  bool Skip(int64_t bytesToSkip, int64_t* bytesSkipped, IJSApiCefResourceSkipCallback* callback) override { return {}; }
  bool Read(void* dataOut, int32_t bytesToRead, int32_t* bytesRead, IJSApiCefResourceReadCallback* callback) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefResourceHandler> {
  using type = TestHostResourceHandler;
};

// The read handler and the stream reader have the same five methods, and so do the write handler
// and the stream writer.
template <class Reader>
class TestHostReading : public TestHostObject<Reader> {
 public:
  uint32_t Read(void* ptr, uint32_t size, uint32_t n) override { return {}; }
  int32_t Seek(int64_t offset, int32_t whence) override { return {}; }
  int64_t Tell() override { return {}; }
  int32_t Eof() override { return {}; }
  bool MayBlock() override { return {}; }
};
template <class Writer>
class TestHostWriting : public TestHostObject<Writer> {
 public:
  uint32_t Write(const void* ptr, uint32_t size, uint32_t n) override { return {}; }
  int32_t Seek(int64_t offset, int32_t whence) override { return {}; }
  int64_t Tell() override { return {}; }
  int32_t Flush() override { return {}; }
  bool MayBlock() override { return {}; }
};

class TestHostReadHandler : public TestHostReading<IJSApiCefReadHandler> {};
template <>
struct TestHostOf<IJSApiCefReadHandler> {
  using type = TestHostReadHandler;
};

class TestHostWriteHandler : public TestHostWriting<IJSApiCefWriteHandler> {};
template <>
struct TestHostOf<IJSApiCefWriteHandler> {
  using type = TestHostWriteHandler;
};

class TestHostRequestContextHandler : public TestHostObject<IJSApiCefRequestContextHandler> {
 public:
  HRESULT OnRequestContextInitialized(IJSApiCefRequestContext* context) override { return {}; }
  HRESULT OnBeforePluginLoad() override { return {}; }
  HRESULT GetResourceRequestHandler(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request, bool isNavigation, bool isDownload, const QString& requestInitiator, bool* disableDefaultHandling, IJSApiCefResourceRequestHandler** handler) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefRequestContextHandler> {
  using type = TestHostRequestContextHandler;
};

class TestHostSchemeHandlerFactory : public TestHostObject<IJSApiCefSchemeHandlerFactory> {
 public:
  HRESULT Create(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& schemeName, IJSApiCefRequest* request, IJSApiCefResourceHandler** handler) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefSchemeHandlerFactory> {
  using type = TestHostSchemeHandlerFactory;
};

class TestHostResponseFilter : public TestHostObject<IJSApiCefResponseFilter> {
 public:
  bool InitFilter() override { return {}; }
  int32_t Filter(void* dataIn, uint32_t dataInSize, uint32_t* dataInRead, void* dataOut, uint32_t dataOutSize, uint32_t* dataOutWritten) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefResponseFilter> {
  using type = TestHostResponseFilter;
};

class TestHostCookieVisitor : public TestHostObject<IJSApiCefCookieVisitor> {
 public:
  bool Visit(const JSApiCefCookie& cookie, int32_t count, int32_t total, bool* deleteCookie) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefCookieVisitor> {
  using type = TestHostCookieVisitor;
};

class TestHostCookieAccessFilter : public TestHostObject<IJSApiCefCookieAccessFilter> {
 public:
  bool CanSendCookie(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request, const JSApiCefCookie& cookie) override { return {}; }
  bool CanSaveCookie(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request, IJSApiCefResponse* response, const JSApiCefCookie& cookie) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefCookieAccessFilter> {
  using type = TestHostCookieAccessFilter;
};

class TestHostStringVisitor : public TestHostObject<IJSApiCefStringVisitor> {
 public:
  HRESULT Visit(const QString& text) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefStringVisitor> {
  using type = TestHostStringVisitor;
};

class TestHostNavigationEntryVisitor : public TestHostObject<IJSApiCefNavigationEntryVisitor> {
 public:
  bool Visit(IJSApiCefNavigationEntry* entry, bool current, int32_t index, int32_t total) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefNavigationEntryVisitor> {
  using type = TestHostNavigationEntryVisitor;
};

class TestHostTask : public TestHostObject<IJSApiCefTask> {
 public:
  HRESULT Execute() override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefTask> {
  using type = TestHostTask;
};

class TestHostBinaryValue : public TestHostObject<IJSApiCefBinaryValue> {
 public:
  bool IsValid() override { return {}; }
  bool IsOwned() override { return {}; }
  bool IsSame(IJSApiCefBinaryValue* other) override { return {}; }
  bool IsEqual(IJSApiCefBinaryValue* other) override { return {}; }
  HRESULT Copy(IJSApiCefBinaryValue** out) override { return {}; }
  uint32_t GetSize() override { return {}; }
  uint32_t GetData(void* buffer, uint32_t bufferSize, uint32_t dataOffset) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefBinaryValue> {
  using type = TestHostBinaryValue;
};

class TestHostDictionaryValue : public TestHostObject<IJSApiCefDictionaryValue> {
 public:
  bool SetString(const QString& key, const QString& value) override { return {}; }
  QString GetString(const QString& key) override { return {}; }
  bool SetInt(const QString& key, int32_t value) override { return {}; }
  int32_t GetInt(const QString& key) override { return {}; }
  bool SetBool(const QString& key, bool value) override { return {}; }
  bool GetBool(const QString& key) override { return {}; }
  bool SetDouble(const QString& key, double value) override { return {}; }
  double GetDouble(const QString& key) override { return {}; }
  bool SetDictionary(const QString& key, IJSApiCefDictionaryValue* value) override { return {}; }
  HRESULT GetDictionary(const QString& key, IJSApiCefDictionaryValue** out) override { return {}; }
  bool SetList(const QString& key, IJSApiCefListValue* value) override { return {}; }
  HRESULT GetList(const QString& key, IJSApiCefListValue** out) override { return {}; }
  HRESULT GetBinary(const QString& key, IJSApiCefBinaryValue** out) override { return {}; }
  bool SetBinary(const QString& key, IJSApiCefBinaryValue* value) override { return {}; }
  bool HasKey(const QString& key) override { return {}; }
  bool Remove(const QString& key) override { return {}; }
  int32_t GetType(const QString& key) override { return {}; }
  bool GetKeys(std::vector<QString>* keys) override { return {}; }
  uint32_t GetSize() override { return {}; }
  bool Clear() override { return {}; }
  bool IsValid() override { return {}; }
  HRESULT Copy(bool excludeEmptyChildren, IJSApiCefDictionaryValue** out) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefDictionaryValue> {
  using type = TestHostDictionaryValue;
};

class TestHostListValue : public TestHostObject<IJSApiCefListValue> {
 public:
  bool IsValid() override { return {}; }
  bool IsOwned() override { return {}; }
  bool IsReadOnly() override { return {}; }
  bool IsSame(IJSApiCefListValue* other) override { return {}; }
  bool IsEqual(IJSApiCefListValue* other) override { return {}; }
  HRESULT Copy(IJSApiCefListValue** out) override { return {}; }
  bool SetSize(uint32_t size) override { return {}; }
  uint32_t GetSize() override { return {}; }
  bool Clear() override { return {}; }
  bool Remove(uint32_t index) override { return {}; }
  int32_t GetType(uint32_t index) override { return {}; }
  HRESULT GetValue(uint32_t index, IJSApiCefValue** out) override { return {}; }
  bool GetBool(uint32_t index) override { return {}; }
  int32_t GetInt(uint32_t index) override { return {}; }
  double GetDouble(uint32_t index) override { return {}; }
  QString GetString(uint32_t index) override { return {}; }
  HRESULT GetBinary(uint32_t index, IJSApiCefBinaryValue** out) override { return {}; }
  HRESULT GetDictionary(uint32_t index, IJSApiCefDictionaryValue** out) override { return {}; }
  HRESULT GetList(uint32_t index, IJSApiCefListValue** out) override { return {}; }
  bool SetValue(uint32_t index, IJSApiCefValue* value) override { return {}; }
  bool SetNull(uint32_t index) override { return {}; }
  bool SetBool(uint32_t index, bool value) override { return {}; }
  bool SetInt(uint32_t index, int32_t value) override { return {}; }
  bool SetDouble(uint32_t index, double value) override { return {}; }
  bool SetString(uint32_t index, const QString& value) override { return {}; }
  bool SetBinary(uint32_t index, IJSApiCefBinaryValue* value) override { return {}; }
  bool SetDictionary(uint32_t index, IJSApiCefDictionaryValue* value) override { return {}; }
  bool SetList(uint32_t index, IJSApiCefListValue* value) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefListValue> {
  using type = TestHostListValue;
};

class TestHostValue : public TestHostObject<IJSApiCefValue> {
 public:
  bool IsValid() override { return {}; }
  bool IsOwned() override { return {}; }
  bool IsReadOnly() override { return {}; }
  bool IsSame(IJSApiCefValue* other) override { return {}; }
  bool IsEqual(IJSApiCefValue* other) override { return {}; }
  HRESULT Copy(IJSApiCefValue** out) override { return {}; }
  int32_t GetType() override { return {}; }
  bool GetBool() override { return {}; }
  int32_t GetInt() override { return {}; }
  double GetDouble() override { return {}; }
  QString GetString() override { return {}; }
  HRESULT GetBinary(IJSApiCefBinaryValue** out) override { return {}; }
  HRESULT GetDictionary(IJSApiCefDictionaryValue** out) override { return {}; }
  HRESULT GetList(IJSApiCefListValue** out) override { return {}; }
  bool SetNull() override { return {}; }
  bool SetBool(bool value) override { return {}; }
  bool SetInt(int32_t value) override { return {}; }
  bool SetDouble(double value) override { return {}; }
  bool SetString(const QString& value) override { return {}; }
  bool SetBinary(IJSApiCefBinaryValue* value) override { return {}; }
  bool SetDictionary(IJSApiCefDictionaryValue* value) override { return {}; }
  bool SetList(IJSApiCefListValue* value) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefValue> {
  using type = TestHostValue;
};

class TestHostV8Value : public TestHostObject<IJSApiCefV8Value> {
 public:
  bool IsValid() override { return {}; }
  bool IsSame(IJSApiCefV8Value* other) override { return {}; }
  bool IsUndefined() override { return {}; }
  bool IsObject() override { return {}; }
  HRESULT GetValue(int32_t index, IJSApiCefV8Value** out) override { return {}; }
  HRESULT GetValue(const QString& key, IJSApiCefV8Value** out) override { return {}; }
  HRESULT GetVariantValue(JSApiVariant* value) override { return {}; }
  bool IsString() override { return {}; }
  QString GetStringValue() override { return {}; }
  bool IsBool() override { return {}; }
  bool GetBoolValue() override { return {}; }
  bool IsInt() override { return {}; }
  int32_t GetIntValue() override { return {}; }
  bool IsUInt() override { return {}; }
  uint32_t GetUIntValue() override { return {}; }
  bool IsDouble() override { return {}; }
  double GetDoubleValue() override { return {}; }
  bool V8ValueExtension1() override { return {}; }
  int32_t V8ValueExtension2() override { return {}; }
  bool V8ValueExtension3() override { return {}; }
  int32_t V8ValueExtension4() override { return {}; }
  int32_t V8ValueExtension5() override { return {}; }
  int32_t V8ValueExtension6() override { return {}; }
  bool IsNull() override { return {}; }
  bool HasException() override { return {}; }
  bool GetKeys(std::vector<QString>* keys) override { return {}; }
  bool HasValue(const QString& key) override { return {}; }
  bool SetValue(int32_t index, IJSApiCefV8Value* value) override { return {}; }
  bool SetValue(const QString& key, IJSApiCefV8Value* value, int32_t attribute) override { return {}; }
  bool IsArray() override { return {}; }
  int32_t GetArrayLength() override { return {}; }
  bool IsFunction() override { return {}; }
  QString GetFunctionName() override { return {}; }
  HRESULT ExecuteFunctionWithContext(IJSApiCefV8Context* context, IJSApiCefV8Value* object, const std::vector<IJSApiCefV8Value*>& arguments, IJSApiCefV8Value** result) override { return {}; }
  bool IsDate() override { return {}; }
  JSApiCefTime GetDateValue() override { return {}; }
  bool SetUserData(IUnknown* data) override { return {}; }
  HRESULT GetUserData(IUnknown** data) override { return {}; }
  bool IsPromise() override { return {}; }
  HRESULT ResolvePromise(IJSApiCefV8Value* value) override { return {}; }
  HRESULT RejectPromise(const QString& error) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefV8Value> {
  using type = TestHostV8Value;
};

class TestHostV8Context : public TestHostObject<IJSApiCefV8Context> {
 public:
  HRESULT GetTaskRunner(IJSApiCefTaskRunner** out) override { return {}; }
  bool IsValid() override { return {}; }
  HRESULT GetBrowser(IJSApiCefBrowser** out) override { return {}; }
  HRESULT GetFrame(IJSApiCefFrame** out) override { return {}; }
  HRESULT GetGlobal(IJSApiCefV8Value** out) override { return {}; }
  bool Enter() override { return {}; }
  bool Exit() override { return {}; }
  bool IsSame(IJSApiCefV8Context* other) override { return {}; }
  bool Eval(const QString& code, const QString& scriptUrl, int32_t startLine, IJSApiCefV8Value** result, IJSApiCefV8Exception** exception) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefV8Context> {
  using type = TestHostV8Context;
};

class TestHostBrowser : public TestHostObject<IJSApiCefBrowser> {
 public:
  HRESULT GetHost(IJSApiCefBrowserHost** out) override { return {}; }
  bool CanGoBack() override { return {}; }
  HRESULT GoBack() override { return {}; }
  bool CanGoForward() override { return {}; }
  HRESULT GoForward() override { return {}; }
  bool IsLoading() override { return {}; }
  HRESULT Reload() override { return {}; }
  HRESULT ReloadIgnoreCache() override { return {}; }
  HRESULT StopLoad() override { return {}; }
  int32_t GetIdentifier() override { return {}; }
  bool IsSame(IJSApiCefBrowser* other) override { return {}; }
  bool IsPopup() override { return {}; }
  bool HasDocument() override { return {}; }
  HRESULT GetMainFrame(IJSApiCefFrame** out) override { return {}; }
  HRESULT GetFocusedFrame(IJSApiCefFrame** out) override { return {}; }
  HRESULT GetFrame(const QString& name, IJSApiCefFrame** out) override { return {}; }
  HRESULT GetFrame(int64_t identifier, IJSApiCefFrame** out) override { return {}; }
  uint32_t GetFrameCount() override { return {}; }
  HRESULT GetFrameIdentifiers(std::vector<int64_t>& identifiers) override { return {}; }
  HRESULT GetFrameNames(std::vector<QString>& names) override { return {}; }
  bool BrowserExtension1(const QString& text) override { return {}; }
  bool BrowserExtension2(const QString& a, const QString& b, const QString& c, bool flag, const QList<QString>& list1, const QList<QString>& list2) override { return {}; }
  bool BrowserExtension3(const QString& text) override { return {}; }
  HRESULT BrowserExtension4() override { return {}; }
  HWND GetWindowHandle() override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefBrowser> {
  using type = TestHostBrowser;
};

class TestHostFrame : public TestHostObject<IJSApiCefFrame> {
 public:
  bool IsValid() override { return {}; }
  HRESULT Undo() override { return {}; }
  HRESULT Redo() override { return {}; }
  HRESULT Cut() override { return {}; }
  HRESULT Copy() override { return {}; }
  HRESULT Paste() override { return {}; }
  HRESULT Delete() override { return {}; }
  HRESULT SelectAll() override { return {}; }
  HRESULT ViewSource() override { return {}; }
  HRESULT GetSource(IJSApiCefStringVisitor* visitor) override { return {}; }
  HRESULT GetText(IJSApiCefStringVisitor* visitor) override { return {}; }
  HRESULT LoadRequest(IJSApiCefRequest* request) override { return {}; }
  HRESULT LoadURL(const QString& url) override { return {}; }
  HRESULT ExecuteJavaScript(const QString& code, const QString& scriptUrl, int32_t startLine) override { return {}; }
  bool IsMain() override { return {}; }
  bool IsFocused() override { return {}; }
  QString GetName() override { return {}; }
  int64_t GetIdentifier() override { return {}; }
  HRESULT GetParent(IJSApiCefFrame** out) override { return {}; }
  QString GetURL() override { return {}; }
  HRESULT GetBrowser(IJSApiCefBrowser** out) override { return {}; }
  HRESULT SendProcessMessage(int32_t targetProcess, IJSApiCefProcessMessage* message) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefFrame> {
  using type = TestHostFrame;
};

class TestHostTaskRunner : public TestHostObject<IJSApiCefTaskRunner> {
 public:
  bool IsSame(IJSApiCefTaskRunner* other) override { return {}; }
  bool BelongsToCurrentThread() override { return {}; }
  bool BelongsToThread(int32_t threadId) override { return {}; }
  bool PostTask(IJSApiCefTask* task) override { return {}; }
  bool PostDelayedTask(IJSApiCefTask* task, int64_t delayMs) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefTaskRunner> {
  using type = TestHostTaskRunner;
};

class TestHostRequest : public TestHostObject<IJSApiCefRequest> {
 public:
  bool IsReadOnly() override { return {}; }
  QString GetURL() override { return {}; }
  HRESULT SetURL(const QString& url) override { return {}; }
  QString GetMethod() override { return {}; }
  HRESULT SetMethod(const QString& method) override { return {}; }
  HRESULT SetReferrer(const QString& referrerUrl, int32_t policy) override { return {}; }
  QString GetReferrerURL() override { return {}; }
  int32_t GetReferrerPolicy() override { return {}; }
  HRESULT GetPostData(IJSApiCefPostData** out) override { return {}; }
  HRESULT SetPostData(IJSApiCefPostData* postData) override { return {}; }
  HRESULT GetHeaderMap(std::multimap<QString, QString>& headers) override { return {}; }
  HRESULT SetHeaderMap(const std::multimap<QString, QString>& headers) override { return {}; }
  HRESULT Set(const QString& url, const QString& method, IJSApiCefPostData* postData, const std::multimap<QString, QString>& headers) override { return {}; }
  int32_t GetFlags() override { return {}; }
  HRESULT SetFlags(int32_t flags) override { return {}; }
  QString GetFirstPartyForCookies() override { return {}; }
  HRESULT SetFirstPartyForCookies(const QString& url) override { return {}; }
  int32_t GetResourceType() override { return {}; }
  int32_t GetTransitionType() override { return {}; }
  uint64_t GetIdentifier() override { return {}; }
  int64_t RequestExtension1() override { return {}; }
  QString RequestExtension2() override { return {}; }
  int32_t RequestExtension3() override { return {}; }
  HRESULT SetHeaderByName(const QString& name, const QString& value, bool overwrite) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefRequest> {
  using type = TestHostRequest;
};

class TestHostPostData : public TestHostObject<IJSApiCefPostData> {
 public:
  bool IsReadOnly() override { return {}; }
  bool HasExcludedElements() override { return {}; }
  uint32_t GetElementCount() override { return {}; }
  HRESULT GetElements(std::vector<IJSApiCefPostDataElement*>& elements) override { return {}; }
  bool RemoveElement(IJSApiCefPostDataElement* element) override { return {}; }
  bool AddElement(IJSApiCefPostDataElement* element) override { return {}; }
  HRESULT RemoveElements() override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefPostData> {
  using type = TestHostPostData;
};

class TestHostPostDataElement : public TestHostObject<IJSApiCefPostDataElement> {
 public:
  bool IsReadOnly() override { return {}; }
  HRESULT SetToEmpty() override { return {}; }
  HRESULT SetToFile(const QString& fileName) override { return {}; }
  HRESULT SetToBytes(uint32_t size, const void* bytes) override { return {}; }
  int32_t GetType() override { return {}; }
  QString GetFile() override { return {}; }
  uint32_t GetBytesCount() override { return {}; }
  uint32_t GetBytes(uint32_t size, void* bytes) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefPostDataElement> {
  using type = TestHostPostDataElement;
};

class TestHostResponse : public TestHostObject<IJSApiCefResponse> {
 public:
  bool IsReadOnly() override { return {}; }
  int32_t GetError() override { return {}; }
  HRESULT SetError(int32_t error) override { return {}; }
  int32_t GetStatus() override { return {}; }
  HRESULT SetStatus(int32_t status) override { return {}; }
  QString GetStatusText() override { return {}; }
  HRESULT SetStatusText(const QString& text) override { return {}; }
  QString GetMimeType() override { return {}; }
  HRESULT SetMimeType(const QString& mimeType) override { return {}; }
  QString GetHeaderByName(const QString& name) override { return {}; }
  HRESULT GetHeaderMap(std::multimap<QString, QString>& headers) override { return {}; }
  HRESULT SetHeaderMap(const std::multimap<QString, QString>& headers) override { return {}; }
  QString GetURL() override { return {}; }
  HRESULT SetURL(const QString& url) override { return {}; }
  int64_t ResponseExtension1() override { return {}; }
  QString ResponseExtension2() override { return {}; }
  int32_t ResponseExtension3() override { return {}; }
  int32_t ResponseExtension4() override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefResponse> {
  using type = TestHostResponse;
};

class TestHostRequestContext : public TestHostObject<IJSApiCefRequestContext> {
 public:
  bool IsSame(IJSApiCefRequestContext* other) override { return {}; }
  bool IsSharingWith(IJSApiCefRequestContext* other) override { return {}; }
  bool IsGlobal() override { return {}; }
  HRESULT GetHandler(IJSApiCefRequestContextHandler** out) override { return {}; }
  QString GetCachePath() override { return {}; }
  HRESULT GetCookieManager(IJSApiCefCompletionCallback* callback, IJSApiCefCookieManager** out) override { return {}; }
  bool RegisterSchemeHandlerFactory(const QString& schemeName, const QString& domainName, IJSApiCefSchemeHandlerFactory* factory) override { return {}; }
  bool ClearSchemeHandlerFactories() override { return {}; }
  HRESULT PurgePluginListCache(bool reloadPages) override { return {}; }
  bool HasPreference(const QString& name) override { return {}; }
  HRESULT GetPreference(const QString& name, IJSApiCefValue** out) override { return {}; }
  HRESULT GetAllPreferences(bool includeDefaults, IJSApiCefDictionaryValue** out) override { return {}; }
  bool CanSetPreference(const QString& name) override { return {}; }
  bool SetPreference(const QString& name, IJSApiCefValue* value, QString& error) override { return {}; }
  HRESULT ClearCertificateExceptions(IJSApiCefCompletionCallback* callback) override { return {}; }
  HRESULT CloseAllConnections(IJSApiCefCompletionCallback* callback) override { return {}; }
  HRESULT ResolveHost(const QString& origin, IJSApiCefResolveCallback* callback) override { return {}; }
  int32_t ResolveHostCached(const QString& origin, std::vector<QString>& resolvedIps) override { return {}; }
  HRESULT LoadExtension(const QString& rootDirectory, IJSApiCefDictionaryValue* manifest, IUnknown* handler) override { return {}; }
  bool DidLoadExtension(const QString& extensionId) override { return {}; }
  bool HasExtension(const QString& extensionId) override { return {}; }
  bool GetExtensions(std::vector<QString>& extensionIds) override { return {}; }
  HRESULT GetExtension(const QString& extensionId, IUnknown** out) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefRequestContext> {
  using type = TestHostRequestContext;
};

class TestHostCallback : public TestHostObject<IJSApiCefCallback> {
 public:
  HRESULT Continue() override { return {}; }
  HRESULT Cancel() override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefCallback> {
  using type = TestHostCallback;
};

class TestHostStreamReader : public TestHostReading<IJSApiCefStreamReader> {};
template <>
struct TestHostOf<IJSApiCefStreamReader> {
  using type = TestHostStreamReader;
};

class TestHostStreamWriter : public TestHostWriting<IJSApiCefStreamWriter> {};
template <>
struct TestHostOf<IJSApiCefStreamWriter> {
  using type = TestHostStreamWriter;
};

class TestHostDragData : public TestHostObject<IJSApiCefDragData> {
 public:
  HRESULT Clone(IJSApiCefDragData** out) override { return {}; }
  bool IsReadOnly() override { return {}; }
  bool IsLink() override { return {}; }
  bool IsFragment() override { return {}; }
  bool IsFile() override { return {}; }
  QString GetLinkURL() override { return {}; }
  QString GetLinkTitle() override { return {}; }
  QString GetLinkMetadata() override { return {}; }
  QString GetFragmentText() override { return {}; }
  QString GetFragmentHtml() override { return {}; }
  QString GetFragmentBaseURL() override { return {}; }
  QString GetFileName() override { return {}; }
  uint32_t GetFileContents(IJSApiCefStreamWriter* writer) override { return {}; }
  bool GetFileNames(std::vector<QString>& names) override { return {}; }
  HRESULT SetLinkURL(const QString& url) override { return {}; }
  HRESULT SetLinkTitle(const QString& title) override { return {}; }
  HRESULT SetLinkMetadata(const QString& data) override { return {}; }
  HRESULT SetFragmentText(const QString& text) override { return {}; }
  HRESULT SetFragmentHtml(const QString& html) override { return {}; }
  HRESULT SetFragmentBaseURL(const QString& baseUrl) override { return {}; }
  HRESULT ResetFileContents() override { return {}; }
  HRESULT AddFile(const QString& path, const QString& displayName) override { return {}; }
  HRESULT GetImage(IJSApiCefImage** out) override { return {}; }
  JSApiCefPoint GetImageHotspot() override { return {}; }
  bool HasImage() override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefDragData> {
  using type = TestHostDragData;
};

class TestHostImage : public TestHostObject<IJSApiCefImage> {
 public:
  bool IsEmpty() override { return {}; }
  bool IsSame(IJSApiCefImage* other) override { return {}; }
  bool AddBitmap(float scaleFactor, int32_t pixelWidth, int32_t pixelHeight, int32_t colorType, int32_t alphaType, const void* pixelData, uint32_t pixelDataSize) override { return {}; }
  bool AddPNG(float scaleFactor, const void* pngData, uint32_t pngDataSize) override { return {}; }
  bool AddJPEG(float scaleFactor, const void* jpegData, uint32_t jpegDataSize) override { return {}; }
  uint32_t GetWidth() override { return {}; }
  uint32_t GetHeight() override { return {}; }
  bool HasRepresentation(float scaleFactor) override { return {}; }
  bool RemoveRepresentation(float scaleFactor) override { return {}; }
  bool GetRepresentationInfo(float scaleFactor, float* actualScaleFactor, int32_t* pixelWidth, int32_t* pixelHeight) override { return {}; }
  HRESULT GetAsBitmap(float scaleFactor, int32_t colorType, int32_t alphaType, int32_t* pixelWidth, int32_t* pixelHeight, IJSApiCefBinaryValue** out) override { return {}; }
  HRESULT GetAsPNG(float scaleFactor, bool withTransparency, int32_t* pixelWidth, int32_t* pixelHeight, IJSApiCefBinaryValue** out) override { return {}; }
  HRESULT GetAsJPEG(float scaleFactor, int32_t quality, int32_t* pixelWidth, int32_t* pixelHeight, IJSApiCefBinaryValue** out) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefImage> {
  using type = TestHostImage;
};

class TestHostProcessMessage : public TestHostObject<IJSApiCefProcessMessage> {
 public:
  bool IsValid() override { return {}; }
  bool IsReadOnly() override { return {}; }
  HRESULT Copy(IJSApiCefProcessMessage** out) override { return {}; }
  QString GetName() override { return {}; }
  HRESULT GetArgumentList(IJSApiCefListValue** out) override { return {}; }
};
template <>
struct TestHostOf<IJSApiCefProcessMessage> {
  using type = TestHostProcessMessage;
};

#pragma GCC diagnostic pop
