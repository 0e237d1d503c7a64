// A response body that arrives gzip-compressed, read as the bytes it stands for.
#ifndef ISSUE_REPORT_NET_GZIP_BODY_H_
#define ISSUE_REPORT_NET_GZIP_BODY_H_

#include <memory>

#include "net/body.h"

namespace net {

// Returns a body that inflates `compressed` as it is read, never more than the reader asks
// for, so a small answer that inflates to a huge one costs no more than reading the huge one.
// A stream that is corrupt, or that ends before the gzip data does, fails with the cause alone;
// a failure of `compressed` passes unchanged.
std::unique_ptr<Body> makeGzipBody(std::unique_ptr<Body> compressed);

}  // namespace net

#endif  // ISSUE_REPORT_NET_GZIP_BODY_H_
