"""Session: one engine of the library, as one IKestrune object."""

from __future__ import annotations

import ctypes
import threading
from dataclasses import dataclass
from typing import BinaryIO, Callable, Iterator, Optional, Union

from kestrune._errors import Error, WbxmlError, XmlError, error_for
from kestrune._library import StatusStruct, lib

Payload = Union[bytes, bytearray, memoryview, BinaryIO]

_UINT32_MAX = 0xFFFFFFFF
# SupplyData carries at most max_object_size minus this many payload bytes.
SUPPLY_DATA_ALLOWANCE = 256


@dataclass(frozen=True)
class StatusReply:
    """What a status reply says.

    task_id: the task's ID. progress: its progress value, or None when the
    reply carries none. xml: the reply as XML text (its payload left out).
    data: the payload of the reply's last Data element (b"" when none).
    """

    task_id: int
    progress: Optional[int]
    xml: str
    data: bytes


class _Utf8Text:
    """A str's UTF-8 form as the library takes it: address and size.

    CPython keeps a str's UTF-8 form with the str (an ASCII str is its own),
    so that a large text is not copied into a new block on every call (a
    fresh block of megabytes costs the allocator more than the copy). The
    str must outlive the call; keep holds it.
    """

    __slots__ = ("address", "size", "keep")

    def __init__(self, text: str) -> None:
        self.keep: object = text
        if _as_utf8 is None:
            encoded = text.encode("utf-8")
            self.keep = encoded
            self.address = ctypes.cast(ctypes.c_char_p(encoded), ctypes.c_void_p).value
            self.size = len(encoded)
            return
        size = ctypes.c_ssize_t()
        self.address = _as_utf8(text, ctypes.byref(size))
        self.size = size.value


def _utf8_function() -> Optional[Callable[..., int]]:
    # Not every Python has CPython's C API.
    function = getattr(getattr(ctypes, "pythonapi", None), "PyUnicode_AsUTF8AndSize", None)
    if function is not None:
        function.restype = ctypes.c_void_p
        function.argtypes = [ctypes.py_object, ctypes.POINTER(ctypes.c_ssize_t)]
    return function


_as_utf8 = _utf8_function()


def _text_argument(name: str, value: object) -> _Utf8Text:
    if not isinstance(value, str):
        raise TypeError(f"{name} must be str, not {type(value).__name__}")
    # A lone surrogate raises UnicodeEncodeError, a ValueError.
    return _Utf8Text(value)


def _uint32_argument(name: str, value: object) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{name} must be int, not {type(value).__name__}")
    if not 0 <= value <= _UINT32_MAX:
        raise ValueError(f"{name} must be within 0 .. 4294967295, not {value}")
    return value


def _bytes_argument(name: str, value: object) -> bytes:
    if isinstance(value, bytes):
        return value
    if isinstance(value, (bytearray, memoryview)):
        return bytes(value)
    raise TypeError(f"{name} must be bytes-like, not {type(value).__name__}")


def _take_bytes(buffer: ctypes.c_void_p, size: ctypes.c_size_t) -> bytes:
    try:
        return ctypes.string_at(buffer.value, size.value) if size.value else b""
    finally:
        lib.kestrune_free(buffer)


def _take_text(buffer: Optional[int], size: int) -> str:
    try:
        view = memoryview((ctypes.c_char * size).from_address(buffer)) if size else memoryview(b"")
        return str(view, "utf-8")
    finally:
        lib.kestrune_free(buffer)


def _read_full(stream: BinaryIO, size: int) -> bytes:
    """Up to size bytes of stream, fewer only at its end."""
    parts = []
    while size > 0:
        part = stream.read(size)
        if not isinstance(part, (bytes, bytearray)):
            raise TypeError("payload must be bytes-like or a binary file object")
        if not part:
            break
        parts.append(part)
        size -= len(part)
    return b"".join(parts)


class Session:
    """One engine of the Kestrune64 library, as one IKestrune object holds it.

    A session keeps what the COM object keeps between calls: the tag table
    (unknown element names the encoder met), the decoder's open-element stack
    and the XML document. Threads may share a session; its calls take turns.
    Use it as a context manager, or call close(); a closed session raises
    ValueError.
    """

    def __init__(self) -> None:
        handle = ctypes.c_void_p()
        result = lib.kestrune_session_create(ctypes.byref(handle))
        if result < 0:
            raise Error(result & _UINT32_MAX, "no session could be made", _result_text(result))
        self._handle: Optional[int] = handle.value
        # A call and the question of its reason take turns, so that a
        # failure raises with its own reason.
        self._turn = threading.Lock()

    def close(self) -> None:
        """Frees the session; later calls raise ValueError. Closing twice is harmless."""
        with self._turn:
            handle, self._handle = self._handle, None
        if handle is not None:
            lib.kestrune_session_destroy(handle)

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def __del__(self) -> None:
        handle = getattr(self, "_handle", None)
        if handle is not None:
            lib.kestrune_session_destroy(handle)

    def _call(self, malformed: type, function: Callable[..., int], *arguments: object) -> int:
        with self._turn:
            if self._handle is None:
                raise ValueError("the session is closed")
            result = function(self._handle, *arguments)
            if result < 0:
                code = ctypes.c_int32()
                reason = lib.kestrune_last_failure(self._handle, ctypes.byref(code)).decode("utf-8")
                raise error_for(result & _UINT32_MAX, reason, _result_text(result), malformed)
        return result

    def _bytes_out(self, malformed: type, function: Callable[..., int], *arguments: object) -> bytes:
        buffer = ctypes.c_void_p()
        size = ctypes.c_size_t()
        self._call(malformed, function, *arguments, ctypes.byref(buffer), ctypes.byref(size))
        return _take_bytes(buffer, size)

    def encode(self, xml: str) -> bytes:
        """ConvertToWBXML: the XML document xml as WBXML bytes.

        Raises XmlError when the text does not load.
        """
        text = _text_argument("xml", xml)
        return self._bytes_out(XmlError, lib.kestrune_encode, text.address, text.size)

    def decode(self, data: bytes) -> str:
        """ConvertToXML: the WBXML stream data as XML text.

        Elements the stream leaves open stay on the session's stack. Raises
        WbxmlError for bytes that do not decode (or none).
        """
        stream = _bytes_argument("data", data)
        buffer = ctypes.c_void_p()
        size = ctypes.c_size_t()
        self._call(WbxmlError, lib.kestrune_decode, stream, len(stream), ctypes.byref(buffer), ctypes.byref(size))
        return _take_text(buffer.value, size.value)

    def execute_package(self, xml: str) -> bytes:
        """An Execute package of the command fragment xml (the Execute element's content)."""
        text = _text_argument("xml", xml)
        return self._bytes_out(XmlError, lib.kestrune_execute_package, text.address, text.size)

    def get_status_package(self, task_id: int = 0) -> bytes:
        """A GetStatus package for the task task_id, or for all tasks when it is 0."""
        return self._bytes_out(XmlError, lib.kestrune_get_status_package, _uint32_argument("task_id", task_id))

    def request_data_package(self, xml: str, task_id: int) -> bytes:
        """A RequestData package of the fragment xml for the task task_id."""
        text = _text_argument("xml", xml)
        task = _uint32_argument("task_id", task_id)
        return self._bytes_out(XmlError, lib.kestrune_request_data_package, text.address, text.size, task)

    def supply_data_packages(self, xml: str, task_id: int, payload: Payload, max_object_size: int) -> Iterator[bytes]:
        """The SupplyData packages that carry payload, in sending order.

        xml is the SupplyData fragment (it holds an SID element). Each package
        carries at most max_object_size - 256 payload bytes; all but the last
        say MoreData. payload is bytes-like, or a binary file object read as
        the packages are made (never more than one package's worth at once).
        The arguments are checked at once; the library's failures (XmlError,
        ArgumentError for a max_object_size below 256) come as the packages
        are asked for.
        """
        text = _text_argument("xml", xml)
        task = _uint32_argument("task_id", task_id)
        limit = _uint32_argument("max_object_size", max_object_size)
        if isinstance(payload, (bytes, bytearray, memoryview)):
            return self._supply_from_bytes(text, task, limit, _bytes_argument("payload", payload))
        if not callable(getattr(payload, "read", None)):
            raise TypeError(f"payload must be bytes-like or a binary file object, not {type(payload).__name__}")
        return self._supply_from_stream(text, task, limit, payload)

    def _supply_one(self, text: _Utf8Text, task: int, limit: int, payload: object, size: int) -> "tuple[int, bytes]":
        carried = ctypes.c_size_t()
        package = self._bytes_out(
            XmlError,
            lib.kestrune_supply_data_package,
            text.address,
            text.size,
            task,
            limit,
            payload,
            size,
            ctypes.byref(carried),
        )
        return carried.value, package

    def _supply_from_bytes(self, text: _Utf8Text, task: int, limit: int, payload: bytes) -> Iterator[bytes]:
        # The library reads the block in place, one window at a time.
        base = ctypes.cast(ctypes.c_char_p(payload), ctypes.c_void_p).value
        offset = 0
        while True:
            carried, package = self._supply_one(text, task, limit, base + offset if base else None, len(payload) - offset)
            yield package
            offset += carried
            if offset >= len(payload):
                return

    def _supply_from_stream(self, text: _Utf8Text, task: int, limit: int, stream: BinaryIO) -> Iterator[bytes]:
        # A window is one package's bytes and one more, which tells whether
        # more follow.
        window = max(limit - SUPPLY_DATA_ALLOWANCE, 0) + 1
        pending = _read_full(stream, window)
        while True:
            carried, package = self._supply_one(text, task, limit, pending, len(pending))
            yield package
            if carried >= len(pending):
                return
            rest = pending[carried:]
            pending = rest + _read_full(stream, window - len(rest))

    def read_status(self, reply: bytes) -> StatusReply:
        """GetStatus: the task ID, progress value, XML and payload of a status reply.

        Raises WbxmlError for bytes that do not decode or hold no Status/Task/ID.
        """
        data = _bytes_argument("reply", reply)
        status = StatusStruct()
        self._call(WbxmlError, lib.kestrune_read_status, data, len(data), ctypes.byref(status))
        payload = _take_bytes(ctypes.c_void_p(status.data), ctypes.c_size_t(status.data_size))
        return StatusReply(
            task_id=status.task_id,
            progress=status.progress if status.has_progress else None,
            xml=_take_text(status.xml, status.xml_size),
            data=payload,
        )

    def set_version(self, version: int) -> None:
        """SetVersion: accepts any 32-bit version and changes nothing."""
        self._call(Error, lib.kestrune_set_version, _uint32_argument("version", version))


def _result_text(result: int) -> str:
    return lib.kestrune_result_text(result).decode("utf-8")
