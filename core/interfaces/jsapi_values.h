// CEF's generic values as the host sees them: binary blobs, dictionaries, lists and single values.
// Indices and sizes are unsigned 32-bit; a value type is CEF's cef_value_type_t (0 invalid to 8 list).
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <windows.h>

#include "jsapi_forward.h"
#include "jsapi_iid.h"

// CefBinaryValue, in CEF's order.
struct IJSApiCefBinaryValue : public IUnknown {
  virtual bool IsValid() = 0;
  virtual bool IsOwned() = 0;
  virtual bool IsSame(IJSApiCefBinaryValue* other) = 0;
  virtual bool IsEqual(IJSApiCefBinaryValue* other) = 0;
  virtual HRESULT Copy(IJSApiCefBinaryValue** out) = 0;
  virtual uint32_t GetSize() = 0;
  // The number of bytes copied.
  virtual uint32_t GetData(void* buffer, uint32_t bufferSize, uint32_t dataOffset) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefBinaryValue, "B8A9DEC4-0D57-4A94-B61B-7553A6B85A4B");

// CefDictionaryValue, in an order of its own; IsOwned, IsReadOnly, IsSame, IsEqual, GetValue,
// SetValue and SetNull are not offered.
struct IJSApiCefDictionaryValue : public IUnknown {
  virtual bool SetString(const QString& key, const QString& value) = 0;
  virtual QString GetString(const QString& key) = 0;
  virtual bool SetInt(const QString& key, int32_t value) = 0;
  virtual int32_t GetInt(const QString& key) = 0;
  virtual bool SetBool(const QString& key, bool value) = 0;
  virtual bool GetBool(const QString& key) = 0;
  virtual bool SetDouble(const QString& key, double value) = 0;
  virtual double GetDouble(const QString& key) = 0;
  virtual bool SetDictionary(const QString& key, IJSApiCefDictionaryValue* value) = 0;
  virtual HRESULT GetDictionary(const QString& key, IJSApiCefDictionaryValue** out) = 0;
  virtual bool SetList(const QString& key, IJSApiCefListValue* value) = 0;
  virtual HRESULT GetList(const QString& key, IJSApiCefListValue** out) = 0;
  virtual HRESULT GetBinary(const QString& key, IJSApiCefBinaryValue** out) = 0;
  virtual bool SetBinary(const QString& key, IJSApiCefBinaryValue* value) = 0;
  virtual bool HasKey(const QString& key) = 0;
  virtual bool Remove(const QString& key) = 0;
  virtual int32_t GetType(const QString& key) = 0;
  // Appends the keys; the vector is not cleared first.
  virtual bool GetKeys(std::vector<QString>* keys) = 0;
  virtual uint32_t GetSize() = 0;
  virtual bool Clear() = 0;
  virtual bool IsValid() = 0;
  virtual HRESULT Copy(bool excludeEmptyChildren, IJSApiCefDictionaryValue** out) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefDictionaryValue, "49B450CF-2792-4B6A-80E9-9BB37A99B42F");

// CefListValue, in CEF's order.
struct IJSApiCefListValue : public IUnknown {
  virtual bool IsValid() = 0;
  virtual bool IsOwned() = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsSame(IJSApiCefListValue* other) = 0;
  virtual bool IsEqual(IJSApiCefListValue* other) = 0;
  virtual HRESULT Copy(IJSApiCefListValue** out) = 0;
  virtual bool SetSize(uint32_t size) = 0;
  virtual uint32_t GetSize() = 0;
  virtual bool Clear() = 0;
  virtual bool Remove(uint32_t index) = 0;
  virtual int32_t GetType(uint32_t index) = 0;
  virtual HRESULT GetValue(uint32_t index, IJSApiCefValue** out) = 0;
  virtual bool GetBool(uint32_t index) = 0;
  virtual int32_t GetInt(uint32_t index) = 0;
  virtual double GetDouble(uint32_t index) = 0;
  virtual QString GetString(uint32_t index) = 0;
  virtual HRESULT GetBinary(uint32_t index, IJSApiCefBinaryValue** out) = 0;
  virtual HRESULT GetDictionary(uint32_t index, IJSApiCefDictionaryValue** out) = 0;
  virtual HRESULT GetList(uint32_t index, IJSApiCefListValue** out) = 0;
  virtual bool SetValue(uint32_t index, IJSApiCefValue* value) = 0;
  virtual bool SetNull(uint32_t index) = 0;
  virtual bool SetBool(uint32_t index, bool value) = 0;
  virtual bool SetInt(uint32_t index, int32_t value) = 0;
  virtual bool SetDouble(uint32_t index, double value) = 0;
  virtual bool SetString(uint32_t index, const QString& value) = 0;
  virtual bool SetBinary(uint32_t index, IJSApiCefBinaryValue* value) = 0;
  virtual bool SetDictionary(uint32_t index, IJSApiCefDictionaryValue* value) = 0;
  virtual bool SetList(uint32_t index, IJSApiCefListValue* value) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefListValue, "7DBA02DC-863E-4301-826E-7DBE76821209");

// CefValue, in CEF's order.
struct IJSApiCefValue : public IUnknown {
  virtual bool IsValid() = 0;
  virtual bool IsOwned() = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsSame(IJSApiCefValue* other) = 0;
  virtual bool IsEqual(IJSApiCefValue* other) = 0;
  virtual HRESULT Copy(IJSApiCefValue** out) = 0;
  virtual int32_t GetType() = 0;
  virtual bool GetBool() = 0;
  virtual int32_t GetInt() = 0;
  virtual double GetDouble() = 0;
  virtual QString GetString() = 0;
  virtual HRESULT GetBinary(IJSApiCefBinaryValue** out) = 0;
  virtual HRESULT GetDictionary(IJSApiCefDictionaryValue** out) = 0;
  virtual HRESULT GetList(IJSApiCefListValue** out) = 0;
  virtual bool SetNull() = 0;
  virtual bool SetBool(bool value) = 0;
  virtual bool SetInt(int32_t value) = 0;
  virtual bool SetDouble(double value) = 0;
  virtual bool SetString(const QString& value) = 0;
  virtual bool SetBinary(IJSApiCefBinaryValue* value) = 0;
  virtual bool SetDictionary(IJSApiCefDictionaryValue* value) = 0;
  virtual bool SetList(IJSApiCefListValue* value) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefValue, "201E7A6F-C342-4C68-BCBD-3C677EE7C43E");
