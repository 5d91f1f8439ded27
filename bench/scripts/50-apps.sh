#!/usr/bin/env bash
# The application inventory: corvane-bench apps (the quick inventory, every bundle's Info.plist read
# through the property-list reader) beside a python3 plistlib reader of the same bundles, on 3,000
# generated application bundles (half with XML, half with binary Info.plists, each with a Mach-O
# executable header, thin or universal) under a generated system root and home folder, made once
# under $CORVANE_BENCH_WORK and reused. Checks that both read the same names, identifiers and
# versions, and prints the best of the runs of each and their ratio (above 1: Corvane is faster; also
# with corvane-bench on one thread, as the peer runs),
# then the time of one deep inventory (sizes, signatures, architectures from the headers).
# Then the desktop's own applications: 2,000 generated desktop entries (half of them owned by
# packages of a generated dpkg database) read by the quick inventory beside a python3 reader of
# the same entries, and a real inventory of this machine (quick and deep) beside dpkg-query -W
# and flatpak list (when installed).
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

base="$CORVANE_BENCH_WORK/apps"
root="$base/root"
home="$base/home"
marker="$base/generated.complete"
out="$base/out"
runs="${CORVANE_BENCH_RUNS:-3}"

if [[ ! -f "$marker" ]]; then
  echo "generating 3,000 application bundles under $base (once)" >&2
  rm -rf "$root" "$home"
  mkdir -p "$root" "$home"
  python3 - "$root" "$home" <<'PY'
import os, plistlib, random, struct, sys
root, home = sys.argv[1], sys.argv[2]
rng = random.Random(20261217)

def bundle_places():
    places = []
    for n in range(1800):
        places.append(os.path.join(root, "Applications", f"App {n:04d}.app"))
    for n in range(400):
        places.append(os.path.join(root, "Applications", f"Suite {n % 10}", f"Tool {n:04d}.app"))
    for n in range(500):
        places.append(os.path.join(root, "opt/homebrew/Caskroom", f"cask-{n:03d}", f"{n % 7}.{n % 13}.0", f"Cask {n:03d}.app"))
    for n in range(300):
        places.append(os.path.join(home, "Applications", f"Mine {n:03d}.app"))
    return places

def macho_header(universal):
    if not universal:
        # A thin 64-bit little-endian x86_64 header.
        return struct.pack("<IiiIIIII", 0xFEEDFACF, 0x01000007, 3, 2, 0, 0, 0, 0) + bytes(4096)
    table = struct.pack(">II", 0xCAFEBABE, 2)
    table += struct.pack(">iiIII", 0x01000007, 3, 0x1000, 0x1000, 12)
    table += struct.pack(">iiIII", 0x0100000C, 0, 0x2000, 0x1000, 14)
    return table + bytes(0x3000 - len(table))

for index, path in enumerate(bundle_places()):
    stem = os.path.basename(path)[:-4]
    exe = stem.replace(" ", "")
    info = {
        "CFBundleName": stem,
        "CFBundleIdentifier": f"com.example.bench.{exe.lower()}",
        "CFBundleExecutable": exe,
        "CFBundleIconFile": "AppIcon",
        "CFBundlePackageType": "APPL",
        "CFBundleInfoDictionaryVersion": "6.0",
        "LSMinimumSystemVersion": "12.0",
        "NSHumanReadableCopyright": f"Copyright {2000 + index % 25} Example Corp. All rights reserved.",
        "NSPrincipalClass": "NSApplication",
        "CFBundleDocumentTypes": [
            {"CFBundleTypeName": f"Document {k}", "CFBundleTypeRole": "Editor",
             "LSItemContentTypes": [f"com.example.type{k}", "public.data"]}
            for k in range(index % 6)
        ],
    }
    if index % 3:
        info["CFBundleShortVersionString"] = f"{index % 9}.{index % 17}.{index % 5}"
    info["CFBundleVersion"] = str(1000 + index)
    if index % 4 == 0:
        info["CFBundleDisplayName"] = f"{stem} Pro"
    if index % 5 == 0:
        info["NSCameraUsageDescription"] = "Video calls."
        info["NSMicrophoneUsageDescription"] = "Video calls."
    if index % 7 == 0:
        info["SUFeedURL"] = f"https://updates.example.com/{exe}/appcast.xml"
    os.makedirs(os.path.join(path, "Contents", "MacOS"))
    os.makedirs(os.path.join(path, "Contents", "Resources"))
    fmt = plistlib.FMT_BINARY if index % 2 else plistlib.FMT_XML
    with open(os.path.join(path, "Contents", "Info.plist"), "wb") as f:
        plistlib.dump(info, f, fmt=fmt)
    with open(os.path.join(path, "Contents", "MacOS", exe), "wb") as f:
        f.write(macho_header(index % 3 == 0))
    with open(os.path.join(path, "Contents", "Resources", "AppIcon.icns"), "wb") as f:
        f.write(bytes(2048))
    if index % 2 == 0:
        os.makedirs(os.path.join(path, "Contents", "_CodeSignature"))
        with open(os.path.join(path, "Contents", "_CodeSignature", "CodeResources"), "wb") as f:
            f.write(b"<plist/>")
PY
  touch "$marker"
fi

mkdir -p "$out"
cat >"$out/plistlib-reader.py" <<'PY'
# The peer: the same bundle search (application folders one level deep, Caskroom folders three)
# with every Info.plist read by plistlib, printing name, identifier and version per bundle as JSON.
import json, os, plistlib, sys
root, home = sys.argv[1], sys.argv[2]

def bundles(folder, depth, found):
    if depth < 0:
        return
    try:
        entries = list(os.scandir(folder))
    except OSError:
        return
    for entry in entries:
        if entry.name.startswith(".") or not entry.is_dir(follow_symlinks=False):
            continue
        if entry.name.endswith(".app") and len(entry.name) > 4:
            found.append(entry.path)
        else:
            bundles(entry.path, depth - 1, found)

roots = [os.path.join(root, "Applications"), os.path.join(root, "System/Applications"), os.path.join(home, "Applications"),
         os.path.join(root, "opt/homebrew/Caskroom"), os.path.join(root, "usr/local/Caskroom"),
         os.path.join(root, "opt/homebrew/Applications"), os.path.join(root, "usr/local/Applications"),
         os.path.join(root, "opt/local/Applications"), os.path.join(root, "Applications/Setapp")]
found = []
for r in roots:
    bundles(r, 3 if "Caskroom" in r else 1, found)
records = []
seen = set()
for path in found:
    path = os.path.normpath(path)
    if path in seen:
        continue
    seen.add(path)
    try:
        with open(os.path.join(path, "Contents", "Info.plist"), "rb") as f:
            info = plistlib.load(f)
    except Exception:
        info = {}
    text = lambda key: info.get(key) if isinstance(info.get(key), str) else None
    name = text("CFBundleDisplayName") or text("CFBundleName") or os.path.basename(path)[:-4]
    records.append({"path": path, "name": name, "bundleIdentifier": text("CFBundleIdentifier"),
                    "version": text("CFBundleShortVersionString") or text("CFBundleVersion")})
json.dump(records, sys.stdout)
PY

now() { date +%s.%N; }
best_of() {
  # best_of <name> <command...>: runs the command $runs times, prints the best wall time.
  local name=$1 best="" t0 t1 seconds
  shift
  for ((run = 1; run <= runs; run++)); do
    t0=$(now)
    "$@" >"$out/$name.json" 2>"$out/$name.err"
    t1=$(now)
    seconds=$(python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.4f}')" "$t0" "$t1")
    if [[ -z "$best" ]] || python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$seconds" "$best"; then
      best=$seconds
    fi
  done
  echo "$best"
}

# Warm the page cache for both readers.
find "$root" "$home" -type f -name Info.plist -print0 | xargs -0 cat >/dev/null

corvane=$(best_of corvane env CORVANE_HOME_LAYOUT=macos "$CORVANE_BENCH" apps --system-root "$root" --home "$home")
single=$(best_of corvane-single env CORVANE_HOME_LAYOUT=macos "$CORVANE_BENCH" apps --system-root "$root" --home "$home" --threads 1)
peer=$(best_of plistlib python3 "$out/plistlib-reader.py" "$root" "$home")
t0=$(now)
CORVANE_HOME_LAYOUT=macos "$CORVANE_BENCH" apps --system-root "$root" --home "$home" --deep >"$out/deep.json" 2>"$out/deep.err"
t1=$(now)

python3 - "$out/corvane.json" "$out/plistlib.json" "$corvane" "$peer" "$t0" "$t1" "$single" "$out/corvane-single.json" <<'PY'
import json, sys
ours = json.load(open(sys.argv[1]))
theirs = json.load(open(sys.argv[2]))
key = lambda r: (r["path"], r["name"], r.get("bundleIdentifier"), r.get("version"))
a, b = sorted(map(key, ours)), sorted(map(key, theirs))
if json.load(open(sys.argv[8])) != ours:
    print("MISMATCH: one thread and many threads listed different records")
    sys.exit(1)
if a != b:
    only_ours = [r for r in a if r not in set(b)][:5]
    only_theirs = [r for r in b if r not in set(a)][:5]
    print(f"MISMATCH: corvane {len(a)} records, plistlib {len(b)}; only corvane: {only_ours}; only plistlib: {only_theirs}")
    sys.exit(1)
corvane, peer = float(sys.argv[3]), float(sys.argv[4])
deep = float(sys.argv[6]) - float(sys.argv[5])
print(f"applications: {len(a)}; names, identifiers and versions identical")
single = float(sys.argv[7])
print(f"quick inventory, best of runs: corvane-bench {corvane:.3f} s, python3 plistlib {peer:.3f} s, ratio {peer / corvane:.2f}x")
print(f"on one thread: corvane-bench {single:.3f} s, ratio {peer / single:.2f}x")
print(f"deep inventory (sizes, signatures, architectures): corvane-bench {deep:.3f} s")
PY

# ---- The desktop's own applications
droot="$base/desktop-root"
dhome="$base/desktop-home"
dmarker="$base/desktop.complete"
if [[ ! -f "$dmarker" ]]; then
  echo "generating 2,000 desktop entries under $droot (once)" >&2
  rm -rf "$droot" "$dhome"
  mkdir -p "$droot/usr/share/applications" "$droot/var/lib/dpkg/info" "$dhome/.local/share/applications"
  python3 - "$droot" <<'PY'
import os, sys
root = sys.argv[1]
status = []
for n in range(2000):
    entry = f"org.example.bench{n:04d}.desktop"
    names = "".join(f"Name[l{k}]=Bench {n} ({k})\n" for k in range(n % 12))
    text = ("[Desktop Entry]\nType=Application\n"
            f"Name=Bench App {n:04d}\n{names}Comment=An application of the benchmark\n"
            f"Exec=bench{n:04d} --open %U\nIcon=bench{n:04d}\nCategories=Utility;Development;\n"
            f"MimeType=text/plain;text/x-bench{n};\nKeywords=bench;app;{n};\n")
    if n % 10 == 0:
        text += "NoDisplay=true\n"
    text += "\n[Desktop Action new]\nName=New Window\nExec=bench --new\n"
    with open(os.path.join(root, "usr/share/applications", entry), "w") as f:
        f.write(text)
    if n % 2 == 0:
        package = f"bench-{n:04d}"
        status.append(f"Package: {package}\nStatus: install ok installed\nPriority: optional\n"
                      f"Installed-Size: {100 + n}\nArchitecture: amd64\nVersion: 1.{n}-1\n"
                      "Description: a benchmark package\n with two lines\n")
        with open(os.path.join(root, "var/lib/dpkg/info", package + ".list"), "w") as f:
            f.write(f"/.\n/usr\n/usr/bin\n/usr/bin/bench{n:04d}\n/usr/share/applications/{entry}\n"
                    + "".join(f"/usr/share/doc/{package}/file{k}\n" for k in range(20)))
with open(os.path.join(root, "var/lib/dpkg/status"), "w") as f:
    f.write("\n".join(status))
PY
  touch "$dmarker"
fi
cat >"$out/desktop-reader.py" <<'PY'
# The peer: every entry of the folder read with configparser (as many tools read desktop entries),
# hidden ones dropped, and the dpkg file lists read for the entries' owners.
import configparser, json, os, sys
root = sys.argv[1]
folder = os.path.join(root, "usr/share/applications")
owners = {}
info = os.path.join(root, "var/lib/dpkg/info")
for name in os.listdir(info):
    if name.endswith(".list"):
        with open(os.path.join(info, name)) as f:
            for line in f:
                if line.rstrip("\n").endswith(".desktop"):
                    owners[line.rstrip("\n")] = name[:-5].split(":")[0]
records = []
for name in sorted(os.listdir(folder)):
    parser = configparser.RawConfigParser(strict=False, interpolation=None)
    parser.optionxform = str
    parser.read(os.path.join(folder, name), encoding="utf-8")
    entry = parser["Desktop Entry"]
    if entry.get("Type") != "Application" or entry.get("NoDisplay") == "true" or entry.get("Hidden") == "true":
        continue
    records.append({"name": entry.get("Name"), "package": owners.get("/usr/share/applications/" + name)})
json.dump(records, sys.stdout)
PY
dcorvane=$(best_of desktop-corvane env -u XDG_DATA_HOME -u XDG_DATA_DIRS CORVANE_HOME_LAYOUT=freedesktop LANG=C \
  "$CORVANE_BENCH" apps --system-root "$droot" --home "$dhome")
dpeer=$(best_of desktop-peer python3 "$out/desktop-reader.py" "$droot")
python3 - "$out/desktop-corvane.json" "$out/desktop-peer.json" "$dcorvane" "$dpeer" <<'PY'
import json, sys
ours = json.load(open(sys.argv[1]))
theirs = json.load(open(sys.argv[2]))
a = sorted((r["name"], r["metadata"].get("package")) for r in ours)
b = sorted((r["name"], r["package"]) for r in theirs)
if a != b:
    print(f"MISMATCH: corvane {len(a)} desktop applications, configparser {len(b)}")
    sys.exit(1)
corvane, peer = float(sys.argv[3]), float(sys.argv[4])
print(f"desktop entries: {len(a)} applications listed, names and packages identical")
print(f"quick inventory of 2,000 entries, best of runs: corvane-bench {corvane:.3f} s, python3 configparser {peer:.3f} s, ratio {peer / corvane:.2f}x")
PY

# This machine's own applications, as a person here would see them.
mquick=$(best_of machine-quick "$CORVANE_BENCH" apps --system-root / --home "$HOME")
mdeep=$(best_of machine-deep "$CORVANE_BENCH" apps --system-root / --home "$HOME" --deep)
mdpkg=$(best_of machine-dpkg dpkg-query -W)
if command -v flatpak >/dev/null; then
  mflatpak=$(best_of machine-flatpak flatpak list --app)
else
  mflatpak=""
fi
python3 - "$out/machine-quick.json" "$mquick" "$mdeep" "$mdpkg" "$mflatpak" <<'PY'
import collections, json, sys
records = json.load(open(sys.argv[1]))
sources = collections.Counter(r["installSource"] for r in records)
print(f"this machine: {len(records)} applications ({', '.join(f'{k} {v}' for k, v in sorted(sources.items()))})")
flatpak = f", flatpak list --app {float(sys.argv[5]):.3f} s" if sys.argv[5] else ", flatpak not installed"
print(f"quick {float(sys.argv[2]):.3f} s, deep {float(sys.argv[3]):.3f} s; dpkg-query -W {float(sys.argv[4]):.3f} s{flatpak}")
PY
