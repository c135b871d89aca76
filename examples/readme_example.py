import io

import kestrune

with kestrune.Session() as session:
    package = session.execute_package("<ListDataOwners/>")
    print(package.hex(" "))
    print(session.decode(package))

    with open("examples/status_reply.wbxml", "rb") as reply_file:
        reply = session.read_status(reply_file.read())
    print(reply.task_id, reply.progress, reply.data)

    # A payload from a file, read one package at a time.
    payload = io.BytesIO(bytes(1000))
    packages = list(session.supply_data_packages("<SID>1</SID>", 7, payload, 556))
    print(len(packages), "SupplyData packages")

try:
    kestrune.encode("<Vornal>")
except kestrune.XmlError as error:
    print(hex(error.hresult), error.reason)
