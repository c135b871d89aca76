' Kestrune.Script from VBScript: packages, a saved file, a status reply
' read from a file, a payload in several packages, and a failure.
' Usage: cscript //nologo tour.vbs OUT_FOLDER REPLY_FILE
Set kestrune = CreateObject("Kestrune.Script")
folder = WScript.Arguments(0) & "\"

listing = kestrune.CreateExecutePackage("<ListDataOwners/>")
WScript.Echo "Execute: " & kestrune.BytesToHex(listing)
WScript.Echo "GetStatus: " & kestrune.BytesToHex(kestrune.CreateGetStatusPackage(7))
WScript.Echo "RequestData: " & kestrune.BytesToHex(kestrune.CreateRequestDataPackage("<SID>7</SID>", "3"))
kestrune.WriteFile folder & "execute.wbxml", listing
WScript.Echo "Array: " & kestrune.BytesToHex(Array(2, 129, 15, 106, 0))
WScript.Echo "Saved: " & kestrune.ByteCount(kestrune.ReadFile(folder & "execute.wbxml")) & " bytes"

Set status = kestrune.GetStatus(kestrune.ReadFile(WScript.Arguments(1)))
WScript.Echo "Task ID: " & status.TaskId
WScript.Echo "Progress: " & status.Progress
WScript.Echo "Data: " & kestrune.ByteCount(status.Data) & " bytes"

' 500 bytes 0, 1, ..., 255, 0, ... in packages of at most 200.
digits = ""
For i = 0 To 499
  digits = digits & Right("0" & Hex(i Mod 256), 2)
Next
payload = kestrune.HexToBytes(digits)
kestrune.WriteFile folder & "payload.bin", payload
Set packages = kestrune.SupplyDataPackages("<SID>7</SID>", 3, payload, 456)
WScript.Echo "SupplyData: " & packages.Count & " packages"
n = 0
For Each package In packages
  n = n + 1
  kestrune.WriteFile folder & "supply" & n & ".wbxml", package
  WScript.Echo "Package " & n & ": " & kestrune.ByteCount(package) & " bytes"
Next

On Error Resume Next
kestrune.CreateGetStatusPackage -1
WScript.Echo "Error: " & Err.Source & ": " & Err.Description
Err.Clear
kestrune.ConvertToXML Array(2, 129, 15, 106, 0, 300)
WScript.Echo "Error: " & Err.Description
On Error GoTo 0
WScript.Echo "Done"
