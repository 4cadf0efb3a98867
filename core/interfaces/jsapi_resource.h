// Resource loading and streams as the host sees them: resource handlers (one interface for CEF's and
// the host's), the host's resource request handler, scheme handler factory and response filter, CEF's
// stream readers and writers and the host's read and write handlers. Sizes and counts of the streams
// are unsigned 32-bit.
#pragma once

#include <cstdint>

#include <QString>
#include <windows.h>

#include "jsapi_forward.h"
#include "jsapi_iid.h"

// A resource handler, either CEF's (the stream resource handlers the service creates) or the host's.
// Slots 3 to 8 follow an older CEF handler; Open, Skip and Read of the current one come last.
struct IJSApiCefResourceHandler : public IUnknown {
  virtual bool ProcessRequest(IJSApiCefRequest* request, IJSApiCefCallback* callback) = 0;
  // redirectUrl holds CEF's redirect URL after the call (empty when none).
  virtual HRESULT GetResponseHeaders(IJSApiCefResponse* response, int64_t* responseLength, QString* redirectUrl) = 0;
  virtual bool ReadResponse(void* dataOut, int32_t bytesToRead, int32_t* bytesRead, IJSApiCefCallback* callback) = 0;
  // Placeholders of the older handler: false without looking at the argument, never called by CEF.
  virtual bool CanGetCookie(const void* cookie) = 0;
  virtual bool CanSetCookie(const void* cookie) = 0;
  virtual HRESULT Cancel() = 0;
  virtual bool Open(IJSApiCefRequest* request, bool* handleRequest, IJSApiCefCallback* callback) = 0;
  virtual bool Skip(int64_t bytesToSkip, int64_t* bytesSkipped, IJSApiCefResourceSkipCallback* callback) = 0;
  virtual bool Read(void* dataOut, int32_t bytesToRead, int32_t* bytesRead, IJSApiCefResourceReadCallback* callback) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefResourceHandler, "AD1037F7-2CEC-47D0-B158-B96B7A500367");

// Host-implemented: the handler of one network request. HRESULTs are not used; results travel through
// the out-parameters, which start as noted. Called on CEF's IO thread, except OnResourceLoadComplete,
// which always arrives on the UI thread.
struct IJSApiCefResourceRequestHandler : public IUnknown {
  // filter starts null.
  virtual HRESULT GetCookieAccessFilter(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                        IJSApiCefCookieAccessFilter** filter) = 0;
  // result starts 1: 0 cancel, 1 continue, 2 continue later through the callback.
  virtual HRESULT OnBeforeResourceLoad(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                       IJSApiCefRequestCallback* callback, int32_t* result) = 0;
  // handler starts null: CEF then loads the request itself.
  virtual HRESULT GetResourceHandler(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                     IJSApiCefResourceHandler** handler) = 0;
  // newUrl is a copy of CEF's new URL; it is not read back.
  virtual HRESULT OnResourceRedirect(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                     IJSApiCefResponse* response, QString* newUrl) = 0;
  // result starts false; true restarts the request.
  virtual HRESULT OnResourceResponse(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                     IJSApiCefResponse* response, bool* result) = 0;
  // filter starts null.
  virtual HRESULT GetResourceResponseFilter(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                            IJSApiCefRequest* request, IJSApiCefResponse* response,
                                            IJSApiCefResponseFilter** filter) = 0;
  virtual HRESULT OnResourceLoadComplete(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                         IJSApiCefResponse* response, int32_t status,
                                         int64_t receivedContentLength) = 0;
  // allowOsExecution is CEF's own flag.
  virtual HRESULT OnProtocolExecution(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                      bool* allowOsExecution) = 0;
};

// Host-implemented: makes the resource handler of a request to a registered scheme and domain; the
// result is not used, only handler (which starts null).
struct IJSApiCefSchemeHandlerFactory : public IUnknown {
  virtual HRESULT Create(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& schemeName,
                         IJSApiCefRequest* request, IJSApiCefResourceHandler** handler) = 0;
};

// Host-implemented: filters a response body in chunks, by CEF's response filter contract.
struct IJSApiCefResponseFilter : public IUnknown {
  // false: the filter is not installed.
  virtual bool InitFilter() = 0;
  // CEF's status: 0 need more data, 1 done, 2 error.
  virtual int32_t Filter(void* dataIn, uint32_t dataInSize, uint32_t* dataInRead, void* dataOut, uint32_t dataOutSize,
                         uint32_t* dataOutWritten) = 0;
};

// A CEF stream reader, in CEF's order.
struct IJSApiCefStreamReader : public IUnknown {
  virtual uint32_t Read(void* ptr, uint32_t size, uint32_t n) = 0;
  virtual int32_t Seek(int64_t offset, int32_t whence) = 0;
  virtual int64_t Tell() = 0;
  virtual int32_t Eof() = 0;
  virtual bool MayBlock() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefStreamReader, "10B3BA7F-AC34-467F-AF01-CC9D86F70746");

// A CEF stream writer, in CEF's order.
struct IJSApiCefStreamWriter : public IUnknown {
  virtual uint32_t Write(const void* ptr, uint32_t size, uint32_t n) = 0;
  virtual int32_t Seek(int64_t offset, int32_t whence) = 0;
  virtual int64_t Tell() = 0;
  virtual int32_t Flush() = 0;
  virtual bool MayBlock() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefStreamWriter, "7131083E-B513-4DA2-B2DC-C8C8EF6127A3");

// Host-implemented: the data source of a CEF stream reader.
struct IJSApiCefReadHandler : public IUnknown {
  virtual uint32_t Read(void* ptr, uint32_t size, uint32_t n) = 0;
  virtual int32_t Seek(int64_t offset, int32_t whence) = 0;
  virtual int64_t Tell() = 0;
  virtual int32_t Eof() = 0;
  virtual bool MayBlock() = 0;
};

// Host-implemented: the sink of a CEF stream writer.
struct IJSApiCefWriteHandler : public IUnknown {
  virtual uint32_t Write(const void* ptr, uint32_t size, uint32_t n) = 0;
  virtual int32_t Seek(int64_t offset, int32_t whence) = 0;
  virtual int64_t Tell() = 0;
  virtual int32_t Flush() = 0;
  virtual bool MayBlock() = 0;
};
