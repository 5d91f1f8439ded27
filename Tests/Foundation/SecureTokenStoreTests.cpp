/*
 * Checks the descriptor that names a stored token, the error type of the token stores and the
 * store that keeps tokens in memory. A descriptor of kind, account and service is the key for
 * save, load and deleteToken, so the tests follow it from its JSON form to lookups that must match
 * in every field. The last test shares one store between several threads.
 */
#include "CorvaneCore/Foundation/SecureTokenStore.hpp"

#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The reference key of this file; the neighbours further down are built to differ from it in one
// field each.
const SecureTokenDescriptor kDropbox{SecureTokenKind::cloudProvider, "ann@example.com", "dropbox"};

TEST(SecureTokenDescriptor, ServiceNameAndJson) {
    // The account is not part of the service name, so two accounts of one provider share it.
    EXPECT_EQ(secureTokenServiceName(kDropbox), "Corvane.cloudProvider.dropbox");
    EXPECT_EQ(secureTokenServiceName({SecureTokenKind::account, "ann", "backend"}), "Corvane.account.backend");

    const nlohmann::json json = kDropbox;
    EXPECT_EQ(json, nlohmann::json::parse(R"({"kind":"cloudProvider","account":"ann@example.com","service":"dropbox"})"));
    EXPECT_EQ(json.get<SecureTokenDescriptor>(), kDropbox);

    // In order: an unknown kind, each of the three fields missing, an account that is not text,
    // and an array in place of an object.
    const char* unreadable[] = {
        R"({"kind":"cloud","account":"a","service":"s"})",
        R"({"account":"a","service":"s"})",
        R"({"kind":"account","service":"s"})",
        R"({"kind":"account","account":"a"})",
        R"({"kind":"account","account":7,"service":"s"})",
        R"(["account","a","s"])",
    };
    for (const char* text : unreadable) {
        EXPECT_THROW((void)nlohmann::json::parse(text).get<SecureTokenDescriptor>(), CorvaneError) << text;
    }
    EXPECT_EQ(parseSecureTokenKind("cloudProvider"), SecureTokenKind::cloudProvider);
    // The parser reports an unknown name with an empty optional, whereas reading a descriptor from
    // JSON throws for it.
    EXPECT_EQ(parseSecureTokenKind("CloudProvider"), std::nullopt);
}

// The message takes no part in equality. Status 0 against invalidEncoding shows that the case is
// compared too, not just a number that might be zero in both.
TEST(SecureTokenStoreError, EqualityComparesCaseAndStatus) {
    EXPECT_EQ(SecureTokenStoreError::unexpectedStatus(5, "x"), SecureTokenStoreError::unexpectedStatus(5, "y"));
    EXPECT_FALSE(SecureTokenStoreError::unexpectedStatus(5, "") == SecureTokenStoreError::unexpectedStatus(6, ""));
    EXPECT_FALSE(SecureTokenStoreError::unexpectedStatus(0, "") == SecureTokenStoreError::invalidEncoding());
    EXPECT_EQ(SecureTokenStoreError::invalidEncoding(), SecureTokenStoreError::invalidEncoding());
    EXPECT_NE(std::string(SecureTokenStoreError::serviceUnavailable(2, "no bus").what()).find("Secret Service"),
              std::string::npos);
}

TEST(InMemoryTokenStore, KeysOnEveryFieldExactly) {
    InMemoryTokenStore store;
    EXPECT_EQ(store.load(kDropbox), std::nullopt);
    // Deleting a token that was never stored is not an error, so callers need not look first.
    EXPECT_NO_THROW(store.deleteToken(kDropbox));

    store.save("first", kDropbox);
    // Saving under a key already in use replaces the token.
    store.save("second", kDropbox);
    EXPECT_EQ(store.load(kDropbox), "second");

    // They differ from kDropbox in the kind, in one capital of the account and in one capital of
    // the service; none may find its token.
    const SecureTokenDescriptor neighbours[] = {
        {SecureTokenKind::account, "ann@example.com", "dropbox"},
        {SecureTokenKind::cloudProvider, "Ann@example.com", "dropbox"},
        {SecureTokenKind::cloudProvider, "ann@example.com", "Dropbox"},
    };
    for (const auto& other : neighbours) EXPECT_EQ(store.load(other), std::nullopt);

    store.save("jeton-élève-🔑", neighbours[0]);
    EXPECT_EQ(store.load(neighbours[0]), "jeton-élève-🔑");
    EXPECT_EQ(store.load(kDropbox), "second");

    store.deleteToken(kDropbox);
    EXPECT_EQ(store.load(kDropbox), std::nullopt);
    EXPECT_EQ(store.load(neighbours[0]), "jeton-élève-🔑");
}

TEST(InMemoryTokenStore, ConcurrentCallersAreSerialised) {
    InMemoryTokenStore store;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread has its own account and so its own key, which means it must read back
        // exactly what it just wrote. What the threads share is the store itself, whose calls
        // overlap. The number t is captured by value because the loop changes it while threads
        // start.
        threads.emplace_back([&, t] {
            const SecureTokenDescriptor mine{SecureTokenKind::account, "user" + std::to_string(t), "svc"};
            for (int i = 0; i < 200; ++i) {
                store.save(std::to_string(i), mine);
                EXPECT_EQ(store.load(mine), std::to_string(i));
            }
        });
    }
    // The threads use the store by reference, so they must end before it goes out of scope.
    for (auto& thread : threads) thread.join();
}

} // namespace
} // namespace corvane
