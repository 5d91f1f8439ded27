/*
 * Supplies two advice texts for a local AI inventory item: what to do before removing it, and how
 * its data can be brought back. managementAction decides by the item's metadata first and its kind
 * second, while recreateHint decides by provider name alone, through a constant table. Neither
 * consults the other, so one item can pair a prompt-history action with a cache hint. Both fall
 * back to a general text when nothing more specific matches, and they keep no changing state.
 */
#include "CorvaneCore/LocalAI/LocalAIGuidanceTexts.hpp"

#include <string_view>
#include <utility>

namespace corvane::LocalAIInventory {
namespace {

// recreateHint compares names whole and with case, so "VS Code" does not cover "VS Code Insiders"
// and each needs its own row. Row order has no effect while the names are unique. Related editors
// and package managers repeat the same sentence, so a rewording has to be made in each of their
// rows.
constexpr std::pair<std::string_view, std::string_view> kRecreateHints[] = {
    {"Codex", "Codex will recreate plugin/runtime caches; session history should be exported before deletion"},
    {"Claude Code", "Claude Code recreates caches; project history is private user data"},
    {"Claude", "Claude desktop recreates runtime cache after restart"},
    {"Cursor", "the editor rebuilds cache after restart; workspace storage may reset extension or assistant state"},
    {"VS Code", "the editor rebuilds cache after restart; workspace storage may reset extension or assistant state"},
    {"VS Code Insiders", "the editor rebuilds cache after restart; workspace storage may reset extension or assistant state"},
    {"Windsurf", "the editor rebuilds cache after restart; workspace storage may reset extension or assistant state"},
    {"Trae", "the editor rebuilds cache after restart; workspace storage may reset extension or assistant state"},
    {"Google Antigravity", "the editor rebuilds cache after restart; workspace storage may reset extension or assistant state"},
    {"Continue", "Continue recreates assistant cache after connected editors restart"},
    {"Aider", "Aider recreates cache on the next CLI run"},
    {"Gemini CLI", "Gemini CLI recreates cache; history should be exported before deletion"},
    {"OpenCode", "OpenCode recreates cache; history should be reviewed as private prompt data"},
    {"Qwen Code", "Qwen Code recreates cache on the next CLI run"},
    {"Cline", "Cline recreates cache; workspace history should be reviewed as private prompt data"},
    {"Crush", "Crush recreates cache; session history should be reviewed as private prompt data"},
    {"Droid", "Factory Droid recreates caches and helper tools; sessions, specs, and logs are private project history"},
    {"Kiro CLI", "Kiro CLI recreates cache; sessions and logs should be reviewed as private prompt data"},
    {"Kimi CLI", "Kimi CLI recreates cache; history should be exported before deletion"},
    {"GitHub Copilot", "Copilot recreates assistant cache after editor restart"},
    {"Tabby", "Tabby recreates assistant cache after the service restarts"},
    {"OpenAI SDK", "SDK caches are rebuilt by scripts and CLI tools"},
    {"Anthropic SDK", "SDK caches are rebuilt by scripts and CLI tools"},
    {"npm", "package-manager caches are rebuilt by future CLI installs and updates"},
    {"nvm", "package-manager caches are rebuilt by future CLI installs and updates"},
    {"uv", "package-manager caches are rebuilt by future CLI installs and updates"},
    {"pip", "package-manager caches are rebuilt by future CLI installs and updates"},
    {"pipx", "package-manager caches are rebuilt by future CLI installs and updates"},
    {"pnpm", "package-manager caches are rebuilt by future CLI installs and updates"},
    {"Yarn", "package-manager caches are rebuilt by future CLI installs and updates"},
    {"Bun", "package-manager caches are rebuilt by future CLI installs and updates"},
    {"JetBrains", "JetBrains rebuilds IDE indexes and caches after restart"},
    {"Zed", "Zed rebuilds editor and assistant caches after restart"},
    // Literally "<model>": the hint names the command, not one model.
    {"Ollama", "ollama pull <model>"},
    {"Hugging Face", "huggingface_hub or transformers will re-download referenced models"},
    {"LM Studio", "download the model again from LM Studio"},
    {"PyTorch", "PyTorch Hub or the original notebook can re-download referenced checkpoints"},
    {"ComfyUI", "restore model checkpoints, LoRAs, VAEs, or control nets from your source model library"},
    {"Stable Diffusion WebUI", "download or restore the specific checkpoint, LoRA, VAE, or extension model again"},
    {"InvokeAI", "restore the model through InvokeAI's model manager or your original source"},
    {"llama.cpp", "download the GGUF model again and place it back in llama.cpp/models"},
};

// Used for every provider without a row. The text speaks of a vector index, so a new provider of
// another sort needs a row above to get a fitting hint.
constexpr std::string_view kOtherProviderHint = "rebuild the vector index from source documents";

} // namespace

std::string managementAction(const LocalAIInventoryItem& item) {
    const auto category = item.metadata.find("artifactCategory");
    // This check precedes the switch and overrides the kind: an aiPromptHistory item marked
    // "cli-editor-cache" gets the wipe text, not the history text. The comparison with end() has
    // to come first, since an end iterator must not be dereferenced.
    if (category != item.metadata.end() && category->second == "cli-editor-cache") {
        const auto prompt = item.metadata.find("wipePrompt");
        // The item's own prompt wins over the general sentence below. Presence alone counts, so an
        // empty wipePrompt is returned as an empty string.
        if (prompt != item.metadata.end()) return prompt->second;
        return "Ask before wiping CLI or editor caches; close the tool first and review prompt or workspace state.";
    }
    // Reached by items with no artifactCategory or with any other value of it.
    switch (item.kind) {
    case CandidateKind::aiModelWeight:
        return "Review model owner, last-used workflow, and re-download source before moving unused weights to Trash.";
    case CandidateKind::aiCache: return "Close local AI tools, then move cache folders to Trash if the source can regenerate them.";
    case CandidateKind::aiPromptHistory: return "Review for secrets or customer data; export anything needed before purging history.";
    case CandidateKind::vectorDatabase: return "Confirm the source documents and index owner before deleting embedded vector data.";
    // Takes every kind not named above, so a CandidateKind added later compiles without a case
    // here and gets this general sentence.
    default: return "Review before cleanup.";
    }
}

std::string recreateHint(const LocalAIInventoryItem& item) {
    // Stops at the first equal name, so a second row for the same provider would never be used.
    // "pipx" fails against the "pip" row, because whole names are compared, and matches the row
    // after it.
    for (const auto& [provider, hint] : kRecreateHints) {
        if (provider == item.provider) return std::string(hint);
    }
    // An empty provider, an unknown one, or a listed one in other case, such as "yarn" for "Yarn",
    // ends here.
    return std::string(kOtherProviderHint);
}

} // namespace corvane::LocalAIInventory
