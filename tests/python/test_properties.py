"""decode(encode(x)) gives x back for documents within the code page."""

from hypothesis import example, given, settings
from hypothesis import strategies as st

import kestrune

# The code page's element names but Data, whose content the encoder cuts out.
NAMES = """All Application Applications BUROptions Cancel Complete Vornal DataOwners DataOwnerStatus
DelayToPrepareData DeviceInfo Drive Drives Execute File Files GetDataOwnerStatus GetDataSize GetStatus
HasFiles ID IncType Install InstParams ListDataOwners ListInstalledApps ListPublicFiles MaxObjectSize
Modified MoreData Name PackageInfo Param PartialType Progress Reboot RequestData RequiresReboot Results
SetBURMode SetInstParams SID Size Status SupplyData SupportedMethods SupportsInc Task TransferDataType
Type UID UnInstall UpdateDeviceInfo UserPerm Value Version""".split()
assert len(NAMES) == 56

# The decoder's escapes.
ENTITIES = {"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;"}

# Text the parser keeps as written: no controls (a CR would become a line
# feed), and never white space alone, which the DOM drops.
texts = st.text(st.characters(whitelist_categories=("L", "N", "P", "S", "Zs")), min_size=1, max_size=40).filter(
    lambda text: text.strip() != ""
)


def element(children):
    return st.tuples(st.sampled_from(NAMES), children)


documents = st.recursive(
    element(st.one_of(st.none(), texts)),
    lambda inner: element(st.lists(inner, min_size=1, max_size=4)),
    max_leaves=30,
)


def as_xml(node):
    name, content = node
    if content is None:
        return f"<{name}/>"
    if isinstance(content, str):
        return f"<{name}>{''.join(ENTITIES.get(c, c) for c in content)}</{name}>"
    return f"<{name}>{''.join(as_xml(child) for child in content)}</{name}>"


@settings(max_examples=300, deadline=None)
@given(documents)
def test_decode_of_encode_gives_the_document_back(document):
    xml = as_xml(document)
    with kestrune.Session() as session:
        assert session.decode(session.encode(xml)) == xml


@settings(max_examples=200, deadline=None)
@given(st.binary(max_size=64))
@example(b"\xc3\x01\x80")  # a text that is not UTF-8
def test_any_bytes_decode_or_raise_wbxml_error(data):
    try:
        text = kestrune.decode(kestrune.encode("<Vornal/>")[:5] + data)
    except kestrune.WbxmlError:
        return
    assert isinstance(text, str)
