/*
 * Checks a transport that answers from a table keyed by endpoint and records what it is sent, then
 * the response type's success range and JSON form.
 */
#include "CorvaneCore/Backend/BackendTransporting.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace corvane {
namespace {

TEST(InMemoryBackendTransport, AnswersByEndpointAndKeepsEveryRequestAndToken) {
    const BackendRequestFactory factory{"v1"};
    InMemoryBackendTransport transport({{BackendEndpoint::accountSignIn, {201, {{"accountID", "a"}}}}});

    auto signIn = factory.accountSignIn("a@x.test", "c");
    signIn.path = "/somewhere/else"; // the path and method are never looked at
    signIn.method = "GET";
    EXPECT_EQ(transport.send(signIn, std::nullopt), (BackendTransportResponse{201, {{"accountID", "a"}}}));
    // An endpoint without a table entry gives a 404 with an empty body, not an exception.
    EXPECT_EQ(transport.send(factory.deleteAccountData("a"), std::string()), (BackendTransportResponse{404, {}}));

    EXPECT_EQ(transport.requests(), (std::vector<BackendRequest>{signIn, factory.deleteAccountData("a")}));
    // An absent token and an empty one stay distinct in the record, in the order of sending.
    EXPECT_EQ(transport.bearerTokens(), (std::vector<std::optional<std::string>>{std::nullopt, std::string()}));
}

TEST(BackendTransportResponse, SucceedsOnlyFor2xxAndRoundTripsThroughJson) {
    // Tests both edges of the range: 199 and 300 fail, 200 and 299 succeed.
    for (const auto& [status, succeeded] : std::vector<std::pair<int, bool>>{
             {199, false}, {200, true}, {204, true}, {299, true}, {300, false}, {401, false}}) {
        EXPECT_EQ((BackendTransportResponse{status, {}}).succeeded(), succeeded) << status;
    }
    const BackendTransportResponse response{500, {{"error", "x"}}};
    const nlohmann::json json = response;
    EXPECT_EQ(json, nlohmann::json::parse(R"({"statusCode":500,"body":{"error":"x"}})"));
    // Equality after decoding proves that neither field is lost.
    EXPECT_EQ(json.get<BackendTransportResponse>(), response);
}

} // namespace
} // namespace corvane
