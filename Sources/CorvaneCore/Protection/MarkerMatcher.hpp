#pragma once

// The marker rule of the protection scan, shared by the folder walk, ZIP members and the
// real-time watch: a file matches a signature when its bytes contain the signature's marker,
// whatever their encoding (a program with a marker appended, a script with one Latin-1 byte);
// content that is valid UTF-8 also matches where its composed form (NFC) does, so canonically
// equivalent text counts as equal. The test is case-sensitive and an empty marker matches nothing.
//
// All markers are matched in one pass over the text, by Hyperscan's literal matcher where the
// engine was built with it and the processor runs it (it skips ahead through text that cannot
// start a marker, many bytes per step), otherwise by one Aho-Corasick automaton: each byte costs
// one table look-up whatever the number of signatures; bytes that occur in no marker share one
// column of the table, so the table stays small. Both give the same answers. Hyperscan's database
// is compiled once per matcher; the automaton is built on first use, which with Hyperscan at hand
// is only for a text it can't take.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

enum class MarkerMatchEngine {
    fastest,   // Hyperscan when available, else the automaton
    automaton, // always the engine's own automaton
};

class MarkerMatcher {
public:
    MarkerMatcher() = default;
    // `markers` in database order; their positions are the indices matches() returns.
    explicit MarkerMatcher(const std::vector<std::string>& markers,
                           MarkerMatchEngine engine = MarkerMatchEngine::fastest);

    // The indices of the markers the content contains, ascending, each at most once: those in
    // its bytes, and for valid UTF-8 outside ASCII also those in its composed form.
    std::vector<std::size_t> matchContent(std::string_view bytes) const;

    // The same on text already known to be valid and composed.
    std::vector<std::size_t> matchComposedText(std::string_view text) const;

    std::size_t markerCount() const { return markerCount_; }
    // Whether texts are matched by Hyperscan (built with it, the processor runs it, and the
    // markers compiled).
    bool usesLiteralLibrary() const { return literal_ != nullptr; }
    // Whether this build has Hyperscan and this processor runs it.
    static bool literalLibraryAvailable();

private:
    struct LiteralDatabase;
    struct Automaton;
    struct LazyAutomaton;
    const Automaton& automaton() const;
    std::vector<std::size_t> matchWithAutomaton(std::string_view text) const;

    std::size_t markerCount_ = 0;
    std::size_t patternCount_ = 0; // the markers that are not empty
    std::shared_ptr<const LiteralDatabase> literal_;
    std::shared_ptr<LazyAutomaton> automaton_;
};

} // namespace corvane
