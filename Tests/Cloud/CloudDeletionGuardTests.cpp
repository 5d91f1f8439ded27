/*
 * Issues deletion confirmations and validates them at moments computed from one fixed instant, so
 * no result depends on the wall clock. Validation throws on refusal, and one helper turns that
 * into an optional error case that each expectation can compare. Acceptance has a side effect: it
 * uses up the confirmation, and this is remembered beyond a single guard object, since the helper
 * builds a new guard for each call. The order of validations inside a test therefore matters, and
 * tests space out their issue times.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CorvaneCore/Cloud/CloudDeletionGuard.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"

namespace corvane {
namespace {

using ErrorCase = CloudProviderClientError::Case;

// Falls on a whole second, so offsets such as 0.25 and 0.75 stay within the same second, which the
// signature tests rely on.
Date deletionGuardMoment() { return dateFromUnixSeconds(1'800'000'000); }

// Goes through a floating-point duration so that fractions survive: 600.5 becomes 600,500,000,000
// nanoseconds. A negative value gives a moment before the one it is added to.
std::chrono::nanoseconds deletionGuardSeconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

// Returns nullopt when validate accepts, and that acceptance spends the confirmation: a repeated
// call with the same one yields confirmationExpired. Only CloudProviderClientError is caught, so
// another kind of exception escapes and fails the test.
std::optional<ErrorCase> deletionGuardRefusal(const CloudDeletionConfirmation& confirmation, CloudProvider provider,
                                              const std::vector<std::string>& ids, Date now) {
    try {
        CloudDeletionGuard().validate(confirmation, provider, ids, now);
        return std::nullopt;
    } catch (const CloudProviderClientError& error) {
        return error.errorCase();
    }
}

// The ids are distinct and always start from id-0, so a shorter list is a prefix of a longer one.
// The cap test below uses this to make duplicates. A count of zero gives an empty list.
std::vector<std::string> deletionGuardIds(int count) {
    std::vector<std::string> ids;
    for (int index = 0; index < count; ++index) ids.push_back("id-" + std::to_string(index));
    return ids;
}

TEST(CloudDeletionGuard, IssuesNormalisedIdsAndRefusesEmptyAndOversizedSelections) {
    const CloudDeletionGuard guard;
    const auto confirmation = guard.issueConfirmation(CloudProvider::dropbox, {"b", "a", "b"}, deletionGuardMoment());
    EXPECT_EQ(confirmation.itemIDs, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(confirmation.token.size(), 64u);
    EXPECT_EQ(confirmation.token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(confirmation.issuedAt, deletionGuardMoment());

    EXPECT_THROW(guard.issueConfirmation(CloudProvider::dropbox, {}, deletionGuardMoment()), CloudProviderClientError);
    // 150 entries hold only 100 distinct ids, because the 50 added ones repeat id-0 to id-49.
    // Accepting them shows that the cap of 100 applies after duplicates are dropped.
    auto repeated = deletionGuardIds(100);
    const auto again = deletionGuardIds(50);
    repeated.insert(repeated.end(), again.begin(), again.end());
    EXPECT_EQ(guard.issueConfirmation(CloudProvider::dropbox, repeated, deletionGuardMoment()).itemIDs.size(), 100u);
    try {
        guard.issueConfirmation(CloudProvider::dropbox, deletionGuardIds(101), deletionGuardMoment());
        // Reached only when 101 distinct ids are accepted; without it a missing exception would
        // let the test pass.
        FAIL();
    } catch (const CloudProviderClientError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Deletion batches are capped at 100 items; 101 were selected. Split the selection.");
    }
}

// One validation attempt against a confirmation issued for Dropbox with the ids a and b. An empty
// expected value means the attempt must be accepted.
struct DeletionGuardCase {
    std::string name;
    std::vector<std::string> validatedIds;
    CloudProvider provider = CloudProvider::dropbox;
    // Offset from issue to validation; negative values stand for a clock that runs behind the
    // issuing one.
    double secondsAfterIssue = 0;
    std::optional<ErrorCase> expected;
};

class CloudDeletionGuardValidation : public ::testing::TestWithParam<DeletionGuardCase> {};

TEST_P(CloudDeletionGuardValidation, AcceptsOnlyTheConfirmedSelectionWithinItsWindow) {
    const auto& param = GetParam();
    // Each case confirms at its own moment: a confirmation authorises one deletion in this process.
    static int slot = 0;
    // The increment happens first, so the cases are issued 3600, 7200 and further seconds after
    // the base moment. That spacing is wider than the 600 second window.
    const auto issued = deletionGuardMoment() + deletionGuardSeconds(3600.0 * ++slot);
    const auto confirmation = CloudDeletionGuard().issueConfirmation(CloudProvider::dropbox, {"b", "a", "b"}, issued);
    EXPECT_EQ(deletionGuardRefusal(confirmation, param.provider, param.validatedIds,
                                   issued + deletionGuardSeconds(param.secondsAfterIssue)),
              param.expected);
}

// Both edges of the window are inclusive: 600 seconds after issue passes and 600.5 does not, 30
// seconds before issue passes and 31 does not. An empty selection has its own error case instead
// of counting as a mismatch. The lambda supplies the test names, which must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudDeletionGuardValidation,
    ::testing::Values(DeletionGuardCase{"SameIds", {"a", "b"}, CloudProvider::dropbox, 0, std::nullopt},
                      DeletionGuardCase{"ReorderedWithDuplicates", {"b", "a", "a"}, CloudProvider::dropbox, 0, std::nullopt},
                      DeletionGuardCase{"AtTheLastSecond", {"a", "b"}, CloudProvider::dropbox, 600, std::nullopt},
                      DeletionGuardCase{"HalfASecondLate", {"a", "b"}, CloudProvider::dropbox, 600.5, ErrorCase::confirmationExpired},
                      DeletionGuardCase{"ThirtySecondsEarly", {"a", "b"}, CloudProvider::dropbox, -30, std::nullopt},
                      DeletionGuardCase{"ThirtyOneSecondsEarly", {"a", "b"}, CloudProvider::dropbox, -31, ErrorCase::confirmationExpired},
                      DeletionGuardCase{"OtherProvider", {"a", "b"}, CloudProvider::googleDrive, 0, ErrorCase::invalidConfirmationToken},
                      DeletionGuardCase{"OtherSelection", {"a", "c"}, CloudProvider::dropbox, 0, ErrorCase::confirmationSelectionMismatch},
                      DeletionGuardCase{"EmptySelection", {}, CloudProvider::dropbox, 0, ErrorCase::emptySelection}),
    [](const auto& info) { return info.param.name; });

TEST(CloudDeletionGuard, ATamperedOrHandBuiltConfirmationNeverValidates) {
    const CloudDeletionGuard guard;
    const auto issued = deletionGuardMoment() + deletionGuardSeconds(0.25);
    // Refused attempts do not spend this confirmation, so the edited copies can be tried first.
    // The accepted copy near the end is what uses it up.
    const auto confirmation = guard.issueConfirmation(CloudProvider::oneDrive, {"x", "y"}, issued);

    auto edited = confirmation;
    // Swaps one hexadecimal digit for another, so the token keeps its length and alphabet and only
    // its content is wrong.
    edited.token[10] = edited.token[10] == 'a' ? 'b' : 'a';
    EXPECT_EQ(deletionGuardRefusal(edited, CloudProvider::oneDrive, {"x", "y"}, issued),
              ErrorCase::invalidConfirmationToken);
    auto otherSecond = confirmation;
    // Validation then happens one second before the claimed issue time, which the 30 second
    // allowance covers. The refusal thus comes from the token and not from the window.
    otherSecond.issuedAt = issued + deletionGuardSeconds(1);
    EXPECT_EQ(deletionGuardRefusal(otherSecond, CloudProvider::oneDrive, {"x", "y"}, issued),
              ErrorCase::invalidConfirmationToken);
    // Ids of a hand-built confirmation keep their duplicate and so never match a selection.
    const CloudDeletionConfirmation duplicated(CloudProvider::oneDrive, {"y", "x", "x"}, confirmation.token, issued);
    // The constructor sorts the ids but keeps duplicates, whereas issueConfirmation also removes
    // them.
    EXPECT_EQ(duplicated.itemIDs, (std::vector<std::string>{"x", "x", "y"}));
    EXPECT_EQ(deletionGuardRefusal(duplicated, CloudProvider::oneDrive, {"x", "y"}, issued),
              ErrorCase::confirmationSelectionMismatch);
    // A public recipe cannot forge one: a digest of the same fields by anyone else differs.
    const CloudDeletionConfirmation forged(CloudProvider::oneDrive, {"x", "y"}, std::string(64, '0'), issued);
    EXPECT_EQ(deletionGuardRefusal(forged, CloudProvider::oneDrive, {"x", "y"}, issued),
              ErrorCase::invalidConfirmationToken);

    // Moving the issue time within its second keeps the signature; the original then authorises once.
    auto sameSecond = confirmation;
    sameSecond.issuedAt = deletionGuardMoment() + deletionGuardSeconds(0.75);
    EXPECT_EQ(deletionGuardRefusal(sameSecond, CloudProvider::oneDrive, {"x", "y"}, issued), std::nullopt);
    // A spent confirmation is reported with the same error case as one past its window. The copy
    // with the altered time and the original count as one confirmation, so accepting the copy
    // spent both.
    EXPECT_EQ(deletionGuardRefusal(confirmation, CloudProvider::oneDrive, {"x", "y"}, issued),
              ErrorCase::confirmationExpired);
}

TEST(CloudDeletionGuard, AConfirmationAuthorisesOneDeletionOnly) {
    const CloudDeletionGuard guard;
    const auto issued = deletionGuardMoment();
    const auto confirmation = guard.issueConfirmation(CloudProvider::googleDrive, {"one"}, issued);
    EXPECT_EQ(deletionGuardRefusal(confirmation, CloudProvider::googleDrive, {"one"}, issued), std::nullopt);
    // One second is far inside the 600 second window, so this refusal comes from the earlier use
    // and not from age.
    EXPECT_EQ(deletionGuardRefusal(confirmation, CloudProvider::googleDrive, {"one"}, issued + deletionGuardSeconds(1)),
              ErrorCase::confirmationExpired);
    // A fresh confirmation for the same selection is a new one.
    const auto again = guard.issueConfirmation(CloudProvider::googleDrive, {"one"}, issued + deletionGuardSeconds(2));
    EXPECT_EQ(deletionGuardRefusal(again, CloudProvider::googleDrive, {"one"}, issued + deletionGuardSeconds(2)),
              std::nullopt);
}

TEST(CloudDeletionGuard, TheSameSelectionConfirmedTwiceInOneSecondGivesTwoSingleUseConfirmations) {
    // Two reviews confirming the same selection within one second (here: at the same instant).
    const CloudDeletionGuard guard;
    // Seven days past the base keeps this test clear of the parameterised cases, the last of which
    // is issued at 9 × 3600 = 32,400 seconds.
    const auto issued = deletionGuardMoment() + deletionGuardSeconds(7 * 86'400 + 0.25);
    const auto first = guard.issueConfirmation(CloudProvider::dropbox, {"p", "q"}, issued);
    // The ids normalise to the same order and 0.25 + 0.5 = 0.75 stays in the same second, so
    // provider, selection and signed second all equal those of the first. The tokens can differ
    // only through the nonce.
    const auto second = guard.issueConfirmation(CloudProvider::dropbox, {"q", "p"}, issued + deletionGuardSeconds(0.5));
    EXPECT_NE(first.token, second.token);

    EXPECT_EQ(deletionGuardRefusal(first, CloudProvider::dropbox, {"p", "q"}, issued), std::nullopt);
    EXPECT_EQ(deletionGuardRefusal(second, CloudProvider::dropbox, {"p", "q"}, issued + deletionGuardSeconds(0.5)),
              std::nullopt)
        << "the second confirmation is its own, not the first one used again";
    // Each stays single-use, and each still expires.
    EXPECT_EQ(deletionGuardRefusal(first, CloudProvider::dropbox, {"p", "q"}, issued), ErrorCase::confirmationExpired);
    EXPECT_EQ(deletionGuardRefusal(second, CloudProvider::dropbox, {"p", "q"}, issued), ErrorCase::confirmationExpired);
    // This one has never been used, so its refusal 601 seconds after issue is due to age alone.
    const auto late = guard.issueConfirmation(CloudProvider::dropbox, {"p", "q"}, issued);
    EXPECT_EQ(deletionGuardRefusal(late, CloudProvider::dropbox, {"p", "q"}, issued + deletionGuardSeconds(601)),
              ErrorCase::confirmationExpired);
    // The value that makes a confirmation its own is signed with the rest: swapping it is refused.
    auto swapped = guard.issueConfirmation(CloudProvider::dropbox, {"p", "q"}, issued);
    // Both confirmations share provider, selection and second, so the nonce is the only thing the
    // token can disagree with.
    swapped.nonce = second.nonce;
    EXPECT_EQ(deletionGuardRefusal(swapped, CloudProvider::dropbox, {"p", "q"}, issued),
              ErrorCase::invalidConfirmationToken);
}

} // namespace
} // namespace corvane
