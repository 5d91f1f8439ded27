#include "CorvaneCore/Protection/MarkerMatcher.hpp"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <iterator>
#include <mutex>
#include <queue>

#include "CorvaneCore/Foundation/Utf8Decoding.hpp"
#include "CorvaneCore/Protection/MarkerLiteralLibrary.hpp"
#include "CorvaneCore/Safety/UnicodeComposition.hpp"

#if CORVANE_HAVE_HYPERSCAN
#include <hs.h>

#include "CorvaneCore/Foundation/SharedLibrary.hpp"
#endif

namespace corvane {

#if CORVANE_HAVE_HYPERSCAN
namespace {

// Hyperscan, opened on first use (Foundation/SharedLibrary): only a marker scan loads it.
struct HyperscanLibrary {
    decltype(&hs_alloc_scratch) alloc_scratch = nullptr;
    decltype(&hs_compile_lit_multi) compile_lit_multi = nullptr;
    decltype(&hs_free_compile_error) free_compile_error = nullptr;
    decltype(&hs_free_database) free_database = nullptr;
    decltype(&hs_free_scratch) free_scratch = nullptr;
    decltype(&hs_scan) scan = nullptr;
    decltype(&hs_valid_platform) valid_platform = nullptr;
};

// The library's functions, or null where it can't be opened or this processor can't run it.
const HyperscanLibrary* hyperscanLibrary() {
    static std::once_flag once;
    static const HyperscanLibrary* loaded = nullptr;
    std::call_once(once, [] {
        static SharedLibrary library("libhs.so.5");
        static HyperscanLibrary f;
        const bool bound = library.bind(f.alloc_scratch, "hs_alloc_scratch") &&
                           library.bind(f.compile_lit_multi, "hs_compile_lit_multi") &&
                           library.bind(f.free_compile_error, "hs_free_compile_error") &&
                           library.bind(f.free_database, "hs_free_database") &&
                           library.bind(f.free_scratch, "hs_free_scratch") && library.bind(f.scan, "hs_scan") &&
                           library.bind(f.valid_platform, "hs_valid_platform");
        if (bound && f.valid_platform() == HS_SUCCESS) loaded = &f;
    });
    return loaded;
}

// For code that runs only once a database was compiled, so the library is there.
const HyperscanLibrary& hyperscanApi() { return *hyperscanLibrary(); }

} // namespace

// One compiled literal database; `serial` tells a thread's scratch space which databases it was
// sized for (never the address, which a later database may reuse).
struct MarkerMatcher::LiteralDatabase {
    hs_database_t* database = nullptr;
    std::uint64_t serial = 0;
    ~LiteralDatabase() {
        if (database != nullptr) hyperscanApi().free_database(database);
    }
};
#else
struct MarkerMatcher::LiteralDatabase {};
#endif

namespace {

bool markerTextIsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// How many bytes at the start are ASCII: 64 bytes a step (eight words or-ed, one test), then
// eight, then one, so the common all-ASCII text costs a fraction of a cycle per byte.
std::size_t markerAsciiPrefixLength(std::string_view bytes) {
    constexpr std::uint64_t highBits = 0x8080'8080'8080'8080ULL;
    const char* data = bytes.data();
    std::size_t length = 0;
    for (; length + 64 <= bytes.size(); length += 64) {
        std::uint64_t words[8];
        std::memcpy(words, data + length, sizeof words);
        std::uint64_t any = 0;
        for (const std::uint64_t word : words) any |= word;
        if ((any & highBits) != 0) break;
    }
    for (; length + 8 <= bytes.size(); length += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + length, sizeof word);
        if ((word & highBits) != 0) break;
    }
    while (length < bytes.size() && static_cast<unsigned char>(data[length]) < 0x80) ++length;
    return length;
}

#if CORVANE_HAVE_HYPERSCAN
std::atomic<std::uint64_t> markerDatabaseSerials{0};

// Scratch space is per thread (a scan writes into it); it grows to fit every database the thread
// has scanned with, and is freed when the thread ends.
struct MarkerScratch {
    hs_scratch_t* scratch = nullptr;
    std::uint64_t preparedSerial = 0;
    ~MarkerScratch() {
        if (scratch != nullptr) hyperscanApi().free_scratch(scratch);
    }
};

// The markers one scan found. Each pattern is compiled to match at most once per scan, so an
// index arrives once; the scan stops when all have.
struct MarkerScanState {
    std::vector<std::size_t> found;
    std::size_t patterns;
};

int markerLiteralFound(unsigned int id, unsigned long long, unsigned long long, unsigned int, void* context) {
    auto& state = *static_cast<MarkerScanState*>(context);
    state.found.push_back(id);
    return state.found.size() == state.patterns ? 1 : 0; // every marker found: stop the scan
}
#endif

} // namespace

// The engine's own matcher: one Aho-Corasick automaton over the composed markers. Built when
// first needed, which with Hyperscan at hand is only for a text it can't take: a scanner whose
// markers all compiled never pays for the table.
struct MarkerMatcher::Automaton {
    explicit Automaton(const std::vector<std::string>& composed);
    std::vector<std::size_t> match(std::string_view text, std::size_t markerCount) const;

    std::size_t classCount = 1;
    std::uint8_t byteClass[256] = {};
    // transitions[state * classCount + class]: the next state, failures already resolved, with
    // kReportsMarkers set when that state ends a marker itself or along its failure chain.
    static constexpr std::int32_t kReportsMarkers = 0x4000'0000;
    static constexpr std::int32_t kStateMask = kReportsMarkers - 1;
    std::vector<std::int32_t> transitions;
    // The nearest state at or behind each state (along failure links) that ends a marker; -1: none.
    std::vector<std::int32_t> outputLink;
    // For each state that ends markers: the next such state along its failure chain; -1: none.
    std::vector<std::int32_t> failureOutput;
    // For each state that ends markers: where its marker indices start in outputMarkers.
    std::vector<std::int32_t> outputBegin;
    std::vector<std::int32_t> outputEnd;
    std::vector<std::int32_t> outputMarkers;
    // Dense numbering of the states that end markers (-1 for the others), for per-text marks.
    std::vector<std::int32_t> terminalIndex;
    std::size_t terminalCount = 0;
};

// The composed markers and, once built, their automaton; shared by copies of a matcher.
struct MarkerMatcher::LazyAutomaton {
    std::vector<std::string> composed;
    std::once_flag once;
    std::unique_ptr<const Automaton> built;
};

MarkerMatcher::Automaton::Automaton(const std::vector<std::string>& composed) {
    // Byte classes: every byte used by some marker gets its own column; all others share column 0.
    for (const auto& marker : composed) {
        for (char c : marker) {
            auto& cls = byteClass[static_cast<unsigned char>(c)];
            if (cls == 0) cls = static_cast<std::uint8_t>(classCount++);
        }
    }

    // The trie, with -1 for "no child yet".
    std::vector<std::int32_t> children(classCount, -1);
    std::vector<std::vector<std::int32_t>> ends(1);
    for (std::size_t index = 0; index < composed.size(); ++index) {
        const auto& marker = composed[index];
        if (marker.empty()) continue; // an empty marker never matches
        std::int32_t state = 0;
        for (char c : marker) {
            const std::size_t slot = static_cast<std::size_t>(state) * classCount + byteClass[static_cast<unsigned char>(c)];
            if (children[slot] < 0) {
                children[slot] = static_cast<std::int32_t>(ends.size());
                ends.emplace_back();
                children.resize(children.size() + classCount, -1);
            }
            state = children[slot];
        }
        ends[static_cast<std::size_t>(state)].push_back(static_cast<std::int32_t>(index));
    }

    const std::size_t stateCount = ends.size();
    transitions.assign(stateCount * classCount, 0);
    outputLink.assign(stateCount, -1);
    std::vector<std::int32_t> failure(stateCount, 0);

    // Breadth first: a state's failure target is always settled before the state itself.
    std::queue<std::int32_t> pending;
    for (std::size_t cls = 0; cls < classCount; ++cls) {
        const std::int32_t child = children[cls];
        if (child > 0) {
            transitions[cls] = child;
            failure[static_cast<std::size_t>(child)] = 0;
            pending.push(child);
        }
    }
    while (!pending.empty()) {
        const auto state = static_cast<std::size_t>(pending.front());
        pending.pop();
        const auto fail = static_cast<std::size_t>(failure[state]);
        outputLink[state] = !ends[state].empty() ? static_cast<std::int32_t>(state) : outputLink[fail];
        for (std::size_t cls = 0; cls < classCount; ++cls) {
            const std::int32_t child = children[state * classCount + cls];
            if (child > 0) {
                failure[static_cast<std::size_t>(child)] = transitions[fail * classCount + cls];
                transitions[state * classCount + cls] = child;
                pending.push(child);
            } else {
                transitions[state * classCount + cls] = transitions[fail * classCount + cls];
            }
        }
    }

    // Marker lists of the ending states, and for each of them the next ending state behind it.
    outputBegin.assign(stateCount, 0);
    outputEnd.assign(stateCount, 0);
    terminalIndex.assign(stateCount, -1);
    for (std::size_t state = 0; state < stateCount; ++state) {
        if (ends[state].empty()) continue;
        terminalIndex[state] = static_cast<std::int32_t>(terminalCount++);
        outputBegin[state] = static_cast<std::int32_t>(outputMarkers.size());
        outputMarkers.insert(outputMarkers.end(), ends[state].begin(), ends[state].end());
        outputEnd[state] = static_cast<std::int32_t>(outputMarkers.size());
    }
    // outputLink of an ending state points at itself; the chain goes on through its failure.
    failureOutput.assign(stateCount, -1);
    for (std::size_t state = 0; state < stateCount; ++state) {
        if (!ends[state].empty()) failureOutput[state] = outputLink[static_cast<std::size_t>(failure[state])];
    }
    // Mark every transition into a state with something to report, so the scan loop looks at
    // nothing but the table for all other bytes.
    for (auto& next : transitions) {
        if (outputLink[static_cast<std::size_t>(next)] >= 0) next |= kReportsMarkers;
    }

}

MarkerMatcher::MarkerMatcher(const std::vector<std::string>& markers, MarkerMatchEngine engine)
    : markerCount_(markers.size()), automaton_(std::make_shared<LazyAutomaton>()) {
    std::vector<std::string>& composed = automaton_->composed;
    composed.reserve(markers.size());
    for (const auto& marker : markers) {
        composed.push_back(markerTextIsAscii(marker) ? marker : composedUnicode(marker));
        if (!composed.back().empty()) ++patternCount_;
    }

#if CORVANE_HAVE_HYPERSCAN
    // Hyperscan needs SSSE3; without it, or if the markers don't compile, the automaton serves.
    if (engine != MarkerMatchEngine::fastest || patternCount_ == 0 || !literalLibraryAvailable()) return;
    std::vector<const char*> expressions;
    std::vector<std::size_t> lengths;
    std::vector<unsigned int> flags;
    std::vector<unsigned int> ids;
    for (std::size_t index = 0; index < composed.size(); ++index) {
        if (composed[index].empty()) continue;
        expressions.push_back(composed[index].data());
        lengths.push_back(composed[index].size());
        flags.push_back(HS_FLAG_SINGLEMATCH);
        ids.push_back(static_cast<unsigned int>(index));
    }
    hs_database_t* database = nullptr;
    hs_compile_error_t* error = nullptr;
    if (hyperscanApi().compile_lit_multi(expressions.data(), flags.data(), ids.data(), lengths.data(),
                             static_cast<unsigned int>(expressions.size()), HS_MODE_BLOCK, nullptr, &database,
                             &error) != HS_SUCCESS) {
        hyperscanApi().free_compile_error(error);
        return;
    }
    auto literal = std::make_shared<LiteralDatabase>();
    literal->database = database;
    literal->serial = ++markerDatabaseSerials;
    literal_ = std::move(literal);
#else
    (void)engine;
#endif
}

const MarkerMatcher::Automaton& MarkerMatcher::automaton() const {
    std::call_once(automaton_->once, [&] { automaton_->built = std::make_unique<const Automaton>(automaton_->composed); });
    return *automaton_->built;
}

std::vector<std::size_t> MarkerMatcher::matchWithAutomaton(std::string_view text) const {
    return automaton().match(text, markerCount_);
}

bool MarkerMatcher::literalLibraryAvailable() {
#if CORVANE_HAVE_HYPERSCAN
    return hyperscanLibrary() != nullptr;
#else
    return false;
#endif
}

std::vector<std::size_t> MarkerMatcher::matchContent(std::string_view bytes) const {
    if (patternCount_ == 0) return {};
    // The bytes as they are, always; ASCII text is composed already. Otherwise the ASCII prefix
    // holds whole characters, so only the rest needs validating before the composed form is read.
    const std::size_t ascii = markerAsciiPrefixLength(bytes);
    std::vector<std::size_t> found = matchComposedText(bytes);
    if (ascii == bytes.size() || found.size() == patternCount_ || !isValidUtf8(bytes.substr(ascii))) return found;
    // Text whose composed form differs may hold a marker only that form shows.
    const std::string composed = composedUnicode(bytes);
    if (composed == bytes) return found;
    std::vector<std::size_t> more = matchComposedText(composed);
    std::vector<std::size_t> merged;
    merged.reserve(found.size() + more.size());
    std::set_union(found.begin(), found.end(), more.begin(), more.end(), std::back_inserter(merged));
    return merged;
}

std::vector<std::size_t> MarkerMatcher::matchComposedText(std::string_view text) const {
    if (patternCount_ == 0) return {};
#if CORVANE_HAVE_HYPERSCAN
    if (literal_ && text.size() <= UINT_MAX) {
        thread_local MarkerScratch scratch;
        if (scratch.preparedSerial != literal_->serial) {
            if (hyperscanApi().alloc_scratch(literal_->database, &scratch.scratch) != HS_SUCCESS) return matchWithAutomaton(text);
            scratch.preparedSerial = literal_->serial;
        }
        // Every non-empty marker is a pattern of its own (repeats included), listed once in outputMarkers_.
        MarkerScanState state{{}, patternCount_};
        const auto status = hyperscanApi().scan(literal_->database, text.data(), static_cast<unsigned int>(text.size()), 0,
                                                scratch.scratch, markerLiteralFound, &state);
        if (status != HS_SUCCESS && status != HS_SCAN_TERMINATED) return matchWithAutomaton(text);
        std::sort(state.found.begin(), state.found.end());
        return std::move(state.found);
    }
#endif
    return matchWithAutomaton(text);
}

std::vector<std::size_t> MarkerMatcher::Automaton::match(std::string_view text, std::size_t markerCount) const {
    std::vector<std::size_t> found;
    std::vector<bool> markerFound(markerCount, false);
    std::vector<bool> terminalVisited(terminalCount, false);
    std::size_t visited = 0;
    std::int32_t state = 0;
    const std::int32_t* table = transitions.data();
    for (char c : text) {
        const std::int32_t cell =
            table[static_cast<std::size_t>(state) * classCount + byteClass[static_cast<unsigned char>(c)]];
        state = cell & kStateMask;
        if ((cell & kReportsMarkers) == 0) continue;
        // Report every marker ending here: the ending states along the failure chain. A chain
        // met before was reported in full then, so the walk stops at the first visited state.
        for (std::int32_t out = outputLink[static_cast<std::size_t>(state)]; out >= 0;
             out = failureOutput[static_cast<std::size_t>(out)]) {
            const auto terminal = static_cast<std::size_t>(terminalIndex[static_cast<std::size_t>(out)]);
            if (terminalVisited[terminal]) break;
            terminalVisited[terminal] = true;
            ++visited;
            for (std::int32_t i = outputBegin[static_cast<std::size_t>(out)]; i < outputEnd[static_cast<std::size_t>(out)]; ++i) {
                markerFound[static_cast<std::size_t>(outputMarkers[static_cast<std::size_t>(i)])] = true;
            }
        }
        if (visited == terminalCount) break; // every marker already found
    }
    for (std::size_t index = 0; index < markerCount; ++index) {
        if (markerFound[index]) found.push_back(index);
    }
    return found;
}

} // namespace corvane
