/*
 * Checks where the view model sends a finding that the user has to deal with by other means: the
 * system settings, a written instruction, the file manager or one of the app's tools. Most tests
 * build a finding by hand, pass it to openCandidateWorkflow or revealCandidateInFinder, and
 * compare the resulting message with what the fixture's workspace recorded. The workspace's
 * accepts flag plays the desktop's answer, so success and refusal both get a turn. The tool test
 * goes further, because its launch also changes the page and starts a scan.
 */
#include <gtest/gtest.h>

#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

using WorkflowRoadTest = vmtest::OperationsFixture;

// Only the behavior and the metadata vary, as these steer the workflow. The fixed display name is
// what turns up in the expected messages.
ScanCandidate workflowFinding(RemovalBehavior behavior, std::map<std::string, std::string> metadata = {}) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::guardModule;
    candidate.kind = CandidateKind::appPermission;
    candidate.displayName = "Camera for Zoom";
    candidate.behavior = behavior;
    candidate.safety = SafetyClassification::reviewRecommended;
    candidate.reason = "Zoom may use the camera.";
    candidate.metadata = std::move(metadata);
    return candidate;
}

// The written instructions name the places of the layout this process runs under.
bool workflowDesktop() { return HomeLayout::processKind() == HomeLayoutKind::freedesktop; }

// The cases show the order of choices. A settings address with the accepted scheme is tried first,
// and success is claimed only if the desktop takes it. Otherwise the finding's own
// managementAction is shown, or the general instruction when it has none.
TEST_F(WorkflowRoadTest, PermissionFindingsOpenOnlySystemSettingsAddressesAndSayOpenedOnlyWhenOpened) {
    const std::string settings = "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera";
    const char* revokeInstruction =
        workflowDesktop() ? "Revoke this app permission in your desktop's Settings or the app's own settings."
                          : "Open System Settings and revoke this app permission from the relevant Privacy & Security pane.";
    const struct {
        const char* label;
        std::map<std::string, std::string> metadata;
        bool accepts;
        // Lists the addresses that were tried, so the refused case still expects one. The https
        // case expects none even though the desktop would have accepted it.
        std::vector<std::string> opened;
        const char* message;
    } cases[] = {
        {"opened", {{"settingsURL", settings}}, true, {settings},
         "Opened System Settings \u2014 revoke the Camera for Zoom permission there."},
        {"refused by the desktop", {{"settingsURL", settings}}, false, {settings}, revokeInstruction},
        {"another scheme is never opened", {{"settingsURL", "https://example.invalid/x"}, {"managementAction", "Use tccutil."}},
         true, {}, "Use tccutil."},
        {"no address", {}, true, {}, revokeInstruction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // All cases share the fixture's workspace, so the record of the previous one has to be
        // emptied.
        workspace->openedURLs.clear();
        workspace->accepts = c.accepts;
        auto model = makeModel();
        model->openCandidateWorkflow(workflowFinding(RemovalBehavior::revokePermission, c.metadata));
        EXPECT_EQ(workspace->openedURLs, c.opened);
        EXPECT_EQ(model->actionExecutionMessage(), c.message);
    }
}

TEST_F(WorkflowRoadTest, OtherFindingsGetTheInstructionATheirToolTheFileManagerOrTheirReason) {
    auto model = makeModel();
    model->openCandidateWorkflow(workflowFinding(RemovalBehavior::disable));
    EXPECT_EQ(model->actionExecutionMessage(),
              workflowDesktop()
                  ? "Turn off Camera for Zoom in your desktop's startup applications, or remove its autostart entry."
                  : "Open System Settings \u2192 Users & Groups \u2192 Login Items to disable Camera for Zoom.");
    // The finding's own instruction replaces the general one for the same behavior.
    model->openCandidateWorkflow(workflowFinding(RemovalBehavior::disable, {{"managementAction", "Remove it from autostart."}}));
    EXPECT_EQ(model->actionExecutionMessage(), "Remove it from autostart.");

    auto revealed = workflowFinding(RemovalBehavior::revealOnly);
    revealed.kind = CandidateKind::userCache;
    revealed.module = CorvaneModule::clean;
    revealed.displayName = "notes";
    model->revealCandidateInFinder(revealed);
    // With no path the request ends in a message and reveals nothing, which is why the next call
    // leaves exactly one entry.
    EXPECT_EQ(model->actionExecutionMessage(), "No file path is available for notes.");
    revealed.path = "~/Downloads/a.zip";
    model->revealCandidateInFinder(revealed);
    ASSERT_EQ(workspace->revealed.size(), 1u);
    EXPECT_EQ(workspace->revealed[0], home.path() / "Downloads/a.zip");
    workspace->accepts = false;
    model->revealCandidateInFinder(revealed);
    EXPECT_EQ(model->actionExecutionMessage(), "Could not show notes in the file manager.");
}

// Only a lone "~" or a leading "~/" stands for the home folder. "~alice/x" names another user's
// home and stays as it is, like an absolute path.
TEST_F(WorkflowRoadTest, ExpandedPathsResolveOnlyTheHomeFormsOfTheTilde) {
    auto model = makeModel();
    const struct {
        const char* path;
        std::filesystem::path expected;
    } cases[] = {
        {"~", home.path()},
        {"~/Downloads/a.zip", home.path() / "Downloads/a.zip"},
        {"/tmp/x", "/tmp/x"},
        {"~alice/x", "~alice/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(model->expandedURL(c.path), c.expected) << c.path;
}

TEST_F(WorkflowRoadTest, AToolMatchLaunchesTheToolAndCountsItsFindingsInTheReport) {
    ScanCandidate image;
    image.module = CorvaneModule::files;
    image.kind = CandidateKind::similarImage;
    image.displayName = "IMG_1.jpg";
    image.path = "~/Pictures/IMG_1.jpg";
    image.safety = SafetyClassification::reviewRecommended;
    image.behavior = RemovalBehavior::revealOnly;
    image.metadata["perceptualHash"] = "ff";
    auto model = makeModel();
    // Without a report the launch finds nothing in scope, and a tool that needs results starts a scan.
    scanner->set({});
    model->openCandidateWorkflow(image);
    // Read before the event loop turns, so this is the launch as openCandidateWorkflow left it.
    const auto& tool = model->activeToolLaunch();
    ASSERT_TRUE(tool);
    EXPECT_EQ(model->actionExecutionMessage(), "Showing " + tool->tool.displayName +
                                                   " \u2014 0 items in scope. The review banner is at the top of this surface.");
    // The launch also moves to the page that hosts the tool.
    EXPECT_EQ(model->selectedModule(), tool->tool.parentModule);
    EXPECT_TRUE(model->isScanning());
    // Lets the scan started by the launch end before the model is destroyed.
    ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::scanFinished, [&] { return !model->isScanning(); }));
    EXPECT_FALSE(model->frequentTools().empty());
}

} // namespace
} // namespace corvane::app
