// JSON and MIME-type helpers.
#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_values.h"

// The MIME type of a file extension (without the dot); empty when unknown.
CefString CefGetMimeType(const CefString& extension);
void CefGetExtensionsForMimeType(const CefString& mime_type, std::vector<CefString>& extensions);

// JSON text of node; empty when it cannot be written (binary data without
// JSON_WRITER_OMIT_BINARY_VALUES, or an invalid value).
CefString CefWriteJSON(CefRefPtr<CefValue> node, cef_json_writer_options_t options);
// The value of a JSON text, or null when it does not parse.
CefRefPtr<CefValue> CefParseJSON(const CefString& json_string, cef_json_parser_options_t options);
CefRefPtr<CefValue> CefParseJSON(const void* json, size_t json_size, cef_json_parser_options_t options);
CefRefPtr<CefValue> CefParseJSONAndReturnError(const CefString& json_string, cef_json_parser_options_t options,
                                               CefString& error_msg_out);
