// Filters a response body as it is read.
#pragma once

#include "include/cef_base.h"

typedef enum { RESPONSE_FILTER_NEED_MORE_DATA, RESPONSE_FILTER_DONE, RESPONSE_FILTER_ERROR } cef_response_filter_status_t;

class CefResponseFilter : public virtual CefBaseRefCounted {
 public:
  typedef cef_response_filter_status_t FilterStatus;
  virtual bool InitFilter() = 0;
  virtual FilterStatus Filter(void* data_in, size_t data_in_size, size_t& data_in_read, void* data_out,
                              size_t data_out_size, size_t& data_out_written) = 0;
};
