// order detail, refunds and comments.
#include "tools/sandbox/Operations.hpp"

namespace sandbox {

void addOrderDetailOperations(Operations& /*ops*/) {}

}  // namespace sandbox
