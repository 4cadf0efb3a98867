// The wrappers of CEF's generic values. Each method calls the CEF method of its name on the held
// value and answers what CEF answers; object arguments are unwrapped (anything but a wrapper of the
// right class reaches CEF as null) and object results are wrapped. Where CEF's values share storage
// (a child handed out by its parent is a view into it, a value set into a container is owned by
// it) the wrappers pass that through unchanged.
#pragma once

#include "bridge/values_api.h"
#include "bridge/wrapper_family.h"
#include "include/cef_values.h"

class XJSBinaryValue : public XJSCefWrapper<CefBinaryValue, IJSApiCefBinaryValue> {
 public:
  bool IsValid() override;
  bool IsOwned() override;
  bool IsSame(IJSApiCefBinaryValue* other) override;
  bool IsEqual(IJSApiCefBinaryValue* other) override;
  HRESULT Copy(IJSApiCefBinaryValue** out) override;
  uint32_t GetSize() override;
  uint32_t GetData(void* buffer, uint32_t bufferSize, uint32_t dataOffset) override;
};

class XJSDictionary : public XJSCefWrapper<CefDictionaryValue, IJSApiCefDictionaryValue> {
 public:
  bool SetString(const QString& key, const QString& value) override;
  QString GetString(const QString& key) override;
  bool SetInt(const QString& key, int32_t value) override;
  int32_t GetInt(const QString& key) override;
  bool SetBool(const QString& key, bool value) override;
  bool GetBool(const QString& key) override;
  bool SetDouble(const QString& key, double value) override;
  double GetDouble(const QString& key) override;
  bool SetDictionary(const QString& key, IJSApiCefDictionaryValue* value) override;
  HRESULT GetDictionary(const QString& key, IJSApiCefDictionaryValue** out) override;
  bool SetList(const QString& key, IJSApiCefListValue* value) override;
  HRESULT GetList(const QString& key, IJSApiCefListValue** out) override;
  HRESULT GetBinary(const QString& key, IJSApiCefBinaryValue** out) override;
  bool SetBinary(const QString& key, IJSApiCefBinaryValue* value) override;
  bool HasKey(const QString& key) override;
  bool Remove(const QString& key) override;
  int32_t GetType(const QString& key) override;
  bool GetKeys(std::vector<QString>* keys) override;
  uint32_t GetSize() override;
  bool Clear() override;
  bool IsValid() override;
  HRESULT Copy(bool excludeEmptyChildren, IJSApiCefDictionaryValue** out) override;
};

class XJSListValue : public XJSCefWrapper<CefListValue, IJSApiCefListValue> {
 public:
  bool IsValid() override;
  bool IsOwned() override;
  bool IsReadOnly() override;
  bool IsSame(IJSApiCefListValue* other) override;
  bool IsEqual(IJSApiCefListValue* other) override;
  HRESULT Copy(IJSApiCefListValue** out) override;
  bool SetSize(uint32_t size) override;
  uint32_t GetSize() override;
  bool Clear() override;
  bool Remove(uint32_t index) override;
  int32_t GetType(uint32_t index) override;
  HRESULT GetValue(uint32_t index, IJSApiCefValue** out) override;
  bool GetBool(uint32_t index) override;
  int32_t GetInt(uint32_t index) override;
  double GetDouble(uint32_t index) override;
  QString GetString(uint32_t index) override;
  HRESULT GetBinary(uint32_t index, IJSApiCefBinaryValue** out) override;
  HRESULT GetDictionary(uint32_t index, IJSApiCefDictionaryValue** out) override;
  HRESULT GetList(uint32_t index, IJSApiCefListValue** out) override;
  bool SetValue(uint32_t index, IJSApiCefValue* value) override;
  bool SetNull(uint32_t index) override;
  bool SetBool(uint32_t index, bool value) override;
  bool SetInt(uint32_t index, int32_t value) override;
  bool SetDouble(uint32_t index, double value) override;
  bool SetString(uint32_t index, const QString& value) override;
  bool SetBinary(uint32_t index, IJSApiCefBinaryValue* value) override;
  bool SetDictionary(uint32_t index, IJSApiCefDictionaryValue* value) override;
  bool SetList(uint32_t index, IJSApiCefListValue* value) override;
};

class XJSValue : public XJSCefWrapper<CefValue, IJSApiCefValue> {
 public:
  bool IsValid() override;
  bool IsOwned() override;
  bool IsReadOnly() override;
  bool IsSame(IJSApiCefValue* other) override;
  bool IsEqual(IJSApiCefValue* other) override;
  HRESULT Copy(IJSApiCefValue** out) override;
  int32_t GetType() override;
  bool GetBool() override;
  int32_t GetInt() override;
  double GetDouble() override;
  QString GetString() override;
  HRESULT GetBinary(IJSApiCefBinaryValue** out) override;
  HRESULT GetDictionary(IJSApiCefDictionaryValue** out) override;
  HRESULT GetList(IJSApiCefListValue** out) override;
  bool SetNull() override;
  bool SetBool(bool value) override;
  bool SetInt(int32_t value) override;
  bool SetDouble(double value) override;
  bool SetString(const QString& value) override;
  bool SetBinary(IJSApiCefBinaryValue* value) override;
  bool SetDictionary(IJSApiCefDictionaryValue* value) override;
  bool SetList(IJSApiCefListValue* value) override;
};
