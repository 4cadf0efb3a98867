// The stream wrappers' methods and the read and write handler adapters.
#include "bridge/streams.h"

#include <algorithm>

#include "bridge/host_call.h"
#include "bridge/host_count.h"

// CEF transfers at most n elements, so its count fits the host's.
uint32_t XJSStreamReader::Read(void* ptr, uint32_t size, uint32_t n) {
  return static_cast<uint32_t>(cef()->Read(ptr, size, n));
}

int32_t XJSStreamReader::Seek(int64_t offset, int32_t whence) { return cef()->Seek(offset, whence); }

int64_t XJSStreamReader::Tell() { return cef()->Tell(); }

int32_t XJSStreamReader::Eof() { return cef()->Eof(); }

bool XJSStreamReader::MayBlock() { return cef()->MayBlock(); }

uint32_t XJSStreamWriter::Write(const void* ptr, uint32_t size, uint32_t n) {
  return static_cast<uint32_t>(cef()->Write(ptr, size, n));
}

int32_t XJSStreamWriter::Seek(int64_t offset, int32_t whence) { return cef()->Seek(offset, whence); }

int64_t XJSStreamWriter::Tell() { return cef()->Tell(); }

int32_t XJSStreamWriter::Flush() { return cef()->Flush(); }

bool XJSStreamWriter::MayBlock() { return cef()->MayBlock(); }

size_t XJSCefReadHandler::Read(void* ptr, size_t size, size_t n) {
  const uint32_t count = toHostCount(n);
  // CEF consumes its buffer by the count: never more than it asked for.
  return std::min(callHost(host(), &IJSApiCefReadHandler::Read, ptr, toHostCount(size), count), count);
}

int XJSCefReadHandler::Seek(int64 offset, int whence) {
  return callHost(host(), &IJSApiCefReadHandler::Seek, offset, whence);
}

int64 XJSCefReadHandler::Tell() { return callHost(host(), &IJSApiCefReadHandler::Tell); }

int XJSCefReadHandler::Eof() { return callHost(host(), &IJSApiCefReadHandler::Eof); }

bool XJSCefReadHandler::MayBlock() { return callHost(host(), &IJSApiCefReadHandler::MayBlock); }

size_t XJSCefWriteHandler::Write(const void* ptr, size_t size, size_t n) {
  const uint32_t count = toHostCount(n);
  return std::min(callHost(host(), &IJSApiCefWriteHandler::Write, ptr, toHostCount(size), count), count);
}

int XJSCefWriteHandler::Seek(int64 offset, int whence) {
  return callHost(host(), &IJSApiCefWriteHandler::Seek, offset, whence);
}

int64 XJSCefWriteHandler::Tell() { return callHost(host(), &IJSApiCefWriteHandler::Tell); }

int XJSCefWriteHandler::Flush() { return callHost(host(), &IJSApiCefWriteHandler::Flush); }

bool XJSCefWriteHandler::MayBlock() { return callHost(host(), &IJSApiCefWriteHandler::MayBlock); }
