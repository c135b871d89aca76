"""The exceptions of kestrune: one base carrying the library's result code."""

from __future__ import annotations

E_FAIL = 0x80004005
E_INVALIDARG = 0x80070057




class Error(Exception):
    """A failure the Kestrune64 library reported.

    hresult is the operation's result code as an unsigned 32-bit number
    (0x80004005 for E_FAIL, the value the COM interface returns), reason
    says why, and result_text names the code.
    """

    def __init__(self, hresult: int, reason: str, result_text: str) -> None:
        self.hresult = hresult
        self.reason = reason
        self.result_text = result_text
        super().__init__(f"{reason} (0x{hresult:08X}, {result_text.split(':')[0]})")


class XmlError(Error):
    """The XML text does not load: not well-formed, a DOCTYPE, nested too deep,
    or (for SupplyData) without its SID element."""


class WbxmlError(Error):
    """The bytes do not decode as WBXML, or are not a status reply."""


class ArgumentError(Error, ValueError):
    """The library refused an argument (E_INVALIDARG): a maximum object size
    that leaves no room for payload, or a text holding a NUL character."""


def error_for(hresult: int, reason: str, result_text: str, malformed: type) -> Error:
    """The exception for a failed operation whose E_FAIL means malformed input."""
    if hresult == E_INVALIDARG:
        kind: type = ArgumentError
    elif hresult == E_FAIL:
        kind = malformed
    else:
        kind = Error
    return kind(hresult, reason, result_text)
