#pragma once

#include "Platform/base/Result.hpp"

#include <string>
#include <string_view>

namespace crypto {

// AES-128 in ECB mode with PKCS#7 padding and no initialisation vector, as the
// original's CommonCrypto calls ran it. The key is the first 16 bytes of `key`
// (a key text's UTF-8 bytes), zero-padded when shorter; longer keys are cut, so
// sealing and opening with the same key text always agree. Bytes are std::string.

// The sealed bytes: a multiple of 16, one to 16 bytes longer than the input.
base::Result<std::string> aes128EcbEncrypt(std::string_view plain, std::string_view key);
// The opened bytes. Fails when the input is empty or not a multiple of 16 bytes,
// or its padding is wrong (most often: another key).
base::Result<std::string> aes128EcbDecrypt(std::string_view sealed, std::string_view key);

}  // namespace crypto
