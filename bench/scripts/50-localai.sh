#!/usr/bin/env bash
# Local AI storage: corvane-bench localai --depth deep over one generated home folder (made once
# under $CORVANE_BENCH_WORK and reused) of about 150,000 files in 30 catalogue locations (model
# stores, hub repositories, vector stores, package caches, editor caches, prompt histories) and
# 200 Ollama models whose manifests share blobs, beside `du -s -B1` over the same locations.
# Checks that every finding's size equals the allocated bytes of its files (for an Ollama model:
# of the distinct blobs its manifest names) and that every location was found. Prints the best
# of $CORVANE_BENCH_RUNS runs of each and their ratio. CORVANE_LOCALAI_FILES scales the file count.
set -euo pipefail
: "${CORVANE_BENCH:?set by scripts/bench}" "${CORVANE_BENCH_WORK:?set by scripts/bench}"

files="${CORVANE_LOCALAI_FILES:-150000}"
home="$CORVANE_BENCH_WORK/localai-home-$files"
marker="$home.complete"
out="$CORVANE_BENCH_WORK/localai-out"
runs="${CORVANE_BENCH_RUNS:-3}"

if [[ ! -f "$marker" ]]; then
  echo "generating a home folder of $files files in 30 local AI locations and 200 Ollama models under $home (once)" >&2
  rm -rf "$home"
  python3 - "$home" "$files" <<'PY'
import json, os, random, sys
home, total = sys.argv[1], int(sys.argv[2])
rng = random.Random(20261217)
block = rng.randbytes(1 << 16)

locations = [
    ".cache/huggingface/hub/models--meta--llama-3-8b", ".cache/huggingface/hub/models--org--model2",
    ".cache/huggingface/hub/models--org--model10", ".cache/huggingface/hub/datasets--org--corpus",
    ".cache/huggingface/hub/spaces--org--demo", ".cache/huggingface/datasets", ".cache/huggingface/transformers",
    ".lmstudio/models", ".cache/torch/hub/checkpoints", "ComfyUI/models", "stable-diffusion-webui/models",
    "invokeai/models", "llama.cpp/models", ".chroma", ".lancedb", ".local/share/qdrant",
    ".npm", ".cache/uv", ".cache/pip", ".cache/yarn", ".bun/install/cache",
    ".codex/sessions", ".claude/projects", ".gemini/history", ".continue/cache",
    "Library/Application Support/Code/Cache", "Library/Application Support/Code/User/workspaceStorage",
    "Library/Application Support/Cursor/CachedData", "Library/Caches/JetBrains", "Library/Caches/Zed",
]
assert len(locations) == 30
extensions = (".bin", ".json", ".txt", ".gguf", ".sqlite", ".log", ".safetensors", ".lance")

def write(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        start = rng.randrange(0, len(block) - size) if size else 0
        out.write(block[start:start + size])

for n in range(total):
    location = locations[n % 30]
    k = n // 30
    # Up to four folder levels below the location, never hidden, never a skipped build folder.
    relative = f"d{k % 7}/e{(k // 7) % 9}/f{(k // 63) % 11}/file{n:06d}{extensions[n % len(extensions)]}"
    write(os.path.join(home, location, relative), rng.choice((0, 100, 900, 3000, 7000, 20000)))

# 200 Ollama models: each names a shared base blob, its own weights and its own parameters.
blobs = os.path.join(home, ".ollama/models/blobs")
def blob(name, size):
    write(os.path.join(blobs, "sha256-" + name), size)
    return "sha256:" + name
base = blob("%064x" % 1, 40000)
for m in range(200):
    weights = blob("%064x" % (1000 + m), 10000 + 37 * m)
    params = blob("%064x" % (5000 + m), 300)
    manifest = {"schemaVersion": 2,
                "config": {"digest": params, "size": 300},
                "layers": [{"digest": base, "size": 40000}, {"digest": weights, "size": 10000 + 37 * m},
                           {"digest": base, "size": 40000}]}
    owner = "library" if m % 2 == 0 else f"owner{m % 5}"
    path = os.path.join(home, ".ollama/models/manifests/registry.ollama.ai", owner, f"model{m:03d}", "latest")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        json.dump(manifest, out)
PY
  touch "$marker"
fi

mkdir -p "$out"
now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$2"; }
faster() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)" "$1" "$2"; }

# The same locations for du: every catalogue row that exists (Ollama: the model store as a whole).
"$CORVANE_BENCH" localai --home "$home" --catalogue >"$out/catalogue.json" 2>/dev/null
mapfile -t du_paths < <(python3 - "$out/catalogue.json" "$home" <<'PY'
import json, os, sys
rows, home = json.load(open(sys.argv[1])), sys.argv[2]
seen = set()
for row in rows:
    path = row["url"]
    if row["provider"] == "Ollama" and row["behavior"] == "providerCommand":
        path = os.path.join(home, ".ollama/models")
    if os.path.lexists(path) and path not in seen:
        seen.add(path)
        print(path)
PY
)

# Warm the page cache so every run reads from memory.
find "$home" -type f -print0 | xargs -0 cat >/dev/null

best_ours="" best_du=""
for ((run = 1; run <= runs; run++)); do
  t0=$(now)
  "$CORVANE_BENCH" localai --home "$home" --depth deep >"$out/localai.json" 2>"$out/localai.err"
  t1=$(now)
  du -s -B1 "${du_paths[@]}" >"$out/du.txt"
  t2=$(now)
  ours=$(elapsed "$t0" "$t1"); theirs=$(elapsed "$t1" "$t2")
  if [[ -z "$best_ours" ]] || faster "$ours" "$best_ours"; then best_ours=$ours; fi
  if [[ -z "$best_du" ]] || faster "$theirs" "$best_du"; then best_du=$theirs; fi
done

python3 - "$out/localai.json" "$home" "$best_ours" "$best_du" "${#du_paths[@]}" <<'PY'
import json, os, sys
data, home = json.load(open(sys.argv[1])), sys.argv[2]
ours, theirs, du_count = float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
skipped = {".build", ".git", ".hg", ".next", ".svn", ".turbo", ".venv", "Build", "DerivedData", "Pods", "build",
           "dist", "node_modules", "target", "vendor", ".DocumentRevisions-V100", ".Spotlight-V100",
           ".TemporaryItems", ".Trashes", ".fseventsd", "System Volume Information"}

def allocated_files(root, depth=8):
    # The files the scanner measures: no links, no hidden or skipped names, at most 8 levels down.
    info = os.lstat(root)
    if not os.path.isdir(root) or os.path.islink(root):
        return [info.st_blocks * 512]
    sizes = []
    def walk(folder, level):
        with os.scandir(folder) as entries:
            for entry in entries:
                if entry.name.startswith(".") or entry.name in skipped or entry.is_symlink():
                    continue
                if entry.is_dir(follow_symlinks=False):
                    if level > 0:
                        walk(entry.path, level - 1)
                elif entry.is_file(follow_symlinks=False):
                    sizes.append(entry.stat(follow_symlinks=False).st_blocks * 512)
    walk(root, depth)
    return sizes

def expand(path):
    return os.path.join(home, path[2:]) if path.startswith("~/") else path

mismatches, files_seen, models = [], 0, 0
for candidate in data["candidates"]:
    metadata = candidate["metadata"]
    root = expand(candidate["path"])
    if candidate["behavior"] == "providerCommand":
        models += 1
        manifest = json.load(open(root))
        digests = {layer["digest"] for layer in manifest["layers"]} | {manifest["config"]["digest"]}
        expected = sum(os.lstat(os.path.join(home, ".ollama/models/blobs", d.replace("sha256:", "sha256-"))).st_blocks * 512
                       for d in digests)
        expected = max(expected, os.lstat(root).st_blocks * 512)
    else:
        sizes = allocated_files(root)
        expected = sum(sizes)
        files_seen += len(sizes)
    if candidate["sizeBytes"] != expected:
        mismatches.append(f"{candidate['displayName']}: {candidate['sizeBytes']} != {expected}")

print(f"home: {files_seen:,} files in {len(data['candidates']) - models} locations and {models} Ollama models; "
      f"{len(data['issues'])} budget notices")
print(f"corvane-bench localai --depth deep: {ours:.3f} s; du -s -B1 over the same {du_count} locations: {theirs:.3f} s; "
      f"ratio {ours / theirs if theirs else float('inf'):.2f}")
if models != 200 or len(data["candidates"]) - models != 30:
    sys.exit(f"expected 30 locations and 200 models, found {len(data['candidates']) - models} and {models}")
if mismatches:
    sys.exit("sizes differ from the allocated bytes of the files:\n" + "\n".join(mismatches[:20]))
print("every finding's size equals the allocated bytes of its files")
PY
