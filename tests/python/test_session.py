"""The Python package against the library: results, errors, packages, replies."""

import io
import pathlib

import pytest

import kestrune

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
HEADER = bytes.fromhex("02810f6a00")
LIST_COMMAND = "<Vornal><Execute><ListDataOwners/></Execute></Vornal>"
LIST_COMMAND_WBXML = HEADER + bytes.fromhex("4b531e0101")
STATUS_REPLY = (EXAMPLES / "status_reply.wbxml").read_bytes()


@pytest.fixture
def session():
    with kestrune.Session() as opened:
        yield opened


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda s: s.encode(LIST_COMMAND), LIST_COMMAND_WBXML),
        (lambda s: s.encode("<Vornal>\u00e9</Vornal>"), HEADER + bytes.fromhex("4bc302c3a901")),
        (lambda s: s.execute_package("<ListDataOwners/>"), LIST_COMMAND_WBXML),
        (lambda s: s.execute_package(""), HEADER + bytes.fromhex("4b1301")),
        (lambda s: s.get_status_package(), HEADER + bytes.fromhex("4b58050101")),
        (lambda s: s.get_status_package(5), HEADER + bytes.fromhex("4b585ac301350101 01".replace(" ", ""))),
        (lambda s: s.request_data_package("<ListDataOwners/>", 7), HEADER + bytes.fromhex("4b535ac30137016a1e010101")),
    ],
    ids=["encode", "encode-non-ascii", "execute", "execute-empty", "getstatus-all", "getstatus-5", "requestdata"],
)
def test_bytes_of_each_builder(session, call, expected):
    assert call(session) == expected


def test_decode_gives_the_text_back(session):
    assert session.decode(LIST_COMMAND_WBXML) == LIST_COMMAND
    assert session.decode(bytearray(LIST_COMMAND_WBXML)) == LIST_COMMAND
    assert session.decode(memoryview(LIST_COMMAND_WBXML)) == LIST_COMMAND


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda s: s.encode("<Vornal>"), kestrune.XmlError),
        (lambda s: s.encode("<!DOCTYPE Vornal><Vornal/>"), kestrune.XmlError),
        (lambda s: s.encode("<Vornal/>\0<x/>"), kestrune.ArgumentError),
        (lambda s: s.execute_package("<Install>"), kestrune.XmlError),
        (lambda s: s.request_data_package("</a>", 1), kestrune.XmlError),
        (lambda s: s.decode(b""), kestrune.WbxmlError),
        (lambda s: s.decode(HEADER + bytes.fromhex("4bc30541 01".replace(" ", ""))), kestrune.WbxmlError),
        (lambda s: s.read_status(LIST_COMMAND_WBXML), kestrune.WbxmlError),
        (lambda s: s.read_status(b""), kestrune.WbxmlError),
        (lambda s: list(s.supply_data_packages("<X/>", 1, b"abc", 1000)), kestrune.XmlError),
        (lambda s: list(s.supply_data_packages("<SID>1</SID>", 1, b"abc", 255)), kestrune.ArgumentError),
        (lambda s: list(s.supply_data_packages("<SID>1</SID>", 1, b"abc", 256)), kestrune.ArgumentError),
        (lambda s: list(s.supply_data_packages("<SID>1</SID>", 1, io.BytesIO(b"abc"), 256)), kestrune.ArgumentError),
    ],
)
def test_library_failures(session, call, error):
    with pytest.raises(error) as raised:
        call(session)
    assert isinstance(raised.value, kestrune.Error)
    assert raised.value.hresult in (0x80004005, 0x80070057)
    assert raised.value.reason and raised.value.reason in str(raised.value)
    # The session stays usable.
    assert session.encode(LIST_COMMAND) == LIST_COMMAND_WBXML


def test_error_codes_are_those_of_the_com_interface(session):
    with pytest.raises(kestrune.XmlError) as raised:
        session.encode("<a>")
    assert raised.value.hresult == 0x80004005 and raised.value.result_text.startswith("E_FAIL")
    with pytest.raises(kestrune.ArgumentError) as raised:
        list(session.supply_data_packages("<SID>1</SID>", 1, b"x", 100))
    assert raised.value.hresult == 0x80070057
    assert isinstance(raised.value, ValueError)


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda s: s.encode(b"<Vornal/>"), TypeError),
        (lambda s: s.encode(None), TypeError),
        (lambda s: s.encode("<Vornal>\ud800</Vornal>"), ValueError),
        (lambda s: s.decode("text"), TypeError),
        (lambda s: s.get_status_package(-1), ValueError),
        (lambda s: s.get_status_package(2**32), ValueError),
        (lambda s: s.get_status_package("5"), TypeError),
        (lambda s: s.get_status_package(True), TypeError),
        (lambda s: s.request_data_package("<A/>", 1.5), TypeError),
        (lambda s: s.supply_data_packages("<SID>1</SID>", 1, "text", 1000), TypeError),
        (lambda s: s.supply_data_packages("<SID>1</SID>", 1, b"", -1), ValueError),
        (lambda s: list(s.supply_data_packages("<SID>1</SID>", 1, io.StringIO("text"), 1000)), TypeError),
        (lambda s: s.read_status(None), TypeError),
        (lambda s: s.set_version(-1), ValueError),
    ],
)
def test_wrong_python_arguments(session, call, error):
    with pytest.raises(error) as raised:
        call(session)
    assert not isinstance(raised.value, kestrune.Error)


def test_read_status(session):
    reply = session.read_status(STATUS_REPLY)
    assert reply == kestrune.StatusReply(
        task_id=7,
        progress=50,
        xml="<Vornal><Status><Task><ID>7</ID><Install><Results><Progress><Value>50</Value></Progress></Results>"
        "<Data></Data></Install></Task></Status></Vornal>",
        data=b"\x0a\x0b\x0c",
    )
    with pytest.raises(AttributeError):
        reply.task_id = 8  # frozen
    bare = session.read_status(HEADER + bytes.fromhex("4b71755ac301370101010101"[:-2]))
    assert (bare.task_id, bare.progress, bare.data) == (7, None, b"")


def chunks_of(payload, size):
    return [payload[i : i + size] for i in range(0, len(payload), size)] or [b""]


@pytest.mark.parametrize("size", [0, 1, 299, 300, 301, 1000])
@pytest.mark.parametrize("as_file", [False, True], ids=["bytes", "file"])
def test_supply_data_packages(session, size, as_file):
    payload = bytes((i * 7 + 1) % 256 for i in range(size))
    source = io.BytesIO(payload) if as_file else payload
    packages = list(session.supply_data_packages("<SID>3</SID>", 9, source, 556))
    expected = chunks_of(payload, 300)
    assert len(packages) == len(expected)
    for index, (package, chunk) in enumerate(zip(packages, expected)):
        assert chunk in package
        # MoreData in all but the last.
        assert ("<MoreData/>" in kestrune.decode(package)) == (index < len(expected) - 1)
    # The same packages as the engine gives one call at a time through the CLI's way.
    assert packages == list(kestrune.supply_data_packages("<SID>3</SID>", 9, payload, 556))


class CountingReader(io.RawIOBase):
    """A large payload made as it is read, which remembers its largest read."""

    def __init__(self, size):
        self.left = size
        self.largest = 0

    def readable(self):
        return True

    def read(self, size=-1):
        self.largest = max(self.largest, size)
        count = self.left if size < 0 else min(size, self.left)
        self.left -= count
        return b"\x5a" * count


def test_a_file_payload_is_read_a_package_at_a_time(session):
    reader = CountingReader(50 * 1024 * 1024)
    count = 0
    for package in session.supply_data_packages("<SID>1</SID>", 2, reader, 64 * 1024 + 256):
        count += 1
        assert len(package) < 64 * 1024 + 256
    assert count == 800
    assert reader.largest <= 64 * 1024 + 1


def test_closed_session_and_context_manager():
    with kestrune.Session() as opened:
        opened.set_version(7)
    with pytest.raises(ValueError):
        opened.encode(LIST_COMMAND)
    opened.close()


def test_state_carries_over_in_a_session_only(session):
    # A stream that leaves Vornal open: the session's next stream closes it.
    opening = HEADER + bytes.fromhex("4b")
    assert session.decode(opening) == "<Vornal>"
    assert session.decode(HEADER + bytes.fromhex("01")) == "</Vornal>"
    assert kestrune.decode(opening) == "<Vornal>"
    assert kestrune.decode(HEADER + bytes.fromhex("01")) == ""


def test_module_functions_match_a_session(session):
    assert kestrune.encode(LIST_COMMAND) == session.encode(LIST_COMMAND)
    assert kestrune.execute_package("<ListDataOwners/>") == LIST_COMMAND_WBXML
    assert kestrune.get_status_package(5) == session.get_status_package(5)
    assert kestrune.request_data_package("<ListDataOwners/>", 7) == session.request_data_package("<ListDataOwners/>", 7)
    assert kestrune.read_status(STATUS_REPLY) == session.read_status(STATUS_REPLY)


def test_help_shows_docstrings():
    for item in (kestrune, kestrune.Session, kestrune.Session.supply_data_packages, kestrune.StatusReply, kestrune.Error):
        assert item.__doc__
    assert (pathlib.Path(kestrune.__file__).parent / "py.typed").is_file()
