#pragma once

// Warnings are faults in the render test. A binding loop, a property a binding reads that does not
// exist ("Unable to assign [undefined]"), a type error in a handler or a broken image all reach the
// program only as a printed warning while the scene still renders, so each would otherwise pass
// unseen. The capture takes every warning or critical message Qt prints (the QML engine's included)
// and the listener fails the test during which it was printed; messages printed outside any test
// are reported by the entry once the tests have run.
//
// Only the platform plugin's own categories ("qt.qpa.*": display and input plumbing of the virtual
// X server or the offscreen platform) are left out; they say nothing about a scene.

#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace corvane::ui::testing {

// Installs the message handler once (messages are still printed as before) and starts a fresh record.
void captureQtWarnings();
// The warnings recorded since the last take, and a fresh record.
QStringList takeQtWarnings();
// Every message Qt printed since the last take (debug and info included), and a fresh record: for
// tests that check what reaches the log.
QStringList takeQtMessages();

// Fails each test during which a warning was recorded, naming the warnings. Append it to the
// listeners after the default printer: listeners see a test's end in reverse order, so the printer
// then reports the failure with the test.
class QtWarningsFailTests : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

    // Warnings printed between tests (before the first, after the last), for the entry to report.
    const QStringList& outsideTests() const { return outsideTests_; }

private:
    QStringList outsideTests_;
};

} // namespace corvane::ui::testing
