// my orders: lists, cancel, group-buy confirmation.
#include "tools/sandbox/Operations.hpp"

namespace sandbox {

void addOrdersOperations(Operations& /*ops*/) {}

}  // namespace sandbox
