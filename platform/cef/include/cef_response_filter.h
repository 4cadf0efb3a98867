// Filters a response body as it is read, on TID_IO.
#pragma once

#include "include/cef_base.h"

typedef enum { RESPONSE_FILTER_NEED_MORE_DATA, RESPONSE_FILTER_DONE, RESPONSE_FILTER_ERROR } cef_response_filter_status_t;

class CefResponseFilter : public virtual CefBaseRefCounted {
 public:
  typedef cef_response_filter_status_t FilterStatus;
  // Called once; false: the filter is not installed.
  virtual bool InitFilter() = 0;
  // Reads up to data_in_size bytes of data_in (data_in_read says how many; data_in is null when
  // data_in_size is 0) and writes up to data_out_size bytes to data_out (data_out_written says how
  // many; writing nothing means reading all the input). NEED_MORE_DATA: output is pending, DONE: all
  // of it was written, ERROR: the load fails. Called until the input is read and the body has
  // ended, then with no input while it answers NEED_MORE_DATA. Counts beyond the buffers fail the
  // load. Keep no reference to the buffers.
  virtual FilterStatus Filter(void* data_in, size_t data_in_size, size_t& data_in_read, void* data_out,
                              size_t data_out_size, size_t& data_out_written) = 0;
};
