// The menu model wrapper's methods: each forwards to CEF's model on the caller's thread (CEF's UI
// thread, during the context-menu event that handed the model out). Indexes of the host are CEF's;
// a negative one reaches CEF as an index past every item, which CEF refuses.
#include "bridge/dom_menu.h"
#include "bridge/host_count.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"

namespace {

size_t cefIndex(int32_t index) { return static_cast<size_t>(static_cast<int64_t>(index)); }

}  // namespace

bool XJSApiMenuModel::IsSubMenu() { return cef()->IsSubMenu(); }

bool XJSApiMenuModel::Clear() { return cef()->Clear(); }

int32_t XJSApiMenuModel::GetCount() { return static_cast<int32_t>(cef()->GetCount()); }

bool XJSApiMenuModel::AddSeparator() { return cef()->AddSeparator(); }

bool XJSApiMenuModel::AddItem(int32_t commandId, const QString& label) {
  return cef()->AddItem(commandId, toCefString(label));
}

bool XJSApiMenuModel::AddCheckItem(int32_t commandId, const QString& label) {
  return cef()->AddCheckItem(commandId, toCefString(label));
}

bool XJSApiMenuModel::AddRadioItem(int32_t commandId, const QString& label, int32_t groupId) {
  return cef()->AddRadioItem(commandId, toCefString(label), groupId);
}

HRESULT XJSApiMenuModel::AddSubMenu(int32_t commandId, const QString& label, IJSApiCefMenuModel** out) {
  return wrapCefMenuModel(cef()->AddSubMenu(commandId, toCefString(label)), out);
}

bool XJSApiMenuModel::InsertSeparatorAt(int32_t index) { return cef()->InsertSeparatorAt(cefIndex(index)); }

bool XJSApiMenuModel::InsertItemAt(int32_t index, int32_t commandId, const QString& label) {
  return cef()->InsertItemAt(cefIndex(index), commandId, toCefString(label));
}

bool XJSApiMenuModel::InsertCheckItemAt(int32_t index, int32_t commandId, const QString& label) {
  return cef()->InsertCheckItemAt(cefIndex(index), commandId, toCefString(label));
}

bool XJSApiMenuModel::InsertRadioItemAt(int32_t index, int32_t commandId, const QString& label, int32_t groupId) {
  return cef()->InsertRadioItemAt(cefIndex(index), commandId, toCefString(label), groupId);
}

HRESULT XJSApiMenuModel::InsertSubMenuAt(int32_t index, int32_t commandId, const QString& label,
                                         IJSApiCefMenuModel** out) {
  return wrapCefMenuModel(cef()->InsertSubMenuAt(cefIndex(index), commandId, toCefString(label)), out);
}

bool XJSApiMenuModel::Remove(int32_t commandId) { return cef()->Remove(commandId); }

bool XJSApiMenuModel::RemoveAt(int32_t index) { return cef()->RemoveAt(cefIndex(index)); }

int32_t XJSApiMenuModel::GetIndexOf(int32_t commandId) { return cef()->GetIndexOf(commandId); }

int32_t XJSApiMenuModel::GetCommandIdAt(int32_t index) { return cef()->GetCommandIdAt(cefIndex(index)); }

bool XJSApiMenuModel::SetCommandIdAt(int32_t index, int32_t commandId) {
  return cef()->SetCommandIdAt(cefIndex(index), commandId);
}

QString XJSApiMenuModel::GetLabel(int32_t commandId) { return fromCefString(cef()->GetLabel(commandId)); }

QString XJSApiMenuModel::GetLabelAt(int32_t index) { return fromCefString(cef()->GetLabelAt(cefIndex(index))); }

bool XJSApiMenuModel::SetLabel(int32_t commandId, const QString& label) {
  return cef()->SetLabel(commandId, toCefString(label));
}

bool XJSApiMenuModel::SetLabelAt(int32_t index, const QString& label) {
  return cef()->SetLabelAt(cefIndex(index), toCefString(label));
}

int32_t XJSApiMenuModel::GetType(int32_t commandId) { return cef()->GetType(commandId); }

int32_t XJSApiMenuModel::GetTypeAt(int32_t index) { return cef()->GetTypeAt(cefIndex(index)); }

int32_t XJSApiMenuModel::GetGroupId(int32_t commandId) { return cef()->GetGroupId(commandId); }

int32_t XJSApiMenuModel::GetGroupIdAt(int32_t index) { return cef()->GetGroupIdAt(cefIndex(index)); }

bool XJSApiMenuModel::SetGroupId(int32_t commandId, int32_t groupId) { return cef()->SetGroupId(commandId, groupId); }

bool XJSApiMenuModel::SetGroupIdAt(int32_t index, int32_t groupId) {
  return cef()->SetGroupIdAt(cefIndex(index), groupId);
}

HRESULT XJSApiMenuModel::GetSubMenu(int32_t commandId, IJSApiCefMenuModel** out) {
  return wrapCefMenuModel(cef()->GetSubMenu(commandId), out);
}

HRESULT XJSApiMenuModel::GetSubMenuAt(int32_t index, IJSApiCefMenuModel** out) {
  return wrapCefMenuModel(cef()->GetSubMenuAt(cefIndex(index)), out);
}

bool XJSApiMenuModel::IsVisible(int32_t commandId) { return cef()->IsVisible(commandId); }

bool XJSApiMenuModel::IsVisibleAt(int32_t index) { return cef()->IsVisibleAt(cefIndex(index)); }

bool XJSApiMenuModel::SetVisible(int32_t commandId, bool visible) { return cef()->SetVisible(commandId, visible); }

bool XJSApiMenuModel::SetVisibleAt(int32_t index, bool visible) {
  return cef()->SetVisibleAt(cefIndex(index), visible);
}

bool XJSApiMenuModel::IsEnabled(int32_t commandId) { return cef()->IsEnabled(commandId); }

bool XJSApiMenuModel::IsEnabledAt(int32_t index) { return cef()->IsEnabledAt(cefIndex(index)); }

bool XJSApiMenuModel::SetEnabled(int32_t commandId, bool enabled) { return cef()->SetEnabled(commandId, enabled); }

bool XJSApiMenuModel::SetEnabledAt(int32_t index, bool enabled) {
  return cef()->SetEnabledAt(cefIndex(index), enabled);
}

bool XJSApiMenuModel::IsChecked(int32_t commandId) { return cef()->IsChecked(commandId); }

bool XJSApiMenuModel::IsCheckedAt(int32_t index) { return cef()->IsCheckedAt(cefIndex(index)); }

bool XJSApiMenuModel::SetChecked(int32_t commandId, bool checked) { return cef()->SetChecked(commandId, checked); }

bool XJSApiMenuModel::SetCheckedAt(int32_t index, bool checked) {
  return cef()->SetCheckedAt(cefIndex(index), checked);
}

bool XJSApiMenuModel::HasAccelerator(int32_t commandId) { return cef()->HasAccelerator(commandId); }

bool XJSApiMenuModel::HasAcceleratorAt(int32_t index) { return cef()->HasAcceleratorAt(cefIndex(index)); }

bool XJSApiMenuModel::SetAccelerator(int32_t commandId, int32_t keyCode, bool shiftPressed, bool ctrlPressed,
                                     bool altPressed) {
  return cef()->SetAccelerator(commandId, keyCode, shiftPressed, ctrlPressed, altPressed);
}

bool XJSApiMenuModel::SetAcceleratorAt(int32_t index, int32_t keyCode, bool shiftPressed, bool ctrlPressed,
                                       bool altPressed) {
  return cef()->SetAcceleratorAt(cefIndex(index), keyCode, shiftPressed, ctrlPressed, altPressed);
}

bool XJSApiMenuModel::RemoveAccelerator(int32_t commandId) { return cef()->RemoveAccelerator(commandId); }

bool XJSApiMenuModel::RemoveAcceleratorAt(int32_t index) { return cef()->RemoveAcceleratorAt(cefIndex(index)); }

bool XJSApiMenuModel::GetAccelerator(int32_t commandId, int32_t* keyCode, bool* shiftPressed, bool* ctrlPressed,
                                     bool* altPressed) {
  int32_t key = 0;
  bool shift = false, ctrl = false, alt = false;
  return cef()->GetAccelerator(commandId, hostPlaceOr(keyCode, key), hostPlaceOr(shiftPressed, shift),
                               hostPlaceOr(ctrlPressed, ctrl), hostPlaceOr(altPressed, alt));
}

bool XJSApiMenuModel::GetAcceleratorAt(int32_t index, int32_t* keyCode, bool* shiftPressed, bool* ctrlPressed,
                                       bool* altPressed) {
  int32_t key = 0;
  bool shift = false, ctrl = false, alt = false;
  return cef()->GetAcceleratorAt(cefIndex(index), hostPlaceOr(keyCode, key), hostPlaceOr(shiftPressed, shift),
                                 hostPlaceOr(ctrlPressed, ctrl), hostPlaceOr(altPressed, alt));
}

bool XJSApiMenuModel::SetColor(int32_t commandId, int32_t colorType, uint32_t color) {
  return cef()->SetColor(commandId, static_cast<cef_menu_color_type_t>(colorType), color);
}

// CEF's index -1 is the default of every item.
bool XJSApiMenuModel::SetColorAt(int32_t index, int32_t colorType, uint32_t color) {
  return cef()->SetColorAt(index, static_cast<cef_menu_color_type_t>(colorType), color);
}

bool XJSApiMenuModel::GetColor(int32_t commandId, int32_t colorType, uint32_t* color) {
  cef_color_t local = 0;
  return cef()->GetColor(commandId, static_cast<cef_menu_color_type_t>(colorType), hostPlaceOr(color, local));
}

bool XJSApiMenuModel::GetColorAt(int32_t index, int32_t colorType, uint32_t* color) {
  cef_color_t local = 0;
  return cef()->GetColorAt(index, static_cast<cef_menu_color_type_t>(colorType), hostPlaceOr(color, local));
}

bool XJSApiMenuModel::SetFontList(int32_t commandId, const QString& fontList) {
  return cef()->SetFontList(commandId, toCefString(fontList));
}

bool XJSApiMenuModel::SetFontListAt(int32_t index, const QString& fontList) {
  return cef()->SetFontListAt(index, toCefString(fontList));
}
