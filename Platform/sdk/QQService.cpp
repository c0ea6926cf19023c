/*
 * Records each query in the call log, then returns the stored flag.
 */
#include "Platform/sdk/QQService.hpp"

#include "Platform/base/RunLoop.hpp"

namespace sdk {

bool QQService::qqInstalled() {
  base::assertMainThread();
  calls_.record("qqInstalled");
  return installed_;
}

}  // namespace sdk
