// The DOM node wrapper's methods: each forwards to CEF's node on the caller's thread.
#include "bridge/dom_menu.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"

int32_t XJSCefDOMNode::GetType() { return cef()->GetType(); }

bool XJSCefDOMNode::IsText() { return cef()->IsText(); }

bool XJSCefDOMNode::IsElement() { return cef()->IsElement(); }

bool XJSCefDOMNode::IsEditable() { return cef()->IsEditable(); }

bool XJSCefDOMNode::IsFormControlElement() { return cef()->IsFormControlElement(); }

QString XJSCefDOMNode::GetFormControlElementType() { return fromCefString(cef()->GetFormControlElementType()); }

bool XJSCefDOMNode::IsSame(IJSApiCefDOMNode* other) {
  // Reached through the internal interface: a host's own node or another class's wrapper is none.
  CefRefPtr<CefDOMNode> that = unwrapCefWith<XJSCefDOMNode>(other);
  return that && cef()->IsSame(that);
}

QString XJSCefDOMNode::GetName() { return fromCefString(cef()->GetName()); }

QString XJSCefDOMNode::GetValue() { return fromCefString(cef()->GetValue()); }

bool XJSCefDOMNode::SetValue(const QString& value) { return cef()->SetValue(toCefString(value)); }

QString XJSCefDOMNode::GetAsMarkup() { return fromCefString(cef()->GetAsMarkup()); }

HRESULT XJSCefDOMNode::GetDocument(IUnknown**) { return S_OK; }

HRESULT XJSCefDOMNode::GetParent(IJSApiCefDOMNode** out) { return wrapCefDOMNode(cef()->GetParent(), out); }

HRESULT XJSCefDOMNode::GetPreviousSibling(IJSApiCefDOMNode** out) {
  return wrapCefDOMNode(cef()->GetPreviousSibling(), out);
}

HRESULT XJSCefDOMNode::GetNextSibling(IJSApiCefDOMNode** out) { return wrapCefDOMNode(cef()->GetNextSibling(), out); }

bool XJSCefDOMNode::HasChildren() { return cef()->HasChildren(); }

HRESULT XJSCefDOMNode::GetFirstChild(IJSApiCefDOMNode** out) { return wrapCefDOMNode(cef()->GetFirstChild(), out); }

HRESULT XJSCefDOMNode::GetLastChild(IJSApiCefDOMNode** out) { return wrapCefDOMNode(cef()->GetLastChild(), out); }

QString XJSCefDOMNode::GetElementTagName() { return fromCefString(cef()->GetElementTagName()); }

bool XJSCefDOMNode::HasElementAttributes() { return cef()->HasElementAttributes(); }

bool XJSCefDOMNode::HasElementAttribute(const QString& name) {
  return cef()->HasElementAttribute(toCefString(name));
}

QString XJSCefDOMNode::GetElementAttribute(const QString& name) {
  return fromCefString(cef()->GetElementAttribute(toCefString(name)));
}

HRESULT XJSCefDOMNode::GetElementAttributes(std::map<QString, QString>& attributes) {
  CefDOMNode::AttributeMap cefAttributes;
  cef()->GetElementAttributes(cefAttributes);
  fromCefStringMap(cefAttributes, &attributes);
  return S_OK;
}

bool XJSCefDOMNode::SetElementAttribute(const QString& name, const QString& value) {
  return cef()->SetElementAttribute(toCefString(name), toCefString(value));
}

QString XJSCefDOMNode::GetElementInnerText() { return fromCefString(cef()->GetElementInnerText()); }

JSApiCefRect XJSCefDOMNode::GetElementBounds() {
  JSApiCefRect bounds{};
  fromCefRect(cef()->GetElementBounds(), &bounds);
  return bounds;
}
