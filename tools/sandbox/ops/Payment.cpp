// order generation and the Alipay hand-off.
#include "tools/sandbox/Operations.hpp"

namespace sandbox {

void addPaymentOperations(Operations& /*ops*/) {}

}  // namespace sandbox
