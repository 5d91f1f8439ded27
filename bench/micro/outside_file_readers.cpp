// The readers of files other programs write, at their 1 MiB size cap and at an ordinary size:
// a desktop entry of numbered groups, one of a single group with numbered keys, and a systemd unit
// of numbered sections, beside a launcher and a unit as packages ship them. Every name is checked
// against those seen before it, so the time of a capped file grows with its size, not its square.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "CorvaneCore/Platform/DesktopEntry.hpp"
#include "CorvaneCore/Platform/SystemdUnitFile.hpp"

namespace {

using namespace corvane;

constexpr std::size_t kCapBytes = 1024 * 1024;

std::string readerBenchNumberedLines(std::string text, const char* pattern) {
    char line[32];
    for (int index = 1; text.size() < kCapBytes; ++index) {
        std::snprintf(line, sizeof line, pattern, index);
        text += line;
    }
    return text;
}

const std::string kOrdinaryEntry = R"([Desktop Entry]
Type=Application
Name=Text Editor
Name[de]=Texteditor
Comment=Edit text files
Exec=editor --new-window %U
Icon=editor
Categories=Utility;TextEditor;
MimeType=text/plain;

[Desktop Action new-window]
Name=New Window
Exec=editor --new
)";

const std::string kOrdinaryUnit = R"([Unit]
Description=Sync agent
After=network.target

[Service]
ExecStart=/usr/bin/sync-agent --daemon
Restart=on-failure

[Install]
WantedBy=default.target
)";

void BM_DesktopEntryOrdinary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DesktopEntry::parse(kOrdinaryEntry));
}
BENCHMARK(BM_DesktopEntryOrdinary)->Unit(benchmark::kMicrosecond);

void BM_DesktopEntryCapOfGroups(benchmark::State& state) {
    const auto text = readerBenchNumberedLines("", "[g%06d]\n");
    for (auto _ : state) benchmark::DoNotOptimize(DesktopEntry::parse(text));
}
BENCHMARK(BM_DesktopEntryCapOfGroups)->Unit(benchmark::kMillisecond);

void BM_DesktopEntryCapOfKeys(benchmark::State& state) {
    const auto text = readerBenchNumberedLines("[Desktop Entry]\n", "k%06d=v\n");
    for (auto _ : state) benchmark::DoNotOptimize(DesktopEntry::parse(text));
}
BENCHMARK(BM_DesktopEntryCapOfKeys)->Unit(benchmark::kMillisecond);

void BM_SystemdUnitOrdinary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SystemdUnitFile::parse(kOrdinaryUnit));
}
BENCHMARK(BM_SystemdUnitOrdinary)->Unit(benchmark::kMicrosecond);

void BM_SystemdUnitCapOfSections(benchmark::State& state) {
    const auto text = readerBenchNumberedLines("", "[s%06d]\n");
    for (auto _ : state) benchmark::DoNotOptimize(SystemdUnitFile::parse(text));
}
BENCHMARK(BM_SystemdUnitCapOfSections)->Unit(benchmark::kMillisecond);

} // namespace
