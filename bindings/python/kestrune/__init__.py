"""Kestrune64 from Python: Vornal XML <-> WBXML, request packages, status replies.

    import kestrune

    with kestrune.Session() as session:
        package = session.execute_package("<ListDataOwners/>")
        reply = session.read_status(reply_bytes)

A Session is one engine of the library (what one IKestrune object holds);
the module-level functions each run on a fresh session, so that no call
sees what another left behind. Failures of the library raise kestrune.Error
(XmlError, WbxmlError, ArgumentError); wrong Python arguments raise
TypeError or ValueError. The interpreter lock is let go while the library
works, so threads with sessions of their own convert at the same time.
"""

from __future__ import annotations

from typing import Iterator

from kestrune._errors import ArgumentError, Error, WbxmlError, XmlError
from kestrune._session import SUPPLY_DATA_ALLOWANCE, Payload, Session, StatusReply

__all__ = [
    "ArgumentError",
    "Error",
    "Session",
    "StatusReply",
    "SUPPLY_DATA_ALLOWANCE",
    "WbxmlError",
    "XmlError",
    "decode",
    "encode",
    "execute_package",
    "get_status_package",
    "read_status",
    "request_data_package",
    "supply_data_packages",
]

__version__ = "1.0.0"

# The public classes are kestrune's, wherever they are defined.
for _public in (ArgumentError, Error, Session, StatusReply, WbxmlError, XmlError):
    _public.__module__ = __name__


def encode(xml: str) -> bytes:
    """The XML document xml as WBXML bytes (Session.encode on a fresh session)."""
    with Session() as session:
        return session.encode(xml)


def decode(data: bytes) -> str:
    """The WBXML stream data as XML text (Session.decode on a fresh session)."""
    with Session() as session:
        return session.decode(data)


def execute_package(xml: str) -> bytes:
    """An Execute package of the command fragment xml."""
    with Session() as session:
        return session.execute_package(xml)


def get_status_package(task_id: int = 0) -> bytes:
    """A GetStatus package for the task task_id, or for all tasks when it is 0."""
    with Session() as session:
        return session.get_status_package(task_id)


def request_data_package(xml: str, task_id: int) -> bytes:
    """A RequestData package of the fragment xml for the task task_id."""
    with Session() as session:
        return session.request_data_package(xml, task_id)


def supply_data_packages(xml: str, task_id: int, payload: Payload, max_object_size: int) -> Iterator[bytes]:
    """The SupplyData packages carrying payload, made as they are asked for
    (see Session.supply_data_packages)."""
    session = Session()
    packages = session.supply_data_packages(xml, task_id, payload, max_object_size)

    def made() -> Iterator[bytes]:
        with session:
            yield from packages

    return made()


def read_status(reply: bytes) -> StatusReply:
    """The task ID, progress value, XML and payload of a status reply."""
    with Session() as session:
        return session.read_status(reply)


