// the merchant information form.
#include "tools/sandbox/Operations.hpp"

namespace sandbox {

void addMerchantOperations(Operations& /*ops*/) {}

}  // namespace sandbox
