#pragma once

// libcrypto (OpenSSL 3), opened on first use (Foundation/SharedLibrary): a program that never
// hashes, signs or draws random bytes does not pay for relocating it at every start (it is the
// largest library the engine uses). The table holds the functions the engine calls, under their
// own names.

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace corvane {

struct CryptoLibrary {
    decltype(&::BIO_free) BIO_free = nullptr;
    decltype(&::BIO_new_mem_buf) BIO_new_mem_buf = nullptr;
    decltype(&::CRYPTO_memcmp) CRYPTO_memcmp = nullptr;
    decltype(&::EVP_Digest) EVP_Digest = nullptr;
    decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex = nullptr;
    decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex = nullptr;
    decltype(&::EVP_DigestUpdate) EVP_DigestUpdate = nullptr;
    decltype(&::EVP_MD_CTX_copy_ex) EVP_MD_CTX_copy_ex = nullptr;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free = nullptr;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new = nullptr;
    decltype(&::EVP_MD_fetch) EVP_MD_fetch = nullptr;
    decltype(&::EVP_PKEY_CTX_free) EVP_PKEY_CTX_free = nullptr;
    decltype(&::EVP_PKEY_CTX_new_from_name) EVP_PKEY_CTX_new_from_name = nullptr;
    decltype(&::EVP_PKEY_CTX_new_from_pkey) EVP_PKEY_CTX_new_from_pkey = nullptr;
    decltype(&::EVP_PKEY_CTX_set_signature_md) EVP_PKEY_CTX_set_signature_md = nullptr;
    decltype(&::EVP_PKEY_Q_keygen) EVP_PKEY_Q_keygen = nullptr;
    decltype(&::EVP_PKEY_free) EVP_PKEY_free = nullptr;
    decltype(&::EVP_PKEY_fromdata) EVP_PKEY_fromdata = nullptr;
    decltype(&::EVP_PKEY_fromdata_init) EVP_PKEY_fromdata_init = nullptr;
    decltype(&::EVP_PKEY_get_base_id) EVP_PKEY_get_base_id = nullptr;
    decltype(&::EVP_PKEY_get_octet_string_param) EVP_PKEY_get_octet_string_param = nullptr;
    decltype(&::EVP_PKEY_get_utf8_string_param) EVP_PKEY_get_utf8_string_param = nullptr;
    decltype(&::EVP_PKEY_public_check) EVP_PKEY_public_check = nullptr;
    decltype(&::EVP_PKEY_sign) EVP_PKEY_sign = nullptr;
    decltype(&::EVP_PKEY_sign_init) EVP_PKEY_sign_init = nullptr;
    decltype(&::EVP_PKEY_verify) EVP_PKEY_verify = nullptr;
    decltype(&::EVP_PKEY_verify_init) EVP_PKEY_verify_init = nullptr;
    decltype(&::EVP_sha256) EVP_sha256 = nullptr;
    decltype(&::HMAC) HMAC = nullptr;
    decltype(&::OSSL_PARAM_construct_end) OSSL_PARAM_construct_end = nullptr;
    decltype(&::OSSL_PARAM_construct_octet_string) OSSL_PARAM_construct_octet_string = nullptr;
    decltype(&::OSSL_PARAM_construct_utf8_string) OSSL_PARAM_construct_utf8_string = nullptr;
    decltype(&::PEM_read_bio_PUBKEY) PEM_read_bio_PUBKEY = nullptr;
    decltype(&::PEM_read_bio_PrivateKey) PEM_read_bio_PrivateKey = nullptr;
    decltype(&::RAND_bytes) RAND_bytes = nullptr;
    decltype(&::SHA256) SHA256 = nullptr;
};

// The library's functions, or null where libcrypto can't be opened on this system.
const CryptoLibrary* cryptoLibrary();

// The table for callers that throw on failure: throws CorvaneError when libcrypto is missing.
const CryptoLibrary& cryptoApi();

} // namespace corvane
