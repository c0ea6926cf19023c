// the price index of a car at a dealer.
#include "tools/sandbox/Operations.hpp"

namespace sandbox {

void addPriceIndexOperations(Operations& /*ops*/) {}

}  // namespace sandbox
