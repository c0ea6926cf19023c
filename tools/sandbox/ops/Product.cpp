// the product detail: offers per need, parameters, add to cart, error reports.
#include "tools/sandbox/Operations.hpp"

namespace sandbox {

void addProductOperations(Operations& /*ops*/) {}

}  // namespace sandbox
