// Streams: readers and writers over files, memory or handlers the application supplies.
#pragma once

#include <cstdio>

#include "include/cef_base.h"

// A source the application implements; CefStreamReader::CreateForHandler reads through it.
class CefReadHandler : public virtual CefBaseRefCounted {
 public:
  virtual size_t Read(void* ptr, size_t size, size_t n) = 0;
  // whence: SEEK_SET, SEEK_CUR or SEEK_END; 0 on success.
  virtual int Seek(int64 offset, int whence) = 0;
  virtual int64 Tell() = 0;
  virtual int Eof() = 0;
  // true when reads may block (the stream is then read off the IO thread).
  virtual bool MayBlock() = 0;
};

class CefStreamReader : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefStreamReader> CreateForFile(const CefString& fileName);
  static CefRefPtr<CefStreamReader> CreateForData(void* data, size_t size);
  static CefRefPtr<CefStreamReader> CreateForHandler(CefRefPtr<CefReadHandler> handler);

  virtual size_t Read(void* ptr, size_t size, size_t n) = 0;
  virtual int Seek(int64 offset, int whence) = 0;
  virtual int64 Tell() = 0;
  virtual int Eof() = 0;
  virtual bool MayBlock() = 0;
};

class CefWriteHandler : public virtual CefBaseRefCounted {
 public:
  virtual size_t Write(const void* ptr, size_t size, size_t n) = 0;
  virtual int Seek(int64 offset, int whence) = 0;
  virtual int64 Tell() = 0;
  virtual int Flush() = 0;
  virtual bool MayBlock() = 0;
};

class CefStreamWriter : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefStreamWriter> CreateForFile(const CefString& fileName);
  static CefRefPtr<CefStreamWriter> CreateForHandler(CefRefPtr<CefWriteHandler> handler);

  virtual size_t Write(const void* ptr, size_t size, size_t n) = 0;
  virtual int Seek(int64 offset, int whence) = 0;
  virtual int64 Tell() = 0;
  virtual int Flush() = 0;
  virtual bool MayBlock() = 0;
};
