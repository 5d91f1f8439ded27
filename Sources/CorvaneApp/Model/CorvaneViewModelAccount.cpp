// The account block: sign-in with an e-mail and a one-time code, local sign-out, and the
// account-data deletion request after the root view's confirmation. Each operation builds its own
// backend client from the backend field; the field's host must be one from configuration
// (CORVANE_BACKEND_ALLOWED_HOSTS, else the built-in backend host), so a code or token never goes
// to a host typed into the field. Requests are sent synchronously, bounded by the 15-second
// time-out of the transport.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include "CorvaneApp/Model/ViewModelSupport.hpp"
#include "CorvaneCore/Backend/AccountSessionService.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Platform/KeychainTokenStore.hpp"

namespace corvane::app {

const std::shared_ptr<SecureTokenStoring>& CorvaneViewModel::secureTokenStore() {
    if (!tokenStore_) tokenStore_ = std::make_shared<KeychainTokenStore>();
    return tokenStore_;
}

// The session service on the sign-in record, with a client built from the backend field when asked.
static AccountSessionService accountSession(const CorvanePaths& paths, const std::shared_ptr<SecureTokenStoring>& tokenStore,
                                            const std::optional<std::string>& backendField,
                                            const std::map<std::string, std::string>& environment,
                                            const HttpsSessionConfiguration& httpsSession) {
    AccountSessionService service;
    service.recordURL = AccountSessionService::defaultRecordURL(paths);
    service.tokenStore = tokenStore;
    if (backendField) service.backend = makeAccountBackendClient(*backendField, environment, tokenStore, httpsSession);
    return service;
}

void CorvaneViewModel::signInWithBackend() {
    const std::string email = trimmedBlanks(accountEmailInput_);
    const std::string code = trimmedBlanks(accountAuthorizationCodeInput_);
    if (email.empty() || code.empty()) {
        accountMessage_ = "Enter the e-mail address and the authorization code to sign in.";
        emit accountChanged();
        return;
    }
    try {
        const auto service = accountSession(paths_, secureTokenStore(), accountBackendURLInput_, environment_, httpsSession_);
        const auto record = service.signIn(email, code);
        publishAccountSnapshot(record);
        accountAuthorizationCodeInput_.clear();
        accountMessage_ = "Backend sign-in completed.";
    } catch (const std::exception& error) {
        accountMessage_ = "Backend sign-in failed: " + errorSentenceBody(error) + ".";
    }
    emit accountChanged();
}

void CorvaneViewModel::signOutAccount() {
    try {
        const auto service = accountSession(paths_, secureTokenStore(), std::nullopt, environment_, httpsSession_);
        publishAccountSnapshot(service.signOut());
        accountEmailInput_.clear();
        accountIDInput_.clear();
        accountMessage_ = "Signed out locally.";
    } catch (const std::exception& error) {
        accountMessage_ = "Sign out failed: " + errorSentenceBody(error) + ".";
    }
    emit accountChanged();
}

void CorvaneViewModel::requestBackendAccountDeletion() {
    try {
        const auto service = accountSession(paths_, secureTokenStore(), accountBackendURLInput_, environment_, httpsSession_);
        service.requestAccountDataDeletion();
        accountMessage_ = "Account data deletion requested.";
    } catch (const std::exception& error) {
        accountMessage_ = "Backend account deletion request failed: " + errorSentenceBody(error) + ".";
    }
    // Either way the block shows what the record now holds.
    publishAccountSnapshot(
        AccountSessionService{AccountSessionService::defaultRecordURL(paths_), std::nullopt, nullptr}.loadRecord());
    emit accountChanged();
}

void CorvaneViewModel::setPendingAccountConfirmationAction(std::optional<AccountConfirmationAction> action) {
    pendingAccountConfirmationAction_ = action;
    emit accountChanged();
}

void CorvaneViewModel::setAccountEmailInput(const QString& text) {
    accountEmailInput_ = text.toStdString();
    emit accountChanged();
}
void CorvaneViewModel::setAccountIDInput(const QString& text) {
    accountIDInput_ = text.toStdString();
    emit accountChanged();
}
void CorvaneViewModel::setAccountAuthorizationCodeInput(const QString& text) {
    accountAuthorizationCodeInput_ = text.toStdString();
    emit accountChanged();
}
void CorvaneViewModel::setAccountBackendURLInput(const QString& text) {
    accountBackendURLInput_ = text.toStdString();
    emit accountChanged();
}

} // namespace corvane::app
