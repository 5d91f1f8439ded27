/*
 * Opens libcrypto at run time and fills one process-wide table of function pointers. The loader
 * binds each entry by symbol name and answers with the table or null; cryptoLibrary() keeps that
 * answer in a static, so the work happens once. cryptoApi() builds on it and turns a null answer
 * into a CorvaneError, for callers with no fallback of their own.
 */
#include "CorvaneCore/Foundation/CryptoLibrary.hpp"

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/SharedLibrary.hpp"

namespace corvane {
namespace {

// All or nothing: the table is handed out just when every symbol was found, so holders of the
// pointer need not test single entries for null.
const CryptoLibrary* loadCryptoLibrary() {
    // Static because the bound pointers lead into the library's code and must stay usable after
    // this function returns.
    static SharedLibrary library("libcrypto.so.3");
    static CryptoLibrary functions;
    auto& f = functions;
    // The chain stops at the first symbol that can't be bound and leaves the later entries null. A
    // function added to the struct needs a line here too: otherwise its pointer stays null while
    // the load still counts as a success.
    const bool bound = library.bind(f.BIO_free, "BIO_free") &&
                       library.bind(f.BIO_new_mem_buf, "BIO_new_mem_buf") &&
                       library.bind(f.CRYPTO_memcmp, "CRYPTO_memcmp") &&
                       library.bind(f.EVP_Digest, "EVP_Digest") &&
                       library.bind(f.EVP_DigestFinal_ex, "EVP_DigestFinal_ex") &&
                       library.bind(f.EVP_DigestInit_ex, "EVP_DigestInit_ex") &&
                       library.bind(f.EVP_DigestUpdate, "EVP_DigestUpdate") &&
                       library.bind(f.EVP_MD_CTX_copy_ex, "EVP_MD_CTX_copy_ex") &&
                       library.bind(f.EVP_MD_CTX_free, "EVP_MD_CTX_free") &&
                       library.bind(f.EVP_MD_CTX_new, "EVP_MD_CTX_new") &&
                       library.bind(f.EVP_MD_fetch, "EVP_MD_fetch") &&
                       library.bind(f.EVP_PKEY_CTX_free, "EVP_PKEY_CTX_free") &&
                       library.bind(f.EVP_PKEY_CTX_new_from_name, "EVP_PKEY_CTX_new_from_name") &&
                       library.bind(f.EVP_PKEY_CTX_new_from_pkey, "EVP_PKEY_CTX_new_from_pkey") &&
                       library.bind(f.EVP_PKEY_CTX_set_signature_md, "EVP_PKEY_CTX_set_signature_md") &&
                       library.bind(f.EVP_PKEY_Q_keygen, "EVP_PKEY_Q_keygen") &&
                       library.bind(f.EVP_PKEY_free, "EVP_PKEY_free") &&
                       library.bind(f.EVP_PKEY_fromdata, "EVP_PKEY_fromdata") &&
                       library.bind(f.EVP_PKEY_fromdata_init, "EVP_PKEY_fromdata_init") &&
                       library.bind(f.EVP_PKEY_get_base_id, "EVP_PKEY_get_base_id") &&
                       library.bind(f.EVP_PKEY_get_octet_string_param, "EVP_PKEY_get_octet_string_param") &&
                       library.bind(f.EVP_PKEY_get_utf8_string_param, "EVP_PKEY_get_utf8_string_param") &&
                       library.bind(f.EVP_PKEY_public_check, "EVP_PKEY_public_check") &&
                       library.bind(f.EVP_PKEY_sign, "EVP_PKEY_sign") &&
                       library.bind(f.EVP_PKEY_sign_init, "EVP_PKEY_sign_init") &&
                       library.bind(f.EVP_PKEY_verify, "EVP_PKEY_verify") &&
                       library.bind(f.EVP_PKEY_verify_init, "EVP_PKEY_verify_init") &&
                       library.bind(f.EVP_sha256, "EVP_sha256") &&
                       library.bind(f.HMAC, "HMAC") &&
                       library.bind(f.OSSL_PARAM_construct_end, "OSSL_PARAM_construct_end") &&
                       library.bind(f.OSSL_PARAM_construct_octet_string, "OSSL_PARAM_construct_octet_string") &&
                       library.bind(f.OSSL_PARAM_construct_utf8_string, "OSSL_PARAM_construct_utf8_string") &&
                       library.bind(f.PEM_read_bio_PUBKEY, "PEM_read_bio_PUBKEY") &&
                       library.bind(f.PEM_read_bio_PrivateKey, "PEM_read_bio_PrivateKey") &&
                       library.bind(f.RAND_bytes, "RAND_bytes") &&
                       library.bind(f.SHA256, "SHA256");
    return bound ? &functions : nullptr;
}

} // namespace

// A failed load is remembered as well: null stays the answer until the process ends, with no
// second attempt.
const CryptoLibrary* cryptoLibrary() {
    // Loaded once, by the first caller; the others wait for it.
    static const CryptoLibrary* const loaded = loadCryptoLibrary();
    return loaded;
}

// The reference points at the static table, so callers may keep it. When the load failed, each
// call throws again.
const CryptoLibrary& cryptoApi() {
    const CryptoLibrary* library = cryptoLibrary();
    if (library == nullptr) throw CorvaneError("The cryptography library (libcrypto) is not available on this system.");
    return *library;
}

} // namespace corvane
