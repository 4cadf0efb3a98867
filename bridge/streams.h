// The stream reader and writer wrappers and the adapters of the host's read and write handlers. Every
// method passes straight through on the caller's thread; results are plain values.
#pragma once

#include "bridge/adapter_family.h"
#include "bridge/resource_api.h"
#include "bridge/wrapper_family.h"
#include "include/cef_stream.h"

class XJSStreamReader : public XJSCefWrapper<CefStreamReader, IJSApiCefStreamReader> {
 public:
  uint32_t Read(void* ptr, uint32_t size, uint32_t n) override;
  int32_t Seek(int64_t offset, int32_t whence) override;
  int64_t Tell() override;
  int32_t Eof() override;
  bool MayBlock() override;
};

class XJSStreamWriter : public XJSCefWrapper<CefStreamWriter, IJSApiCefStreamWriter> {
 public:
  uint32_t Write(const void* ptr, uint32_t size, uint32_t n) override;
  int32_t Seek(int64_t offset, int32_t whence) override;
  int64_t Tell() override;
  int32_t Flush() override;
  bool MayBlock() override;
};

// The host's data source under a CEF stream reader. CEF's sizes beyond 32 bits reach the host clamped,
// and CEF hears of no more than the n elements it asked for, whatever the host answers.
class XJSCefReadHandler : public XJSCefAdapter<CefReadHandler, IJSApiCefReadHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  size_t Read(void* ptr, size_t size, size_t n) override;
  int Seek(int64 offset, int whence) override;
  int64 Tell() override;
  int Eof() override;
  bool MayBlock() override;
};

// The host's sink under a CEF stream writer, bounded as the read handler is.
class XJSCefWriteHandler : public XJSCefAdapter<CefWriteHandler, IJSApiCefWriteHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  size_t Write(const void* ptr, size_t size, size_t n) override;
  int Seek(int64 offset, int whence) override;
  int64 Tell() override;
  int Flush() override;
  bool MayBlock() override;
};
