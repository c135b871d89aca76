"""The README's Python example is examples/readme_example.py, and it runs."""

import os
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLE = ROOT / "examples" / "readme_example.py"


def test_the_readme_shows_the_example():
    assert "```python\n" + EXAMPLE.read_text() + "```\n" in (ROOT / "README.md").read_text()


def test_the_example_runs():
    done = subprocess.run(
        [sys.executable, os.fspath(EXAMPLE)], cwd=ROOT, capture_output=True, text=True, check=True, timeout=60
    )
    assert done.stdout.splitlines() == [
        "02 81 0f 6a 00 4b 53 1e 01 01",
        "<Vornal><Execute><ListDataOwners/></Execute></Vornal>",
        "7 50 b'\\n\\x0b\\x0c'",
        "4 SupplyData packages",
        "0x80004005 the XML text does not load: not well-formed, a DOCTYPE, nesting deeper than 256 or more than 256 "
        "attributes on an element",
    ]
