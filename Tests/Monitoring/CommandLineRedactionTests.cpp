#include "CorvaneCore/Monitoring/CommandLineRedaction.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(CommandLineRedaction, SecretValuesAndUrlUserInfoAreReplaced) {
    const struct {
        const char* command;
        const char* shown;
    } cases[] = {
        {"ollama serve --api-key=SECRET", "ollama serve --api-key=<redacted>"},
        {"server --token abc123 --port 8080", "server --token <redacted> --port 8080"},
        {"server --Auth-Header=Bearer", "server --Auth-Header=<redacted>"},
        {"env HF_TOKEN=hf_abc PORT=1 run", "env HF_TOKEN=<redacted> PORT=1 run"},
        {"app --password --verbose", "app --password --verbose"},  // an option is not the value
        {"app --session-file /tmp/s", "app --session-file <redacted>"},
        {"tool -c db_pass=x", "tool -c db_pass=<redacted>"},
        {"app --cookie=", "app --cookie="},
        {"git clone https://user:pw@example.com/repo.git", "git clone https://<redacted>@example.com/repo.git"},
        {"app --db=postgres://admin:pw@db:5432/x --mirror=http://host/a@b",
         "app --db=postgres://<redacted>@db:5432/x --mirror=http://host/a@b"},
        {"/usr/bin/python3 -m vllm.entrypoints.api_server --model m", "/usr/bin/python3 -m vllm.entrypoints.api_server --model m"},
        {"/Applications/LM Studio.app/Contents/MacOS/LM Studio", "/Applications/LM Studio.app/Contents/MacOS/LM Studio"},
        {"server --secret", "server --secret"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(redactedCommandLine(c.command), c.shown) << c.command;
}

} // namespace
} // namespace corvane
