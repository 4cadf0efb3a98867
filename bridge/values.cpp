// The value wrappers' methods: each is one call of the CEF method of its name.
#include "bridge/values.h"

#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"

namespace {

// CEF's sizes as the host's 32-bit ones: exact on the home platform, where size_t is 32 bits wide.
uint32_t hostSize(size_t size) { return static_cast<uint32_t>(size); }

int32_t hostType(CefValueType type) { return static_cast<int32_t>(type); }

}  // namespace

bool XJSBinaryValue::IsValid() { return cef()->IsValid(); }

bool XJSBinaryValue::IsOwned() { return cef()->IsOwned(); }

bool XJSBinaryValue::IsSame(IJSApiCefBinaryValue* other) { return cef()->IsSame(unwrapCefBinaryValue(other)); }

bool XJSBinaryValue::IsEqual(IJSApiCefBinaryValue* other) { return cef()->IsEqual(unwrapCefBinaryValue(other)); }

HRESULT XJSBinaryValue::Copy(IJSApiCefBinaryValue** out) { return wrapCefBinaryValue(cef()->Copy(), out); }

uint32_t XJSBinaryValue::GetSize() { return hostSize(cef()->GetSize()); }

uint32_t XJSBinaryValue::GetData(void* buffer, uint32_t bufferSize, uint32_t dataOffset) {
  // No more than bufferSize bytes are copied, so the count fits.
  return hostSize(cef()->GetData(buffer, bufferSize, dataOffset));
}

bool XJSDictionary::SetString(const QString& key, const QString& value) {
  return cef()->SetString(toCefString(key), toCefString(value));
}

QString XJSDictionary::GetString(const QString& key) { return fromCefString(cef()->GetString(toCefString(key))); }

bool XJSDictionary::SetInt(const QString& key, int32_t value) { return cef()->SetInt(toCefString(key), value); }

int32_t XJSDictionary::GetInt(const QString& key) { return cef()->GetInt(toCefString(key)); }

bool XJSDictionary::SetBool(const QString& key, bool value) { return cef()->SetBool(toCefString(key), value); }

bool XJSDictionary::GetBool(const QString& key) { return cef()->GetBool(toCefString(key)); }

bool XJSDictionary::SetDouble(const QString& key, double value) { return cef()->SetDouble(toCefString(key), value); }

double XJSDictionary::GetDouble(const QString& key) { return cef()->GetDouble(toCefString(key)); }

bool XJSDictionary::SetDictionary(const QString& key, IJSApiCefDictionaryValue* value) {
  return cef()->SetDictionary(toCefString(key), unwrapCefDictionaryValue(value));
}

HRESULT XJSDictionary::GetDictionary(const QString& key, IJSApiCefDictionaryValue** out) {
  return wrapCefDictionaryValue(cef()->GetDictionary(toCefString(key)), out);
}

bool XJSDictionary::SetList(const QString& key, IJSApiCefListValue* value) {
  return cef()->SetList(toCefString(key), unwrapCefListValue(value));
}

HRESULT XJSDictionary::GetList(const QString& key, IJSApiCefListValue** out) {
  return wrapCefListValue(cef()->GetList(toCefString(key)), out);
}

HRESULT XJSDictionary::GetBinary(const QString& key, IJSApiCefBinaryValue** out) {
  return wrapCefBinaryValue(cef()->GetBinary(toCefString(key)), out);
}

bool XJSDictionary::SetBinary(const QString& key, IJSApiCefBinaryValue* value) {
  return cef()->SetBinary(toCefString(key), unwrapCefBinaryValue(value));
}

bool XJSDictionary::HasKey(const QString& key) { return cef()->HasKey(toCefString(key)); }

bool XJSDictionary::Remove(const QString& key) { return cef()->Remove(toCefString(key)); }

int32_t XJSDictionary::GetType(const QString& key) { return hostType(cef()->GetType(toCefString(key))); }

bool XJSDictionary::GetKeys(std::vector<QString>* keys) {
  // CEF fills a vector it is given by reference: with none to append to there is nothing to ask.
  if (!keys) return false;
  CefDictionaryValue::KeyList cefKeys;
  if (!cef()->GetKeys(cefKeys)) return false;
  keys->reserve(keys->size() + cefKeys.size());
  for (const CefString& key : cefKeys) keys->push_back(fromCefString(key));
  return true;
}

uint32_t XJSDictionary::GetSize() { return hostSize(cef()->GetSize()); }

bool XJSDictionary::Clear() { return cef()->Clear(); }

bool XJSDictionary::IsValid() { return cef()->IsValid(); }

HRESULT XJSDictionary::Copy(bool excludeEmptyChildren, IJSApiCefDictionaryValue** out) {
  return wrapCefDictionaryValue(cef()->Copy(excludeEmptyChildren), out);
}

bool XJSListValue::IsValid() { return cef()->IsValid(); }

bool XJSListValue::IsOwned() { return cef()->IsOwned(); }

bool XJSListValue::IsReadOnly() { return cef()->IsReadOnly(); }

bool XJSListValue::IsSame(IJSApiCefListValue* other) { return cef()->IsSame(unwrapCefListValue(other)); }

bool XJSListValue::IsEqual(IJSApiCefListValue* other) { return cef()->IsEqual(unwrapCefListValue(other)); }

HRESULT XJSListValue::Copy(IJSApiCefListValue** out) { return wrapCefListValue(cef()->Copy(), out); }

bool XJSListValue::SetSize(uint32_t size) { return cef()->SetSize(size); }

uint32_t XJSListValue::GetSize() { return hostSize(cef()->GetSize()); }

bool XJSListValue::Clear() { return cef()->Clear(); }

bool XJSListValue::Remove(uint32_t index) { return cef()->Remove(index); }

int32_t XJSListValue::GetType(uint32_t index) { return hostType(cef()->GetType(index)); }

HRESULT XJSListValue::GetValue(uint32_t index, IJSApiCefValue** out) { return wrapCefValue(cef()->GetValue(index), out); }

bool XJSListValue::GetBool(uint32_t index) { return cef()->GetBool(index); }

int32_t XJSListValue::GetInt(uint32_t index) { return cef()->GetInt(index); }

double XJSListValue::GetDouble(uint32_t index) { return cef()->GetDouble(index); }

QString XJSListValue::GetString(uint32_t index) { return fromCefString(cef()->GetString(index)); }

HRESULT XJSListValue::GetBinary(uint32_t index, IJSApiCefBinaryValue** out) {
  return wrapCefBinaryValue(cef()->GetBinary(index), out);
}

HRESULT XJSListValue::GetDictionary(uint32_t index, IJSApiCefDictionaryValue** out) {
  return wrapCefDictionaryValue(cef()->GetDictionary(index), out);
}

HRESULT XJSListValue::GetList(uint32_t index, IJSApiCefListValue** out) {
  return wrapCefListValue(cef()->GetList(index), out);
}

bool XJSListValue::SetValue(uint32_t index, IJSApiCefValue* value) { return cef()->SetValue(index, unwrapCefValue(value)); }

bool XJSListValue::SetNull(uint32_t index) { return cef()->SetNull(index); }

bool XJSListValue::SetBool(uint32_t index, bool value) { return cef()->SetBool(index, value); }

bool XJSListValue::SetInt(uint32_t index, int32_t value) { return cef()->SetInt(index, value); }

bool XJSListValue::SetDouble(uint32_t index, double value) { return cef()->SetDouble(index, value); }

bool XJSListValue::SetString(uint32_t index, const QString& value) { return cef()->SetString(index, toCefString(value)); }

bool XJSListValue::SetBinary(uint32_t index, IJSApiCefBinaryValue* value) {
  return cef()->SetBinary(index, unwrapCefBinaryValue(value));
}

bool XJSListValue::SetDictionary(uint32_t index, IJSApiCefDictionaryValue* value) {
  return cef()->SetDictionary(index, unwrapCefDictionaryValue(value));
}

bool XJSListValue::SetList(uint32_t index, IJSApiCefListValue* value) {
  return cef()->SetList(index, unwrapCefListValue(value));
}

bool XJSValue::IsValid() { return cef()->IsValid(); }

bool XJSValue::IsOwned() { return cef()->IsOwned(); }

bool XJSValue::IsReadOnly() { return cef()->IsReadOnly(); }

bool XJSValue::IsSame(IJSApiCefValue* other) { return cef()->IsSame(unwrapCefValue(other)); }

bool XJSValue::IsEqual(IJSApiCefValue* other) { return cef()->IsEqual(unwrapCefValue(other)); }

HRESULT XJSValue::Copy(IJSApiCefValue** out) { return wrapCefValue(cef()->Copy(), out); }

int32_t XJSValue::GetType() { return hostType(cef()->GetType()); }

bool XJSValue::GetBool() { return cef()->GetBool(); }

int32_t XJSValue::GetInt() { return cef()->GetInt(); }

double XJSValue::GetDouble() { return cef()->GetDouble(); }

QString XJSValue::GetString() { return fromCefString(cef()->GetString()); }

HRESULT XJSValue::GetBinary(IJSApiCefBinaryValue** out) { return wrapCefBinaryValue(cef()->GetBinary(), out); }

HRESULT XJSValue::GetDictionary(IJSApiCefDictionaryValue** out) {
  return wrapCefDictionaryValue(cef()->GetDictionary(), out);
}

HRESULT XJSValue::GetList(IJSApiCefListValue** out) { return wrapCefListValue(cef()->GetList(), out); }

bool XJSValue::SetNull() { return cef()->SetNull(); }

bool XJSValue::SetBool(bool value) { return cef()->SetBool(value); }

bool XJSValue::SetInt(int32_t value) { return cef()->SetInt(value); }

bool XJSValue::SetDouble(double value) { return cef()->SetDouble(value); }

bool XJSValue::SetString(const QString& value) { return cef()->SetString(toCefString(value)); }

bool XJSValue::SetBinary(IJSApiCefBinaryValue* value) { return cef()->SetBinary(unwrapCefBinaryValue(value)); }

bool XJSValue::SetDictionary(IJSApiCefDictionaryValue* value) {
  return cef()->SetDictionary(unwrapCefDictionaryValue(value));
}

bool XJSValue::SetList(IJSApiCefListValue* value) { return cef()->SetList(unwrapCefListValue(value)); }
