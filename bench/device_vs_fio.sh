#!/usr/bin/env bash
# drives-report device against fio on the same drive: each test of the
# default profile run by both (fio 3.33's io_uring engine with registered
# buffers and files, direct I/O, a test file of the same size in the same
# directory, the same depth, ramp and time), and by fio a second time, the
# three interleaved in an order drawn each round. Prints per test the
# ratio ours/fio paired by round (the geometric mean of the rounds' IOPS
# ratios, with its 95% interval), fio/fio beside it (how much fio varies
# between runs here), the p50 of the operations' total latency of both
# (fio: lat_ns), the p99 of both, and the CPU time per operation of both.
# With --memory-loop, DIR is ignored: the drive is a loop device on a file
# in /dev/shm with ext4 on it, where the drive costs nothing and only the
# engines show (needs root).
# Run by hand, not by the test suite.
#   usage: bench/device_vs_fio.sh [--memory-loop] [DIR] [ROUNDS] [SIZE] [SECONDS]
#          (defaults: ., 5, 1G, 3)
set -euo pipefail

loop=false
if [[ "${1:-}" == --memory-loop ]]; then loop=true; shift; fi
dir=${1:-.}
rounds=${2:-5}
size=${3:-1G}
seconds=${4:-3}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake --preset linux64 -S "$repo" >/dev/null
cmake --build "$repo/out/linux64" --target drives-report >/dev/null
report="${REPORT:-$repo/out/linux64/drives-report}"
command -v fio >/dev/null || { echo "fio is not installed (apt-get install fio)" >&2; exit 1; }

if $loop; then
  work=$(mktemp -d)
  image=$(mktemp -p /dev/shm drives-loop-XXXXXX)
  device=""
  cleanup() {
    umount "$work" 2>/dev/null || true
    [[ -n "$device" ]] && losetup -d "$device"
    rm -f "$image"
    rmdir "$work"
  }
  trap cleanup EXIT
  truncate -s 3G "$image"
  device=$(losetup --find --show "$image")
  mkfs.ext4 -q -F "$device"
  mount "$device" "$work"
  dir=$work
fi

python3 - "$report" "$dir" "$rounds" "$size" "$seconds" <<'PY'
import json, math, os, random, resource, statistics, subprocess, sys

report, directory, rounds, size, seconds = sys.argv[1:]
rounds, seconds = int(rounds), float(seconds)
ramp = 1
TESTS = [("read", "1m", 8), ("write", "1m", 8), ("read", "1m", 1),
         ("write", "1m", 1), ("randread", "4k", 32), ("randwrite", "4k", 32),
         ("randread", "4k", 1), ("randwrite", "4k", 1)]
T_INV = {4: 2.776, 5: 2.571, 6: 2.447, 7: 2.365, 8: 2.306, 9: 2.262}


def ours():
    args = [report, "device", directory, "--profile", "ceiling",
            "--no-ceiling", "--runs", "1", "--size", size, "--seconds",
            str(seconds), "--ramp", str(ramp), "--format", "json"]
    for pattern, block, depth in TESTS:
        args += ["--test", f"{pattern},{block},{depth},1"]
    done = subprocess.run(args, capture_output=True, text=True, check=True)
    found = {}
    for t in json.loads(done.stdout)["drives"][0]["profile"]:
        lat = t["latency_us"]
        found[t["key"]] = (t["iops"], lat["p50"], lat["p99"],
                           t["cpu_us_per_op"])
    return found


def fio(name):
    path = os.path.join(directory, f".fio-{name}.tmp")
    args = ["fio", "--output-format=json", "--lat_percentiles=1"]
    for pattern, block, depth in TESTS:
        args += [f"--name={pattern}-{block}-q{depth}-t1", "--stonewall",
                 f"--filename={path}", f"--size={size}",
                 "--ioengine=io_uring", "--direct=1", "--fixedbufs=1",
                 "--registerfiles=1", f"--rw={pattern}", f"--bs={block}",
                 f"--iodepth={depth}", "--time_based",
                 f"--runtime={seconds}", f"--ramp_time={ramp}"]
    try:
        done = subprocess.run(args, capture_output=True, text=True,
                              check=True)
    finally:
        if os.path.exists(path):
            os.remove(path)
    found = {}
    for job in json.loads(done.stdout)["jobs"]:
        side = job["read"] if job["read"]["io_bytes"] else job["write"]
        lat = side["lat_ns"]["percentile"]
        ios = side["total_ios"]
        cpu = (job["usr_cpu"] + job["sys_cpu"]) / 100 * job["job_runtime"] / 1000
        found[job["jobname"]] = (side["iops"], lat["50.000000"] / 1000,
                                 lat["99.000000"] / 1000,
                                 1e6 * cpu / ios if ios else float("nan"))
    return found


def paired(a, b):
    """Geometric mean of a/b over the rounds, with its 95% interval."""
    logs = [math.log(x / y) for x, y in zip(a, b)]
    mean = statistics.mean(logs)
    half = T_INV.get(len(logs) - 1, 2.0) * statistics.stdev(logs) / \
        math.sqrt(len(logs))
    return math.exp(mean), math.exp(mean - half), math.exp(mean + half)


runs = {"ours": [], "fio": [], "fio2": []}
order = random.Random(1)
for r in range(rounds):
    sides = list(runs)
    order.shuffle(sides)
    for side in sides:
        runs[side].append(ours() if side == "ours" else fio(side))
    print(f"round {r + 1} of {rounds}: {', '.join(sides)}", file=sys.stderr)

print(f"{directory}, {size}, {seconds} s after {ramp} s, {rounds} rounds")
print(f"{'test':22} {'ours/fio':>20} {'fio/fio':>20} "
      f"{'p50 us ours fio':>17} {'p99 us ours fio':>17} "
      f"{'cpu us/op ours fio':>19}")
for pattern, block, depth in TESTS:
    key = f"{pattern}-{block}-q{depth}-t1"
    col = {s: [run[key] for run in runs[s]] for s in runs}
    ratio = paired([x[0] for x in col["ours"]], [x[0] for x in col["fio"]])
    noise = paired([x[0] for x in col["fio2"]], [x[0] for x in col["fio"]])
    med = lambda s, i: statistics.median(x[i] for x in col[s])
    print(f"{key:22} {ratio[0]:6.3f} ({ratio[1]:.2f}-{ratio[2]:.2f}) "
          f"{noise[0]:6.3f} ({noise[1]:.2f}-{noise[2]:.2f}) "
          f"{med('ours', 1):8.1f} {med('fio', 1):8.1f} "
          f"{med('ours', 2):8.0f} {med('fio', 2):8.0f} "
          f"{med('ours', 3):9.2f} {med('fio', 3):9.2f}")
PY
