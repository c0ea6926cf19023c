/*
 * Both directions of AES-128-ECB go through one routine that takes the direction as a flag;
 * decryption first turns away input that cannot be whole blocks. Each call builds its own key
 * buffer and cipher context, so nothing is kept between calls. Failures come back as an error
 * value, never as partial output.
 */
#include "Platform/crypto/Aes.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace crypto {
namespace {

constexpr size_t kKeyLength = 16;
constexpr size_t kBlock = 16;
constexpr int kAesError = 1;  // code of every failure here; the text says which

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

base::Result<std::string> run(std::string_view input, std::string_view key, bool encrypt) {
  // OpenSSL takes the length as an int; the spare block keeps the padded output length within int
  // too.
  if (input.size() > static_cast<size_t>(INT_MAX) - kBlock) { return base::Error{kAesError, "input too long"}; }
  std::array<unsigned char, kKeyLength> keyBytes{};  // zero-padded, like the original's key buffer
  std::copy_n(key.begin(), std::min(key.size(), kKeyLength), keyBytes.begin());
  std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, keyBytes.data(), nullptr, encrypt ? 1 : 0) != 1) {
    return base::Error{kAesError, "AES-128-ECB unavailable"};
  }
  EVP_CIPHER_CTX_set_padding(context.get(), 1);  // PKCS#7
  // Padding adds 1 to 16 bytes, so one extra block is always enough: 20 bytes in give 32 out,
  // within the 36 reserved. The resize below trims the rest.
  std::string out(input.size() + kBlock, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(context.get(), o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), o + written, &last) != 1) {
    ERR_clear_error();  // leave no stale error for the next OpenSSL user on this thread (libcurl)
    return base::Error{kAesError, encrypt ? "AES encryption failed" : "AES decryption failed (wrong key or padding)"};
  }
  out.resize(static_cast<size_t>(written + last));
  return out;
}

}  // namespace

base::Result<std::string> aes128EcbEncrypt(std::string_view plain, std::string_view key) {
  return run(plain, key, /*encrypt=*/true);
}

base::Result<std::string> aes128EcbDecrypt(std::string_view sealed, std::string_view key) {
  // Padded output is at least one block long, so an empty text or a 20-byte one (20 % 16 = 4)
  // cannot be opened.
  if (sealed.empty() || sealed.size() % kBlock != 0) {
    return base::Error{kAesError, "AES decryption failed: input is not whole 16-byte blocks"};
  }
  return run(sealed, key, /*encrypt=*/false);
}

}  // namespace crypto
