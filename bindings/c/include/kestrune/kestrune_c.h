/*
 * kestrune_c.h: the flat C API of Kestrune64 (C99, no COM types).
 *
 * libkestrune64.so and Kestrune64.dll export these functions beside the COM
 * interface IKestrune; they run the same engine and give the same bytes and
 * results. Link with -lkestrune64 (pkg-config kestrune64, or the CMake target
 * Kestrune64::kestrune64); on Windows with the DLL's import library.
 *
 * Results. Every operation returns the HRESULT its IKestrune method returns,
 * with the same values: KESTRUNE_S_FALSE for the encoder and the package
 * builders, KESTRUNE_S_OK for the decoder and the reply reader, and the same
 * failures (KESTRUNE_E_FAIL for XML that does not load or bytes that do not
 * decode, KESTRUNE_E_INVALIDARG, KESTRUNE_E_CAUGHT_EXCEPTION, ...). Test with
 * KESTRUNE_SUCCEEDED. This API adds checks of its own arguments, each
 * KESTRUNE_E_POINTER (a null session or output pointer, a null input with a
 * non-zero size) or KESTRUNE_E_INVALIDARG (a text that is not UTF-8 or holds
 * a NUL byte, a size no COM argument can hold), made before any work. On
 * failure no output is written. kestrune_last_failure names the reason.
 *
 * Texts are UTF-8 with explicit sizes in bytes. Texts out are UTF-8 and
 * end with a NUL byte after their size (convenient for C, not counted).
 *
 * Ownership. Every buffer an operation returns (texts, WBXML bytes, and the
 * xml and data of a kestrune_status) is allocated by the library, belongs to
 * the caller, and is freed with kestrune_free, never with free(). Inputs
 * are only read, during the call. The strings of kestrune_result_text and
 * kestrune_last_failure are static: never freed, valid for the process.
 *
 * Sessions. A session holds what one IKestrune object holds: the tag table,
 * which records unknown element names as the encoder meets them, the decoder's
 * open-element stack, carried from call to call, and the XML document. Make
 * one with kestrune_session_create and destroy it with
 * kestrune_session_destroy once no call on it runs.
 *
 * Threads. Threads may share one session: its calls take turns, so they give
 * the results of some serial order. Separate sessions never wait for each
 * other (except that under Wine the XML loads of the whole process take
 * turns). kestrune_last_failure tells the last failure on the session,
 * whichever thread's call it was: a thread that needs its own call's reason
 * keeps a session of its own, or makes the call and the question take turns.
 */
#ifndef KESTRUNE_KESTRUNE_C_H
#define KESTRUNE_KESTRUNE_C_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(KESTRUNE_C_API_BUILD)
#define KESTRUNE_API __declspec(dllexport)
#else
#define KESTRUNE_API __declspec(dllimport)
#endif
#define KESTRUNE_CALL __cdecl
#else
#define KESTRUNE_API
#define KESTRUNE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An HRESULT: negative values are failures. */
typedef int32_t kestrune_result;

#define KESTRUNE_SUCCEEDED(result) ((kestrune_result)(result) >= 0)
#define KESTRUNE_FAILED(result) ((kestrune_result)(result) < 0)

#define KESTRUNE_S_OK ((kestrune_result)0)
#define KESTRUNE_S_FALSE ((kestrune_result)1)
#define KESTRUNE_E_FAIL ((kestrune_result)0x80004005u)
#define KESTRUNE_E_POINTER ((kestrune_result)0x80004003u)
#define KESTRUNE_E_INVALIDARG ((kestrune_result)0x80070057u)
#define KESTRUNE_E_OUTOFMEMORY ((kestrune_result)0x8007000Eu)
/* An exception escaped the engine (out of memory among others). */
#define KESTRUNE_E_CAUGHT_EXCEPTION ((kestrune_result)0x80100010u)

/* SupplyData carries at most max_object_size - this many payload bytes. */
#define KESTRUNE_SUPPLY_DATA_ALLOWANCE 256u

typedef struct kestrune_session kestrune_session;

/* A new session in *session: S_OK; E_OUTOFMEMORY, or E_POINTER for a null
 * session, with nothing written. As with IKestrune, a session whose XML
 * parser could not be made is still created; its operations then fail with
 * E_FAIL. */
KESTRUNE_API kestrune_result KESTRUNE_CALL kestrune_session_create(kestrune_session** session);

/* Frees the session and all it holds; a null session is ignored. */
KESTRUNE_API void KESTRUNE_CALL kestrune_session_destroy(kestrune_session* session);

/* SetVersion: accepts any version and changes nothing. S_OK (E_POINTER for a
 * null session). */
KESTRUNE_API kestrune_result KESTRUNE_CALL kestrune_set_version(kestrune_session* session, uint32_t version);

/* ConvertToWBXML: the document xml (xml_size bytes) as WBXML in *wbxml and
 * *wbxml_size. S_FALSE; E_FAIL when the text does not load. */
KESTRUNE_API kestrune_result KESTRUNE_CALL kestrune_encode(kestrune_session* session, const char* xml, size_t xml_size,
                                                           uint8_t** wbxml, size_t* wbxml_size);

/* ConvertToXML: the stream wbxml (wbxml_size bytes) as XML in *xml and
 * *xml_size. S_OK; E_FAIL for no bytes or bytes that do not decode. Elements
 * the stream leaves open stay on the session's stack for the next stream. */
KESTRUNE_API kestrune_result KESTRUNE_CALL kestrune_decode(kestrune_session* session, const uint8_t* wbxml,
                                                           size_t wbxml_size, char** xml, size_t* xml_size);

/* CreateExecutePackage: an Execute package of the command fragment xml (the
 * content of the Execute element). S_FALSE; E_FAIL when the text does not
 * load. */
KESTRUNE_API kestrune_result KESTRUNE_CALL kestrune_execute_package(kestrune_session* session, const char* xml,
                                                                    size_t xml_size, uint8_t** package,
                                                                    size_t* package_size);

/* CreateGetStatusPackage: a GetStatus package for the task task_id, or for
 * all tasks when task_id is 0. S_FALSE. */
KESTRUNE_API kestrune_result KESTRUNE_CALL kestrune_get_status_package(kestrune_session* session, uint32_t task_id,
                                                                       uint8_t** package, size_t* package_size);

/* CreateRequestDataPackage: a RequestData package of the fragment xml for
 * the task task_id. S_FALSE; E_FAIL when the text does not load. */
KESTRUNE_API kestrune_result KESTRUNE_CALL kestrune_request_data_package(kestrune_session* session, const char* xml,
                                                                         size_t xml_size, uint32_t task_id,
                                                                         uint8_t** package, size_t* package_size);

/* CreateSupplyDataPackage, the windowed way: payload (payload_size bytes) is
 * the rest of the block from here on. The package carries its first
 * *carried = min(payload_size, max_object_size - 256) bytes, and MoreData
 * when bytes remain; call again with payload + *carried until *carried is
 * payload_size. The library reads at most *carried + 1 bytes of payload,
 * so the rest of a block may be as large as the caller likes, and each call
 * costs the bytes it carries. xml is the SupplyData fragment, holding an SID
 * element. S_FALSE; E_INVALIDARG for a max_object_size below 256, or of 256
 * with a non-empty payload; E_FAIL when the text does not load or has no
 * SID. */
KESTRUNE_API kestrune_result KESTRUNE_CALL kestrune_supply_data_package(
    kestrune_session* session, const char* xml, size_t xml_size, uint32_t task_id, uint32_t max_object_size,
    const uint8_t* payload, size_t payload_size, size_t* carried, uint8_t** package, size_t* package_size);

/* What kestrune_read_status reads of a status reply. */
typedef struct kestrune_status {
  uint32_t task_id;
  /* The task's progress value when has_progress is 1; 0 when it is 0. */
  uint32_t progress;
  int32_t has_progress;
  /* The reply as XML (its payload left out), NUL-terminated. */
  char* xml;
  size_t xml_size;
  /* The payload of the reply's last Data element; NULL with size 0 when
   * it has none. */
  uint8_t* data;
  size_t data_size;
} kestrune_status;

/* GetStatus: the task ID, progress value, XML and payload of the reply
 * (reply_size bytes) in *status. S_OK; E_FAIL for bytes that do not decode,
 * a text that does not load, or a reply without a task ID. *status is
 * written whole on success and not at all on failure; free its xml and data
 * with kestrune_free. */
KESTRUNE_API kestrune_result KESTRUNE_CALL kestrune_read_status(kestrune_session* session, const uint8_t* reply,
                                                                size_t reply_size, kestrune_status* status);

/* Frees a buffer the library returned; NULL is ignored. */
KESTRUNE_API void KESTRUNE_CALL kestrune_free(void* buffer);

/* The name and meaning of a result code ("E_FAIL: ..."), as a static
 * string; for a code of the parser or the platform, whether it is a failure. */
KESTRUNE_API const char* KESTRUNE_CALL kestrune_result_text(kestrune_result result);

/* The reason of the last failed operation on the session, as a static
 * string, and its result in *result when result is not NULL; "" with S_OK
 * when no operation on it has failed. A null session gives the reason of
 * that. */
KESTRUNE_API const char* KESTRUNE_CALL kestrune_last_failure(const kestrune_session* session, kestrune_result* result);

#ifdef __cplusplus
}
#endif

#endif
