// The context-menu parameters wrapper's methods.
#include "bridge/dom_menu.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"

int32_t XJSContextMenuParams::GetXCoord() { return cef()->GetXCoord(); }

int32_t XJSContextMenuParams::GetYCoord() { return cef()->GetYCoord(); }

int32_t XJSContextMenuParams::GetTypeFlags() { return cef()->GetTypeFlags(); }

QString XJSContextMenuParams::GetLinkUrl() { return fromCefString(cef()->GetLinkUrl()); }

QString XJSContextMenuParams::GetUnfilteredLinkUrl() { return fromCefString(cef()->GetUnfilteredLinkUrl()); }

QString XJSContextMenuParams::GetSourceUrl() { return fromCefString(cef()->GetSourceUrl()); }

bool XJSContextMenuParams::HasImageContents() { return cef()->HasImageContents(); }

QString XJSContextMenuParams::GetTitleText() { return fromCefString(cef()->GetTitleText()); }

QString XJSContextMenuParams::GetPageUrl() { return fromCefString(cef()->GetPageUrl()); }

QString XJSContextMenuParams::GetFrameUrl() { return fromCefString(cef()->GetFrameUrl()); }

QString XJSContextMenuParams::GetFrameCharset() { return fromCefString(cef()->GetFrameCharset()); }

int32_t XJSContextMenuParams::GetMediaType() { return cef()->GetMediaType(); }

int32_t XJSContextMenuParams::GetMediaStateFlags() { return cef()->GetMediaStateFlags(); }

QString XJSContextMenuParams::GetSelectionText() { return fromCefString(cef()->GetSelectionText()); }

QString XJSContextMenuParams::GetMisspelledWord() { return fromCefString(cef()->GetMisspelledWord()); }

bool XJSContextMenuParams::GetDictionarySuggestions(std::vector<QString>& suggestions) {
  std::vector<CefString> cefSuggestions;
  const bool result = cef()->GetDictionarySuggestions(cefSuggestions);
  fromCefStringList(cefSuggestions, &suggestions);
  return result;
}

bool XJSContextMenuParams::IsEditable() { return cef()->IsEditable(); }

bool XJSContextMenuParams::IsSpellCheckEnabled() { return cef()->IsSpellCheckEnabled(); }

int32_t XJSContextMenuParams::GetEditStateFlags() { return cef()->GetEditStateFlags(); }

bool XJSContextMenuParams::IsCustomMenu() { return cef()->IsCustomMenu(); }

// The place of an older release's method: no CEF of this build has it.
bool XJSContextMenuParams::IsPepperMenu() { return false; }
