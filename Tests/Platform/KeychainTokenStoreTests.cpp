/*
 * Checks how tokens are saved, loaded and deleted through the secure token stores. Most tests put
 * a KeychainTokenStore on top of an in-memory secret service whose maps they inspect or fill
 * directly, which shows the exact item names and lets a save fail on demand. A shared contract
 * function runs the same sequence against the in-memory store, the faked service and, where a
 * session bus offers one, the real service. The last test covers the opposite environment, so the
 * two live tests skip under opposite conditions.
 */
#include "CorvaneCore/Platform/KeychainTokenStore.hpp"

#include <cstdlib>
#include <map>
#include <utility>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {
namespace {

const SecureTokenDescriptor kDropbox{SecureTokenKind::cloudProvider, "ann@example.com", "dropbox"};

// A Secret Service in memory that can be told to refuse the next store.
class FakeSecretService final : public SecretServiceClient {
public:
    void store(const std::string& serviceName, const std::string& account, const std::string& label,
               const std::string& secret) override {
        // The flag is reset before the throw, so exactly one store fails, and the throw comes
        // before either map is touched, so the earlier secret stays in place as it would in a
        // service that rejected the write.
        if (failNextStore) {
            failNextStore = false;
            throw SecureTokenStoreError::unexpectedStatus(9, "the collection is locked");
        }
        labels[{serviceName, account}] = label;
        items[{serviceName, account}] = secret;
    }
    // An absent item is an empty optional, not an error; the store's own nullopt for an unknown
    // token builds on this.
    std::optional<std::string> lookup(const std::string& serviceName, const std::string& account) override {
        const auto found = items.find({serviceName, account});
        if (found == items.end()) return std::nullopt;
        return found->second;
    }
    void clear(const std::string& serviceName, const std::string& account) override {
        items.erase({serviceName, account});
    }
    void clearAll(const std::string& serviceName) override {
        // The map key is a pair of service name and account, so item.first.first is the service
        // name; items of all accounts under it go.
        std::erase_if(items, [&](const auto& item) { return item.first.first == serviceName; });
    }

    bool failNextStore = false;
    // Secrets keyed by service name and account. Public, so tests can compare the whole content or
    // plant bytes that save would refuse.
    std::map<std::pair<std::string, std::string>, std::string> items;
    std::map<std::pair<std::string, std::string>, std::string> labels;
};

// Both tokens share account and service and differ in kind alone. They must land under two service
// names, Corvane.account.dropbox and Corvane.cloudProvider.dropbox, or the second save would
// overwrite the first.
TEST(KeychainTokenStore, AddressesItemsByServiceNameAndAccount) {
    auto service = std::make_shared<FakeSecretService>();
    KeychainTokenStore store(service);
    store.save("token-1", kDropbox);
    store.save("token-a", {SecureTokenKind::account, "ann@example.com", "dropbox"});

    using Key = std::pair<std::string, std::string>;
    // Compares the complete map, so a stray extra item fails the test too.
    EXPECT_EQ(service->items, (std::map<Key, std::string>{{{"Corvane.account.dropbox", "ann@example.com"}, "token-a"},
                                                          {{"Corvane.cloudProvider.dropbox", "ann@example.com"}, "token-1"}}));
    // The label names the item; it never carries the token.
    for (const auto& [key, label] : service->labels) EXPECT_EQ(label.find("token"), std::string::npos) << label;
}

// A failed save must not lose the token saved before it.
TEST(KeychainTokenStore, FailedSaveKeepsThePreviousToken) {
    auto service = std::make_shared<FakeSecretService>();
    KeychainTokenStore store(service);
    store.save("old", kDropbox);

    service->failNextStore = true;
    try {
        store.save("new", kDropbox);
        // FAIL returns from the test without throwing, so the handler below cannot swallow it.
        FAIL() << "expected the save to fail";
    } catch (const SecureTokenStoreError& error) {
        // The fake threw status 9 with a message, while the expected value has none: errors are
        // compared without regard to that text.
        EXPECT_EQ(error, SecureTokenStoreError::unexpectedStatus(9, ""));
    }
    EXPECT_EQ(store.load(kDropbox), "old");

    // The byte FF cannot occur in UTF-8, so the save is refused, and the earlier token must
    // survive this kind of failure as well.
    EXPECT_THROW(store.save(std::string("bad\xFF"), kDropbox), SecureTokenStoreError);
    EXPECT_EQ(store.load(kDropbox), "old");
}

TEST(KeychainTokenStore, StoredDataThatIsNotUtf8IsAnEncodingError) {
    auto service = std::make_shared<FakeSecretService>();
    // C3 opens a two-byte UTF-8 sequence and needs a second byte from 80 to BF; 28 is outside that
    // range. The item is planted in the map directly because save rejects such text.
    service->items[{"Corvane.cloudProvider.dropbox", "ann@example.com"}] = "\xC3\x28";
    KeychainTokenStore store(service);
    try {
        (void)store.load(kDropbox);
        FAIL() << "expected invalidEncoding";
    } catch (const SecureTokenStoreError& error) {
        EXPECT_EQ(error.errorCase(), SecureTokenStoreError::Case::invalidEncoding);
    }
}

// The behaviour every store shares, run against each variant.
void checkStoreContract(SecureTokenStoring& store, const std::string& unique) {
    // Needs a store that holds nothing under these names at the start, and deletes its items again
    // by the end. The suffix in unique keeps the names apart from others in a shared keyring. The
    // two descriptors differ in kind alone, which is what the checks on separation rely on.
    const SecureTokenDescriptor cloud{SecureTokenKind::cloudProvider, "ann" + unique, "drive" + unique};
    const SecureTokenDescriptor account{SecureTokenKind::account, "ann" + unique, "drive" + unique};
    EXPECT_EQ(store.load(cloud), std::nullopt);
    // Deleting something absent counts as success, so callers need no load beforehand.
    EXPECT_NO_THROW(store.deleteToken(cloud));

    store.save("first", cloud);
    // The second save replaces the first, and its accented letter and check mark take several
    // bytes each in UTF-8, so a store that damaged non-ASCII text would show here.
    store.save("sécond ✓", cloud);
    EXPECT_EQ(store.load(cloud), "sécond ✓");
    EXPECT_EQ(store.load(account), std::nullopt);

    store.save("other", account);
    store.deleteToken(cloud);
    EXPECT_EQ(store.load(cloud), std::nullopt);
    EXPECT_EQ(store.load(account), "other");
    store.deleteToken(account);
    EXPECT_EQ(store.load(account), std::nullopt);

    // Every account of one kind and service goes at once; other kinds and services stay.
    const SecureTokenDescriptor second{SecureTokenKind::account, "bob" + unique, "drive" + unique};
    const SecureTokenDescriptor otherService{SecureTokenKind::account, "ann" + unique, "other" + unique};
    // Four items differing from the first in nothing, account, service or kind, so the bulk delete
    // below is tested on each part of the name.
    for (const auto& descriptor : {account, second, otherService, cloud}) store.save("t", descriptor);
    store.deleteTokens(SecureTokenKind::account, "drive" + unique);
    EXPECT_EQ(store.load(account), std::nullopt);
    EXPECT_EQ(store.load(second), std::nullopt);
    EXPECT_EQ(store.load(otherService), "t");
    EXPECT_EQ(store.load(cloud), "t");
    // The group is already empty, and a repeated bulk delete must still succeed.
    EXPECT_NO_THROW(store.deleteTokens(SecureTokenKind::account, "drive" + unique));
    store.deleteToken(otherService);
    store.deleteToken(cloud);
}

TEST(SecureTokenStoreContract, InMemoryAndSecretServiceVariantsAgree) {
    InMemoryTokenStore memory;
    KeychainTokenStore overFake(std::make_shared<FakeSecretService>());
    // The empty suffix is enough here, because each store starts out empty and shares nothing with
    // the other.
    for (SecureTokenStoring* store : std::initializer_list<SecureTokenStoring*>{&memory, &overFake}) {
        checkStoreContract(*store, "");
    }
}

bool sessionBusConfigured() {
    // getenv gives null for an unset variable, so that is tested before the first character is
    // read. A variable set to nothing counts as not configured.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address != nullptr && *address != '\0';
}

// Runs against the session's real Secret Service, only where one is running. Items go to the
// service's in-memory session collection, so nothing of the test is kept on disk.
TEST(KeychainTokenStoreLive, RoundTripThroughTheSessionKeyring) {
    if (!sessionBusConfigured()) GTEST_SKIP() << "no D-Bus session bus in this environment";
    KeychainTokenStore store(makeLibsecretClient(SecretCollection::sessionOnly));
    // A fresh identifier for each run keeps the test's items clear of the user's own tokens and of
    // those from another run.
    const std::string unique = "-test-" + makeUUID();
    // A bus may exist without a keyring that answers. The probe asks for an item that does not
    // exist: nullopt means the service works, while a throw turns into a skip, not a failure.
    try {
        (void)store.load({SecureTokenKind::account, "probe" + unique, "probe"});
    } catch (const SecureTokenStoreError& error) {
        GTEST_SKIP() << "no usable Secret Service: " << error.what();
    }
    checkStoreContract(store, unique);
}

// With no session bus at all (where this suite usually runs), the store refuses clearly instead of
// keeping tokens anywhere else. Pointing the bus address at nothing stands for that here.
TEST(KeychainTokenStoreLive, WithoutASecretServiceEveryCallThrowsAClearError) {
    if (sessionBusConfigured()) GTEST_SKIP() << "a session bus is configured; this checks the absence of one";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-test-bus", 1);
    // Created after the address is set, so the client it uses can see no other address.
    KeychainTokenStore store;
    // Each operation runs in its own try block, since one throw would otherwise hide the
    // operations after it.
    for (int call = 0; call < 3; ++call) {
        try {
            if (call == 0) store.save("token", kDropbox);
            if (call == 1) (void)store.load(kDropbox);
            if (call == 2) store.deleteToken(kDropbox);
            // Records the failure and carries on, unlike FAIL, so the remaining calls still run
            // and the variable is unset at the end.
            ADD_FAILURE() << "call " << call << " did not throw";
        } catch (const SecureTokenStoreError& error) {
            EXPECT_EQ(error.errorCase(), SecureTokenStoreError::Case::unexpectedStatus);
            EXPECT_NE(std::string(error.what()).find("No Secret Service is available"), std::string::npos) << error.what();
        }
    }
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
} // namespace corvane
