// Kestrune.Script from JScript: packages, a saved file, a status reply
// read from a file, a payload in several packages, and a failure.
// Usage: cscript //nologo tour.js OUT_FOLDER REPLY_FILE
var kestrune = new ActiveXObject("Kestrune.Script");
var folder = WScript.Arguments(0) + "\\";

var execute = kestrune.CreateExecutePackage("<ListDataOwners/>");
WScript.Echo("Execute: " + kestrune.BytesToHex(execute));
WScript.Echo("GetStatus: " + kestrune.BytesToHex(kestrune.CreateGetStatusPackage(7)));
WScript.Echo("RequestData: " + kestrune.BytesToHex(kestrune.CreateRequestDataPackage("<SID>7</SID>", "3")));
kestrune.WriteFile(folder + "execute.wbxml", execute);
WScript.Echo("Array: " + kestrune.BytesToHex([2, 129, 15, 106, 0]));
WScript.Echo("Saved: " + kestrune.ByteCount(kestrune.ReadFile(folder + "execute.wbxml")) + " bytes");

var status = kestrune.GetStatus(kestrune.ReadFile(WScript.Arguments(1)));
WScript.Echo("Task ID: " + status.TaskId);
WScript.Echo("Progress: " + status.Progress);
WScript.Echo("Data: " + kestrune.ByteCount(status.Data) + " bytes");

// 500 bytes 0, 1, ..., 255, 0, ... in packages of at most 200.
var hex = "";
for (var i = 0; i < 500; i++) hex += ("0" + (i % 256).toString(16)).slice(-2);
var payload = kestrune.HexToBytes(hex);
kestrune.WriteFile(folder + "payload.bin", payload);
var packages = kestrune.SupplyDataPackages("<SID>7</SID>", 3, payload, 456);
WScript.Echo("SupplyData: " + packages.Count + " packages");
for (var n = 0; n < packages.Count; n++) {
  kestrune.WriteFile(folder + "supply" + (n + 1) + ".wbxml", packages.Item(n));
  WScript.Echo("Package " + (n + 1) + ": " + kestrune.ByteCount(packages.Item(n)) + " bytes");
}

try {
  kestrune.CreateGetStatusPackage(-1);
} catch (e) {
  WScript.Echo("Error: Kestrune.Script: " + e.message);
}
try {
  kestrune.ConvertToXML(kestrune.HexToBytes("02 81 0F 6A 00 4B 5A C3 05 31"));
} catch (e) {
  WScript.Echo("Error: " + e.message);
}
WScript.Echo("Done");
