"""The flat C API of Kestrune64 through ctypes: the library and its prototypes.

The library is looked for beside this package first, then on the loader's
path (the installed libkestrune64.so.1, or Kestrune64.dll on Windows).
ctypes lets the interpreter lock go for the length of each call.
"""

from __future__ import annotations

import ctypes
import os
import sys
from pathlib import Path

_NAMES = ("Kestrune64.dll",) if sys.platform == "win32" else ("libkestrune64.so.1",)


def _load() -> ctypes.CDLL:
    here = Path(__file__).resolve().parent
    tried = []
    for name in _NAMES:
        beside = here / name
        if beside.is_file():
            return ctypes.CDLL(os.fspath(beside))
        tried.append(os.fspath(beside))
    errors = []
    for name in _NAMES:
        try:
            return ctypes.CDLL(name)
        except OSError as error:
            errors.append(str(error))
    raise ImportError(
        "kestrune: the Kestrune64 library is neither beside the package ("
        + ", ".join(tried)
        + ") nor on the loader's path: "
        + "; ".join(errors)
    )


class StatusStruct(ctypes.Structure):
    """kestrune_status of kestrune/kestrune_c.h."""

    _fields_ = [
        ("task_id", ctypes.c_uint32),
        ("progress", ctypes.c_uint32),
        ("has_progress", ctypes.c_int32),
        ("xml", ctypes.c_void_p),
        ("xml_size", ctypes.c_size_t),
        ("data", ctypes.c_void_p),
        ("data_size", ctypes.c_size_t),
    ]


lib = _load()

_result = ctypes.c_int32
_session = ctypes.c_void_p
_out_buffer = ctypes.POINTER(ctypes.c_void_p)
_out_size = ctypes.POINTER(ctypes.c_size_t)
_text = ctypes.c_void_p
_bytes = ctypes.c_void_p

_PROTOTYPES = {
    "kestrune_session_create": (_result, [ctypes.POINTER(ctypes.c_void_p)]),
    "kestrune_session_destroy": (None, [_session]),
    "kestrune_set_version": (_result, [_session, ctypes.c_uint32]),
    "kestrune_encode": (_result, [_session, _text, ctypes.c_size_t, _out_buffer, _out_size]),
    "kestrune_decode": (_result, [_session, _bytes, ctypes.c_size_t, _out_buffer, _out_size]),
    "kestrune_execute_package": (_result, [_session, _text, ctypes.c_size_t, _out_buffer, _out_size]),
    "kestrune_get_status_package": (_result, [_session, ctypes.c_uint32, _out_buffer, _out_size]),
    "kestrune_request_data_package": (
        _result,
        [_session, _text, ctypes.c_size_t, ctypes.c_uint32, _out_buffer, _out_size],
    ),
    "kestrune_supply_data_package": (
        _result,
        [
            _session,
            _text,
            ctypes.c_size_t,
            ctypes.c_uint32,
            ctypes.c_uint32,
            _bytes,
            ctypes.c_size_t,
            _out_size,
            _out_buffer,
            _out_size,
        ],
    ),
    "kestrune_read_status": (_result, [_session, _bytes, ctypes.c_size_t, ctypes.POINTER(StatusStruct)]),
    "kestrune_free": (None, [ctypes.c_void_p]),
    "kestrune_result_text": (ctypes.c_char_p, [_result]),
    "kestrune_last_failure": (ctypes.c_char_p, [_session, ctypes.POINTER(_result)]),
}

for _name, (_restype, _argtypes) in _PROTOTYPES.items():
    _function = getattr(lib, _name)
    _function.restype = _restype
    _function.argtypes = _argtypes
