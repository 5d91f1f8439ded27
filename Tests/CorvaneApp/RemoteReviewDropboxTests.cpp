// The remote review over the real Dropbox client and the real HTTPS transport, against a Dropbox
// stand-in on 127.0.0.1: what the picks become on the wire, a refused item, an expired
// confirmation that sends nothing, and the texts of a one-item batch.

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

#include "Cloud/CloudClientTestSupport.hpp"
#include "CorvaneApp/Cloud/RemoteReviewModel.hpp"
#include "CorvaneCore/Cloud/DropboxClient.hpp"

namespace corvane::app {
namespace {

using corvane::testing::ScriptedAnswer;

// Sends the deletion of one path to a path of its own on the same server, which the test scripts
// to refuse: the stand-in answers by path, so this is how one item of a batch gets a 409.
class ReviewConflictTransport final : public CloudHTTPTransporting {
public:
    // The inner transport is held by reference and must outlive this object.
    ReviewConflictTransport(CloudHTTPTransporting& inner, std::string refusedBody)
        : inner_(inner), refusedBody_(std::move(refusedBody)) {}
    CloudHTTPResponse send(const CloudHTTPRequest& request) override {
        // The whole body is compared, so refusedBody_ must match the client's JSON byte for byte.
        // An extra field or space would let the request through to the normal path and its 200
        // answer.
        if (request.body == refusedBody_) {
            // Only the URL of the copy changes: /2/files/delete_v2 becomes
            // /2/files/delete_v2-refused. The body stays as it was, so the server's record still
            // names the path the client wanted to delete.
            auto redirected = request;
            redirected.url += "-refused";
            return inner_.send(redirected);
        }
        return inner_.send(request);
    }

private:
    CloudHTTPTransporting& inner_;
    std::string refusedBody_;
};

// Puts a RemoteReviewModel on a DropboxClient whose requests pass through conflicts_ to the
// scripted server. Each test starts from a listed page of three files and an empty request record.
class RemoteReviewDropboxTest : public corvane::testing::CloudClientServerTest<CloudProvider::dropbox> {
protected:
    void SetUp() override {
        CloudClientServerTest::SetUp();
        // The files come as c, a, b on purpose: rows follow this order, while deletions are
        // expected in id order, so the two cannot be mistaken for each other.
        server_->script("/2/files/list_folder", ScriptedAnswer(200, R"({"entries":[
            {".tag":"file","name":"c.txt","path_lower":"/c.txt","path_display":"/c.txt","id":"id:c","size":3000},
            {".tag":"file","name":"a.txt","path_lower":"/a.txt","path_display":"/a.txt","id":"id:a","size":1000},
            {".tag":"file","name":"b.txt","path_lower":"/b.txt","path_display":"/b.txt","id":"id:b","size":2000}],
            "has_more":false})"));
        // One script serves repeated deletions, since the server answers by path and keeps no list
        // of files.
        server_->script("/2/files/delete_v2", ScriptedAnswer(200, R"({"metadata":{}})"));
        server_->script("/2/files/delete_v2-refused",
                        ScriptedAnswer(409, R"({"error_summary":"path_lookup/not_found/"})"));
    }

    // Returns a model that has finished its first listing. The optional clock replaces the model's
    // time source, which lets a test choose when a confirmation is made.
    std::unique_ptr<RemoteReviewModel> review(std::function<Date()> now = {}) {
        auto client = std::make_shared<DropboxClient>(CloudProviderCredentials{"cid", std::nullopt},
                                                      endpoints("/2", std::nullopt), conflicts_, tokens_);
        RemoteReviewModel::Options options;
        options.formatters = LocaleFormatters("en_US", {"en_US", "UTC"});
        options.now = std::move(now);
        auto model = std::make_unique<RemoteReviewModel>(CloudProvider::dropbox, client, options);
        model->loadFirstPage();
        EXPECT_TRUE(settles(*model));
        // Forgets the listing request, so that what is recorded from here on is deletions only.
        // deletedPaths and the check for an empty record both rely on this.
        server_->clearRequests();
        return model;
    }

    // qWaitFor keeps the event loop running while it polls, which lets the model's results arrive.
    // It gives up and returns false after 30 seconds.
    static bool settles(const RemoteReviewModel& model) {
        return QTest::qWaitFor([&model] { return !model.state().isLoading && !model.state().isDeleting; }, 30000);
    }

    std::vector<std::string> deletedPaths() const {
        std::vector<std::string> paths;
        // at() throws when a body has no path, so a request of another kind fails the test.
        for (const auto& request : requests()) paths.push_back(nlohmann::json::parse(request.body).at("path"));
        return paths;
    }

    // The base class's transport_ exists before this member is built. Only the deletion of /c.txt
    // has this body.
    ReviewConflictTransport conflicts_{transport_, R"({"path":"/c.txt"})"};
};

TEST_F(RemoteReviewDropboxTest, PicksGoOutInIdOrderAndARefusedItemStaysSelected) {
    auto model = review();
    ASSERT_EQ(model->rows()->rowCount(), 3);
    for (const int row : {0, 1, 2}) model->toggleSelection(row); // c, a, b
    model->beginConfirmation();
    model->performDeletion();
    ASSERT_TRUE(settles(*model));

    // The picks were made as c, a, b, yet the requests go out sorted by id.
    EXPECT_EQ(deletedPaths(), (std::vector<std::string>{"/a.txt", "/b.txt", "/c.txt"}));
    const auto& state = model->state();
    EXPECT_EQ(state.statusMessage, "Deleted 2; 1 failed: HTTP 409");
    EXPECT_TRUE(state.isDangerNotice);
    // The refused /c.txt stays both listed and selected, ready for another try, while the two
    // deleted files leave the list.
    EXPECT_EQ(state.selection, (std::set<std::string>{"/c.txt"}));
    ASSERT_EQ(state.files.size(), 1u);
    EXPECT_EQ(state.files[0].id, "/c.txt");
    EXPECT_FALSE(state.isConfirmSheetPresented);
}

TEST_F(RemoteReviewDropboxTest, AnExpiredConfirmationSendsNothingAndKeepsTheSheet) {
    // The model's clock runs 601 seconds behind, so the confirmation is already that old when the
    // deletion checks it against the present time, and it is refused as expired.
    auto model = review([] { return std::chrono::system_clock::now() - std::chrono::seconds(601); });
    model->toggleSelection(1);
    const auto& footer = model->current().footer;
    EXPECT_EQ(footer.deleteTitle, "Delete 1 item\u2026");
    model->beginConfirmation();
    EXPECT_EQ(model->current().sheet.confirmTitle, "Delete 1 item");
    // The accessibility label keeps the plural even for one item; only the visible titles switch
    // to the singular.
    EXPECT_EQ(model->current().sheet.confirmAccessibilityLabel, "Confirm deletion of 1 items");

    model->performDeletion();
    // performDeletion returns while the work is still under way, because its result needs the
    // event loop. Cancelling at this point must change nothing.
    model->cancelConfirmation();
    EXPECT_TRUE(model->state().isDeleting);
    EXPECT_FALSE(model->current().sheet.cancelEnabled);
    EXPECT_TRUE(model->state().isConfirmSheetPresented) << "Cancel is off while deleting";
    ASSERT_TRUE(settles(*model));

    // The refusal comes before any request is made, so the server sees nothing.
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(model->state().statusMessage, "The deletion confirmation expired. Review the items again.");
    EXPECT_TRUE(model->state().isDangerNotice);
    EXPECT_TRUE(model->state().isConfirmSheetPresented);
    EXPECT_EQ(model->rows()->rowCount(), 3);
}

TEST_F(RemoteReviewDropboxTest, TheSameSelectionConfirmedTwiceWithinOneSecondDeletesBothTimes) {
    // Two reviews confirm the same selection in the same second, as two quick rounds would.
    const Date second = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // Both reviews are built before either deletes, because review() clears the recorded requests
    // and would wipe the first deletion.
    auto first = review([second] { return second; });
    // The clocks differ by 400 ms within one second, such as 10:00:05.000 and 10:00:05.400.
    // Telling used confirmations apart by ids and whole seconds alone would refuse this one as a
    // repeat.
    auto again = review([second] { return second + std::chrono::milliseconds(400); });
    for (auto* model : {first.get(), again.get()}) {
        model->toggleSelection(1); // a
        model->beginConfirmation();
        model->performDeletion();
        ASSERT_TRUE(settles(*model));
        EXPECT_EQ(model->state().statusMessage, "Deleted 1 item(s) from Dropbox.");
        EXPECT_FALSE(model->state().isDangerNotice);
    }
    EXPECT_EQ(deletedPaths(), (std::vector<std::string>{"/a.txt", "/a.txt"})) << "neither was refused as used";
}

} // namespace
} // namespace corvane::app
