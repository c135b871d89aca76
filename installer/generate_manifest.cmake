# Writes the assembly manifest that lets an application use the DLL from its
# own folder with no registration: a comClass for each class (its ProgID,
# threading model and type library as its registry script gives them), the
# type library, and each interface marshalled from the type library.
# Usage: cmake -DIDL=... -DSCRIPTS=a.rgs;b.rgs -DASSEMBLY=name -DDLL=file.dll
#        -DVERSION=1.0.0.0 -DARCHITECTURE=amd64|x86 -DOUTPUT=... -P generate_manifest.cmake
include(${CMAKE_CURRENT_LIST_DIR}/registration_data.cmake)
kestrune_read_registration("${IDL}" "${SCRIPTS}" R)

set(classes "")
foreach(clsid IN LISTS R_CLASSES)
  kestrune_class_value(R ${clsid} "" "" description)
  kestrune_class_value(R ${clsid} ProgID "" versioned)
  kestrune_class_value(R ${clsid} VersionIndependentProgID "" independent)
  kestrune_class_value(R ${clsid} InprocServer32 ThreadingModel threading)
  kestrune_class_value(R ${clsid} TypeLib "" tlbid)
  if(independent STREQUAL "" OR threading STREQUAL "")
    message(FATAL_ERROR "${clsid}: the registry scripts give no VersionIndependentProgID or ThreadingModel")
  endif()
  # The versioned ProgID, when the class has one, and the other as well.
  set(attributes "clsid=\"${clsid}\" threadingModel=\"${threading}\" tlbid=\"${tlbid}\" description=\"${description}\"")
  if(versioned STREQUAL "")
    string(APPEND classes "    <comClass ${attributes} progid=\"${independent}\"/>\n")
  else()
    string(APPEND classes "    <comClass ${attributes} progid=\"${versioned}\">\n      <progid>${independent}</progid>\n    </comClass>\n")
  endif()
endforeach()

set(interfaces "")
foreach(interface IN LISTS R_INTERFACES)
  string(APPEND interfaces "  <comInterfaceExternalProxyStub name=\"${interface}\" iid=\"${R_IID_${interface}}\" proxyStubClsid32=\"${KESTRUNE_TYPE_LIBRARY_MARSHALLER}\" tlbid=\"${R_LIBID}\"/>\n")
endforeach()

file(WRITE "${OUTPUT}" "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>
<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">
  <assemblyIdentity type=\"win32\" name=\"${ASSEMBLY}\" version=\"${VERSION}\" processorArchitecture=\"${ARCHITECTURE}\"/>
  <file name=\"${DLL}\">
${classes}    <typelib tlbid=\"${R_LIBID}\" version=\"${R_LIBRARY_VERSION}\" helpdir=\"\"/>
  </file>
${interfaces}</assembly>
")
