#include "CorvaneCore/Platform/KeychainTokenStore.hpp"

#include <mutex>

#include <libsecret/secret.h>

#include "CorvaneCore/Foundation/SharedLibrary.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {
namespace {

const SecretSchema* tokenSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.corvane.SecureToken";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = SecretSchemaAttribute{"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = SecretSchemaAttribute{"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// libsecret, opened on first use: only the commands that keep tokens load it and the crypto
// library it brings.
struct SecretLibrary {
    decltype(&secret_password_clear_sync) password_clear_sync = nullptr;
    decltype(&secret_password_lookup_binary_sync) password_lookup_binary_sync = nullptr;
    decltype(&secret_password_store_binary_sync) password_store_binary_sync = nullptr;
    decltype(&secret_value_get) value_get = nullptr;
    decltype(&secret_value_new) value_new = nullptr;
    decltype(&secret_value_unref) value_unref = nullptr;
    // GLib's and GIO's, found through libsecret's own dependencies.
    decltype(&g_error_free) error_free = nullptr;
    decltype(&g_dbus_error_quark) dbus_error_quark = nullptr;
    decltype(&g_io_error_quark) io_error_quark = nullptr;
};

const SecretLibrary* loadSecretLibrary() {
    static SharedLibrary library("libsecret-1.so.0");
    static SecretLibrary f;
    const bool bound = library.bind(f.password_clear_sync, "secret_password_clear_sync") &&
                       library.bind(f.password_lookup_binary_sync, "secret_password_lookup_binary_sync") &&
                       library.bind(f.password_store_binary_sync, "secret_password_store_binary_sync") &&
                       library.bind(f.value_get, "secret_value_get") && library.bind(f.value_new, "secret_value_new") &&
                       library.bind(f.value_unref, "secret_value_unref") && library.bind(f.error_free, "g_error_free") &&
                       library.bind(f.dbus_error_quark, "g_dbus_error_quark") &&
                       library.bind(f.io_error_quark, "g_io_error_quark");
    return bound ? &f : nullptr;
}

// The library's functions; without it there is no Secret Service to reach.
const SecretLibrary& secretApi() {
    static std::once_flag once;
    static const SecretLibrary* loaded = nullptr;
    std::call_once(once, [] { loaded = loadSecretLibrary(); });
    if (loaded == nullptr) throw SecureTokenStoreError::serviceUnavailable(-1, "libsecret is not available on this system");
    return *loaded;
}

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error != nullptr) secretApi().error_free(error);
    }
};

// No bus, no one answering for org.freedesktop.secrets, or a bus that can't be started: the
// session has no Secret Service at all, as opposed to one that refused the request.
bool meansNoService(const GError* error) {
    if (error->domain == secretApi().dbus_error_quark()) {
        return error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
               error->code == G_DBUS_ERROR_NO_SERVER || error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND ||
               error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED || error->code == G_DBUS_ERROR_SPAWN_CHILD_EXITED ||
               error->code == G_DBUS_ERROR_FILE_NOT_FOUND;
    }
    return error->domain == secretApi().io_error_quark();
}

[[noreturn]] void throwFor(const GError* error) {
    const std::string detail = error->message != nullptr ? error->message : "";
    if (meansNoService(error)) throw SecureTokenStoreError::serviceUnavailable(error->code, detail);
    throw SecureTokenStoreError::unexpectedStatus(error->code, detail);
}

class LibsecretClient final : public SecretServiceClient {
public:
    explicit LibsecretClient(SecretCollection collection)
        : collection_(collection == SecretCollection::sessionOnly ? SECRET_COLLECTION_SESSION : SECRET_COLLECTION_DEFAULT) {}

    void store(const std::string& serviceName, const std::string& account, const std::string& label,
               const std::string& secret) override {
        SecretValue* value = secretApi().value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
        ErrorHolder failure;
        // Secret Service replaces an item with the same attributes in place.
        const gboolean stored = secretApi().password_store_binary_sync(tokenSchema(), collection_, label.c_str(),
                                                                  value, nullptr, &failure.error, "service",
                                                                  serviceName.c_str(), "account", account.c_str(), nullptr);
        secretApi().value_unref(value);
        if (failure.error != nullptr) throwFor(failure.error);
        if (!stored) throw SecureTokenStoreError::unexpectedStatus(-1, "the Secret Service did not store the token");
    }

    std::optional<std::string> lookup(const std::string& serviceName, const std::string& account) override {
        ErrorHolder failure;
        SecretValue* value = secretApi().password_lookup_binary_sync(tokenSchema(), nullptr, &failure.error, "service",
                                                                serviceName.c_str(), "account", account.c_str(), nullptr);
        if (failure.error != nullptr) {
            if (value != nullptr) secretApi().value_unref(value);
            throwFor(failure.error);
        }
        if (value == nullptr) return std::nullopt;
        gsize length = 0;
        const gchar* data = secretApi().value_get(value, &length);
        if (data == nullptr) {
            secretApi().value_unref(value);
            throw SecureTokenStoreError::invalidEncoding();
        }
        std::string bytes(data, length);
        secretApi().value_unref(value);
        return bytes;
    }

    void clear(const std::string& serviceName, const std::string& account) override {
        ErrorHolder failure;
        secretApi().password_clear_sync(tokenSchema(), nullptr, &failure.error, "service", serviceName.c_str(), "account",
                                   account.c_str(), nullptr);
        if (failure.error != nullptr) throwFor(failure.error);
    }

    void clearAll(const std::string& serviceName) override {
        // Items match on the attributes given; the account is left out, so every account matches.
        ErrorHolder failure;
        secretApi().password_clear_sync(tokenSchema(), nullptr, &failure.error, "service", serviceName.c_str(), nullptr);
        if (failure.error != nullptr) throwFor(failure.error);
    }

private:
    const char* collection_;
};

} // namespace

std::shared_ptr<SecretServiceClient> makeLibsecretClient(SecretCollection collection) {
    return std::make_shared<LibsecretClient>(collection);
}

KeychainTokenStore::KeychainTokenStore() : client_(makeLibsecretClient()) {}

KeychainTokenStore::KeychainTokenStore(std::shared_ptr<SecretServiceClient> client) : client_(std::move(client)) {}

void KeychainTokenStore::save(const std::string& token, const SecureTokenDescriptor& descriptor) {
    if (!isValidUtf8(token)) throw SecureTokenStoreError::invalidEncoding();
    const std::string serviceName = secureTokenServiceName(descriptor);
    // The label is what keyring managers show; it names the item, never the token.
    client_->store(serviceName, descriptor.account, serviceName + " (" + descriptor.account + ")", token);
}

std::optional<std::string> KeychainTokenStore::load(const SecureTokenDescriptor& descriptor) {
    auto bytes = client_->lookup(secureTokenServiceName(descriptor), descriptor.account);
    if (!bytes) return std::nullopt;
    if (!isValidUtf8(*bytes)) throw SecureTokenStoreError::invalidEncoding();
    return bytes;
}

void KeychainTokenStore::deleteToken(const SecureTokenDescriptor& descriptor) {
    client_->clear(secureTokenServiceName(descriptor), descriptor.account);
}

void KeychainTokenStore::deleteTokens(SecureTokenKind kind, const std::string& service) {
    client_->clearAll(secureTokenServiceName({kind, {}, service}));
}

} // namespace corvane
