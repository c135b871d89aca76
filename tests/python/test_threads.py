"""The interpreter lock is let go while the library works.

Each test makes the interpreter's switch interval one second: a thread that
holds the lock then keeps it for far longer than the calls take, so another
thread runs during a call only when the call lets the lock go.
"""

import sys
import threading

import pytest

import kestrune

# About 1 MB of XML, which takes the encoder milliseconds.
BIG = "<Vornal>" + "<File><Name>report.txt</Name><Size>12345</Size></File>" * 18000 + "</Vornal>"


@pytest.fixture(autouse=True)
def long_switch_interval():
    before = sys.getswitchinterval()
    sys.setswitchinterval(1.0)
    yield
    sys.setswitchinterval(before)


def test_two_threads_encode_at_once():
    # Both threads are inside encode at once: each marks when it enters and
    # leaves; the other's entry falls between them.
    events = []
    results = {}
    start = threading.Barrier(2)

    def work(name):
        with kestrune.Session() as session:
            session.encode(BIG)
            start.wait()
            events.append(("in", name))
            results[name] = [session.encode(BIG) for _ in range(3)]
            events.append(("out", name))

    threads = [threading.Thread(target=work, args=(name,)) for name in ("a", "b")]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert [kind for kind, _ in events] == ["in", "in", "out", "out"]
    assert results["a"] == results["b"] and len(set(results["a"])) == 1


def test_another_thread_runs_during_a_call():
    counter = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            counter[0] += 1

    with kestrune.Session() as session:
        thread = threading.Thread(target=count)
        thread.start()
        try:
            before = counter[0]
            session.encode(BIG)
            during = counter[0] - before
        finally:
            stop.set()
            thread.join()
    assert during > 0


def test_threads_share_one_session():
    # Calls on one session take turns; each failure raises its own reason.
    errors = []

    def work(xml):
        for _ in range(50):
            try:
                shared.encode(xml)
            except kestrune.XmlError as error:
                errors.append(error.reason)

    with kestrune.Session() as shared:
        threads = [threading.Thread(target=work, args=(xml,)) for xml in ("<Vornal/>", "<Vornal>", "<Vornal/>")]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    assert len(errors) == 50 and all("does not load" in reason for reason in errors)
