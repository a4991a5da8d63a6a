#!/usr/bin/env python3
"""drives-report device: the drive's own ceiling and its profile measured
for real, on the test machine's disk and on a memory file system, and on
loop file systems mounted with and without -o sync (as root).

usage: device_test.py DRIVES_REPORT SCENARIO
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import programs  # noqa: E402  (test/programs.py)

TIMEOUT = 300
report = None
windows = False  # the program is a Windows one, run under Wine
emulated = False  # the program runs under an emulator (qemu-i386, Wine)


def expect(condition, what):
    if not condition:
        raise AssertionError(what)


def native(directory):
    """`directory` as the program names it: under Wine, on drive Z:."""
    return ("Z:" + directory.replace("/", "\\")) if windows else directory


def device(*args):
    done = subprocess.run(report + ["device", *args], capture_output=True,
                          text=True, timeout=TIMEOUT)
    expect(done.returncode == 0, done.stderr[-2000:])
    return done


def ceiling(directory, *args):
    done = device(native(directory), "--format", "json", "--profile",
                  "ceiling", *args)
    return json.loads(done.stdout)["drives"][0]["drive_ceiling"]


# A short profile: enough operations for every figure, little time.
SHORT = ["--size", "64M", "--seconds", "0.5", "--ramp", "0.2", "--runs", "2",
         "--no-ceiling", "--format", "json"]


def profile(directories, *args):
    done = device(*[native(d) for d in directories], *SHORT, *args)
    return json.loads(done.stdout)


def check_tests(tests, what):
    """Every test counted operations; MB/s is IOPS times the block; the
    percentiles rise; each queue was kept full (operations in flight
    counted at each submission)."""
    for t in tests:
        name = f"{what}: {t['name']}"
        expect(t["runs"] == 2 and t["operations"] > 0 and t["iops"] > 0, name)
        expect(abs(t["mb_s"] - t["iops"] * t["block"] / 2**20) <=
               1e-6 * t["mb_s"] + 1e-9, f"{name}: {t}")
        lat = t["latency_us"]
        points = [lat[k] for k in ("p50", "p90", "p99", "p99_9", "p99_99",
                                   "max")]
        expect(all(p > 0 for p in points) and points == sorted(points),
               f"{name}: {lat}")
        expect(lat["p50_low"] <= lat["p50_high"], f"{name}: {lat}")
        depth = t["queue_depth"]
        expect(0.75 * depth <= t["mean_in_flight"] <= depth + 1e-9,
               f"{name}: {t['mean_in_flight']} in flight of {depth}")


def disk(tmp):
    """On the disk the tests run on: direct I/O both ways, fsync, small
    synchronous files and two streams, each a positive rate; nothing left
    behind; the table says the same."""
    c = ceiling(tmp, "--threads", "2")
    if c["direct_io_refused"]:
        programs.skip(f"{tmp}'s file system refuses direct I/O: "
                      f"{c['direct_io_refused']}")
    for key in ("direct_write_mb_s", "direct_read_mb_s", "fsync_write_mb_s",
                "sync_files_per_s", "team_direct_write_mb_s",
                "team_direct_read_mb_s"):
        expect(c[key] and c[key] > 0, f"{key}: {c}")
    expect(c["team_streams"] == 2 and c["error"] is None and
           c["seconds"] < 60, c)
    expect(os.listdir(tmp) == [], os.listdir(tmp))
    table = subprocess.run(report + ["device", native(tmp), "--profile",
                                     "ceiling"],
                           capture_output=True, text=True, timeout=TIMEOUT)
    expect(table.returncode == 0 and "direct write, one stream" in
           table.stdout and "Measured in" in table.stdout, table.stdout)
    missing = subprocess.run(report + ["device",
                                       native(os.path.join(tmp, "none"))],
                             capture_output=True, text=True, timeout=TIMEOUT)
    expect(missing.returncode == 2 and "no such directory" in missing.stderr,
           missing.stderr)


def memory(tmp):
    """On a memory file system: said to be memory's; direct I/O refused
    where the kernel's tmpfs refuses it, and the rest measured all the
    same."""
    if not os.path.isdir("/dev/shm"):
        programs.skip("no /dev/shm here")
    where = tempfile.mkdtemp(dir="/dev/shm", prefix="drives-device-")
    try:
        c = ceiling(where)
        expect(c["device"]["memory_backed"] and c["fsync_write_mb_s"] and
               c["sync_files_per_s"], c)
        if c["direct_io_refused"] is None:
            print("this kernel's tmpfs accepts direct I/O: no refusal to see")
        else:
            expect(c["direct_write_mb_s"] is None, c)
    finally:
        shutil.rmtree(where, ignore_errors=True)


def loop_sync(tmp):
    """A loop file system on a file opened with direct I/O, mounted with
    -o sync and without: the device is a loop device and every transfer is
    measured on both; then both drives' profiles in the same rounds, the
    sync one compared with the plain one. How they compare is printed, not
    asserted: the figures are timings on a shared machine."""
    if os.geteuid() != 0:
        programs.skip("a loop file system needs root")
    points = {}
    devices = []
    busy = []
    try:
        for name, options in (("plain", []), ("sync", ["-o", "sync"])):
            image = os.path.join(tmp, name + ".img")
            point = os.path.join(tmp, name)
            os.mkdir(point)
            with open(image, "wb") as f:
                f.truncate(1 << 30)
            subprocess.run(["mkfs.ext4", "-q", "-F", image], check=True,
                           capture_output=True)
            loop = subprocess.run(["losetup", "--find", "--show",
                                   "--direct-io=on", image],
                                  capture_output=True, text=True)
            if loop.returncode != 0:
                programs.skip("no loop device: " + loop.stderr.strip())
            devices.append(loop.stdout.strip())
            subprocess.run(["mount", *options, devices[-1], point],
                           check=True, capture_output=True)
            points[name] = point
        found = {name: ceiling(point) for name, point in points.items()}
        both = profile([points["plain"], points["sync"]], "--profile",
                       "real-world")
    finally:
        # Unmounted at once: nothing of the program holds them any more (a
        # ring's registered file kept them busy for a moment after it ended).
        for point in points.values():
            if subprocess.run(["umount", point],
                              capture_output=True).returncode != 0:
                busy.append(point)
                time.sleep(2)
                subprocess.run(["umount", point], capture_output=True)
        for device in devices:
            subprocess.run(["losetup", "-d", device], capture_output=True)
    expect(not busy, f"busy right after the profile: {busy}")
    for name, c in found.items():
        expect(c["device"]["bus"] == "loop" and not c["direct_io_refused"]
               and all(c[k] and c[k] > 0 for k in
                       ("direct_write_mb_s", "direct_read_mb_s",
                        "fsync_write_mb_s", "sync_files_per_s")),
               f"{name}: {c}")
    sync = found["sync"]
    print("plain:", {k: found["plain"][k] for k in
                     ("direct_write_mb_s", "fsync_write_mb_s",
                      "sync_files_per_s")})
    print("sync: ", {k: sync[k] for k in ("direct_write_mb_s",
                                          "fsync_write_mb_s",
                                          "sync_files_per_s")})
    for drive in both["drives"]:
        check_tests(drive["profile"], drive["directory"])
        print(os.path.basename(drive["directory"]) + ":",
              {t["key"]: round(t["iops"]) for t in drive["profile"]})
    for v in both["drives"][1]["against_first"]:
        print(f"sync against plain: {v['test']} {v['figure']}: "
              f"{v['verdict']} {v['ratio']:.2f}")


def interrupt(tmp):
    """Ctrl-C (and SIGTERM) in the middle of a measurement: it stops early,
    removes every file it made (an 838 MiB one was left before), and ends
    as the signal ends it; a team larger than 16 is refused in one line
    (40,000 threads aborted and left 14,773 files)."""
    import signal
    for sent, delay in ((signal.SIGINT, 0.8), (signal.SIGTERM, 2.5),
                        (signal.SIGINT, 4.0)):
        started = time.time()
        child = subprocess.Popen(report + ["device", native(tmp), "--threads",
                                           "2", "--profile", "ceiling"],
                                 stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        time.sleep(delay)
        child.send_signal(sent)
        # qemu-i386 may lose a signal sent to a thread as it ends; there,
        # it is sent again, as a user presses Ctrl-C again.
        sends = 1
        while emulated and child.poll() is None and \
                time.time() - started < TIMEOUT:
            time.sleep(0.5)
            if child.poll() is None:
                child.send_signal(sent)
                sends += 1
        _, err = child.communicate(timeout=TIMEOUT)
        expect(child.returncode == -sent, f"{sent} at {delay} s: exit status "
               f"{child.returncode}, {sends} sent: {err.decode()[-500:]}")
        expect(os.listdir(tmp) == [], f"{sent} at {delay} s: left "
               f"{os.listdir(tmp)[:5]}")
        print(f"{signal.Signals(sent).name} at {delay} s: ended after "
              f"{time.time() - started:.1f} s ({sends} sent), nothing left")
    # In a profile: while its test file is filled, and in a test.
    for sent, after in ((signal.SIGINT, "filling"), (signal.SIGTERM,
                                                     "round 1 of")):
        child = subprocess.Popen(report + ["device", native(tmp),
                                           "--no-ceiling", "--size", "512M",
                                           "--seconds", "2", "--runs", "2"],
                                 stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True)
        seen = ""
        while after not in seen:
            line = child.stderr.readline()
            expect(line, f"no {after!r} before the end: {seen[-500:]}")
            seen += line
        time.sleep(0.3)
        child.send_signal(sent)
        _, err = child.communicate(timeout=TIMEOUT)
        expect(child.returncode == -sent and os.listdir(tmp) == [],
               f"{sent} while {after}: exit status {child.returncode}, "
               f"left {os.listdir(tmp)[:5]}: {err[-500:]}")
        print(f"{signal.Signals(sent).name} while {after!r}: nothing left")
    for threads in ("40000", "17", "0"):
        done = subprocess.run(report + ["device", native(tmp), "--threads",
                                        threads],
                              capture_output=True, text=True, timeout=TIMEOUT)
        expect(done.returncode == 2 and done.stderr.startswith(
            "drives-report: error: --threads: ") and os.listdir(tmp) == [],
               f"{threads}: {done.stderr}")


def profiles(tmp):
    """A short profile on the disk: the default tests and one of our own
    (a mix, two threads), each with every figure; the same through the
    threads engine; two directories measured in the same rounds and
    compared; nothing left behind; every refusal one line naming its
    limit, before anything is written."""
    own = "randrw,4k,4,2,70"
    found = profile([tmp], "--test", own)
    drive = found["drives"][0]
    expect(found["schema"] == "drives-device/2" and found["runs"] == 2 and
           drive["drive_ceiling"] is None, found)
    if not drive["direct"]:
        print("direct I/O refused here: the profile is buffered")
    keys = [t["key"] for t in drive["profile"]]
    expect(keys == ["read-1m-q8-t1", "write-1m-q8-t1", "read-1m-q1-t1",
                    "write-1m-q1-t1", "randread-4k-q32-t1",
                    "randwrite-4k-q32-t1", "randread-4k-q1-t1",
                    "randwrite-4k-q1-t1", "randrw-4k-q4-t2-r70"], keys)
    check_tests(drive["profile"], found["engine"])
    print(f"engine {found['engine']} {found['engine_note']}:",
          {t["key"]: round(t["iops"]) for t in drive["profile"]})
    threads = profile([tmp], "--profile", "peak", "--engine", "threads")
    expect(threads["engine"] == "threads", threads["engine"])
    check_tests(threads["drives"][0]["profile"], "threads")
    second = os.path.join(tmp, "second")
    os.mkdir(second)
    both = profile([tmp, second], "--profile", "real-world")
    verdicts = both["drives"][1]["against_first"]
    expect(both["drives"][0]["against_first"] == [] and len(verdicts) == 12
           and all(v["verdict"] for v in verdicts), verdicts)
    os.rmdir(second)
    expect(os.listdir(tmp) == [], os.listdir(tmp))
    table = device(native(tmp), *SHORT[:-2], "--profile", "peak")
    expect("random 4 KiB queue 32 read" in table.stdout and
           "total latency" in table.stdout, table.stdout)
    refusals = {
        ("--size", "1M"): "--size must be a multiple of 4 KiB from 16 MiB",
        ("--size", "900T"): "--size must be",
        ("--size", "64M", "--test", "randread,3k,1,1"): "block \"3k\"",
        ("--test", "randread,4k,257,1"): "queue depth \"257\" is not from 1 "
                                         "to 256",
        ("--test", "randread,4k,1,65"): "threads \"65\" is not from 1 to 64",
        ("--test", "scan,4k,1,1"): "pattern \"scan\"",
        ("--runs", "0"): "--runs must be from 1 to 100",
        ("--seconds", "0"): "--seconds must be",
        ("--profile", "fast"): "--profile \"fast\" is not one of",
    }
    for args, said in refusals.items():
        done = subprocess.run(report + ["device", native(tmp), *args],
                              capture_output=True, text=True,
                              timeout=TIMEOUT)
        # Wine may add lines of its own.
        ours = [line for line in done.stderr.splitlines()
                if line.startswith("drives-report")]
        expect(done.returncode == 2 and len(ours) == 1 and said in ours[0]
               and os.listdir(tmp) == [], f"{args}: {done.stderr}")
    total = shutil.disk_usage(tmp).total
    huge = f"{(total // 2**30) * 95 // 100}G"
    done = subprocess.run(report + ["device", native(tmp), "--size", huge],
                          capture_output=True, text=True, timeout=TIMEOUT)
    expect(done.returncode == 2 and "less than 10% of the file system free"
           in done.stderr, done.stderr)
    # Two directories on one file system: their test files share its space.
    # (Wine tells no volume serial of its drives: each counts alone there.)
    if windows:
        return
    usage = shutil.disk_usage(tmp)
    fits_once = int((usage.free - 0.1 * usage.total) * 0.75) >> 20
    os.mkdir(second)
    done = subprocess.run(report + ["device", native(tmp), native(second),
                                    "--size", f"{fits_once}M"],
                          capture_output=True, text=True, timeout=TIMEOUT)
    os.rmdir(second)
    expect(done.returncode == 2 and "2 test files of" in done.stderr,
           done.stderr)


SCENARIOS = {"disk": disk, "profile": profiles, "memory": memory, "loop_sync": loop_sync,
             "interrupt": interrupt}


def main(argv):
    global report, windows, emulated
    if len(argv) != 3 or argv[2] not in SCENARIOS:
        sys.exit(__doc__)
    report = programs.command_or_skip(argv[1])
    windows = programs.is_windows(argv[1])
    emulated = report[0] != os.path.abspath(argv[1])
    # On the disk the build is on, not a memory /tmp.
    tmp = tempfile.mkdtemp(prefix="drives-device-",
                           dir=os.path.dirname(os.path.abspath(argv[1])))
    try:
        SCENARIOS[argv[2]](tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"{argv[2]}: passed")


if __name__ == "__main__":
    main(sys.argv)
