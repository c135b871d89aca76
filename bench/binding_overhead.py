#!/usr/bin/python3
"""Each binding's overhead against the C++ call on the same input.

    bench/binding_overhead.py [BUILD [ROUNDS [WINDOWS_BUILD]]]

BUILD is a build of the bench preset (default build/bench); WINDOWS_BUILD,
when given, one of the windows-bench preset, whose binding_overhead.exe then
runs under Wine on the same input too (IKestrune against the C API of its
Kestrune64.dll, in a Wine prefix of that build's own). Writes a 1 MB
listing, runs BUILD/bench/binding_overhead on it ROUNDS times (default 3;
IKestrune against the flat C API of BUILD's libkestrune64.so), and times the
Python package of this tree over the same library on the same inputs, its
calls' medians, in the rounds between. Prints each path's median time per
interface and the ratios, and the Python calls per second of a GetStatus
package for one task. Exits 1 when a target is missed: the C API within
1.05x of IKestrune on every path (under Wine too), Python within 1.2x of it
on the 1 MB encode and decode.
"""

import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
C_TARGET = 1.05
PYTHON_TARGET = 1.2


def listing(files):
    rows = "".join(
        f"<File><Name>report{i:06d}.txt</Name><Size>{i * 37}</Size><Modified>2026-12-31T10:00:00</Modified></File>"
        for i in range(files)
    )
    return f"<Vornal><Execute><ListPublicFiles>{rows}</ListPublicFiles></Execute></Vornal>"


def median_call(call, budget=1.0):
    call()
    times = []
    start = time.perf_counter()
    while len(times) < 5 or time.perf_counter() - start < budget:
        before = time.perf_counter()
        call()
        times.append(time.perf_counter() - before)
    return statistics.median(times)


def parse(output, times, suffix=""):
    for line in output.splitlines():
        _, name, interface, seconds = line.split()
        times.setdefault((name, interface + suffix), []).append(float(seconds))


def wine_rounds(windows_build, xml_path, rounds, times):
    """binding_overhead.exe under Wine, ROUNDS times, with one server kept up."""
    env = dict(os.environ, WINEPREFIX=os.fspath(windows_build / "wineprefix"), WINEDEBUG="-all")
    wine, wineserver = "/usr/lib/wine/wine64", "/usr/lib/wine/wineserver64"
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    if not (windows_build / "wineprefix" / "system.reg").is_file():
        subprocess.run([wine, "wineboot", "-i"], check=True, **quiet)
    subprocess.run([wineserver, "-p"], **quiet)
    # The prefix's services start with the first program, inheriting its
    # stdio: started here on /dev/null, they hold no pipe of the timings open.
    subprocess.run([wine, "wineboot"], **quiet)
    try:
        def dos(path):
            return "Z:" + os.fspath(path.resolve()).replace("/", "\\")

        for _ in range(rounds):
            output = subprocess.run(
                [wine, os.fspath(windows_build / "bench" / "binding_overhead.exe"),
                 dos(windows_build / "component" / "Kestrune64.dll"), dos(xml_path)],
                check=True, capture_output=True, text=True, env=env, stdin=subprocess.DEVNULL,
            ).stdout
            parse(output, times, "-wine")
    finally:
        subprocess.run([wineserver, "-k"], **quiet)


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "bench")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    windows_build = pathlib.Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else None
    library_dir = build / "component"
    # The loader reads its path at start: the package finds BUILD's library
    # when the script runs again with it.
    if os.environ.get("LD_LIBRARY_PATH") != os.fspath(library_dir):
        os.environ["LD_LIBRARY_PATH"] = os.fspath(library_dir)
        os.execv(sys.executable, [sys.executable, *sys.argv])
    sys.path.insert(0, os.fspath(ROOT / "bindings" / "python"))
    import kestrune  # noqa: E402 (after the path is set)

    xml = listing(11000)
    with tempfile.TemporaryDirectory() as scratch:
        xml_path = pathlib.Path(scratch) / "listing.xml"
        xml_path.write_text(xml, encoding="utf-8")
        times = {}
        session = kestrune.Session()
        wbxml = session.encode(xml)
        assert session.decode(wbxml) == xml
        python_paths = {
            "Encode": lambda: session.encode(xml),
            "Decode": lambda: session.decode(wbxml),
            "GetStatusPackage": lambda: session.get_status_package(5),
        }
        for _ in range(rounds):
            output = subprocess.run(
                [os.fspath(build / "bench" / "binding_overhead"), os.fspath(library_dir / "libkestrune64.so"),
                 os.fspath(xml_path)],
                check=True, capture_output=True, text=True,
            ).stdout
            parse(output, times)
            for name, call in python_paths.items():
                times.setdefault((name, "python"), []).append(median_call(call))
        session.close()
        if windows_build is not None:
            wine_rounds(windows_build, xml_path, rounds, times)

    print(f"{len(xml.encode()) / 1e6:.2f} MB of XML, {len(wbxml) / 1e6:.2f} MB of WBXML; medians of {rounds} rounds")
    print(f"{'path':<18} {'IKestrune':>12} {'C API':>12} {'Python':>12} {'C/COM':>7} {'Py/COM':>7} {'Py/C':>7}")
    missed = []
    for name in python_paths:
        com, c, py = (statistics.median(times[(name, interface)]) for interface in ("com", "c", "python"))
        print(f"{name:<18} {com * 1e3:10.4f}ms {c * 1e3:10.4f}ms {py * 1e3:10.4f}ms {c / com:7.3f} {py / com:7.3f} {py / c:7.3f}")
        if c / com > C_TARGET:
            missed.append(f"{name}: C API {c / com:.3f}x of IKestrune (at most {C_TARGET})")
        if name != "GetStatusPackage" and py / com > PYTHON_TARGET:
            missed.append(f"{name}: Python {py / com:.3f}x of IKestrune (at most {PYTHON_TARGET})")
    calls = 1 / statistics.median(times[("GetStatusPackage", "python")])
    print(f"Python get_status_package(5): {calls:,.0f} calls/s "
          f"(C++ through IKestrune: {1 / statistics.median(times[('GetStatusPackage', 'com')]):,.0f})")
    if windows_build is not None:
        print(f"Under Wine: {'path':<18} {'IKestrune':>12} {'C API':>12} {'C/COM':>7}")
        for name in python_paths:
            com, c = (statistics.median(times[(name, interface)]) for interface in ("com-wine", "c-wine"))
            print(f"            {name:<18} {com * 1e3:10.4f}ms {c * 1e3:10.4f}ms {c / com:7.3f}")
            if c / com > C_TARGET:
                missed.append(f"{name} under Wine: C API {c / com:.3f}x of IKestrune (at most {C_TARGET})")
    for line in missed:
        print("target missed:", line)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
