// the cart.
#include "tools/sandbox/Operations.hpp"

namespace sandbox {

void addCartOperations(Operations& /*ops*/) {}

}  // namespace sandbox
