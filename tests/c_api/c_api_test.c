/* Every function of kestrune/kestrune_c.h from C99, against the shared
 * library: results, bytes, texts, outputs left alone on failure, and the
 * texts of results and failures. Prints each failed check; exit 1 if any. */
#include <kestrune/kestrune_c.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                             \
    }                                                                         \
  } while (0)

static int same_bytes(const uint8_t* bytes, size_t size, const char* expected, size_t expected_size) {
  return size == expected_size && memcmp(bytes, expected, size) == 0;
}

/* Sentinels that a failed call must leave in its outputs. */
static uint8_t sentinel_byte;
#define UNTOUCHED_BYTES (&sentinel_byte)
static char sentinel_char;
#define UNTOUCHED_TEXT (&sentinel_char)
#define UNTOUCHED_SIZE ((size_t)12345)

static const char kListCommandWbxml[] = "\x02\x81\x0F\x6A\x00\x4B\x53\x1E\x01\x01";
static const char kListCommandXml[] = "<Vornal><Execute><ListDataOwners/></Execute></Vornal>";
/* examples/status_reply.wbxml: task 7, progress 50, payload 0A 0B 0C. */
static const char kStatusReply[] =
    "\x02\x81\x0F\x6A\x00\x4B\x71\x75\x5A\xC3\x01\x37\x01\x5C\x6C\x68\x7C\xC3\x02\x35\x30\x01\x01\x01\x4C\xC3\x03"
    "\x0A\x0B\x0C\x01\x01\x01\x01\x01";
/* Task 7 with no progress and no payload. */
static const char kBareReply[] = "\x02\x81\x0F\x6A\x00\x4B\x71\x75\x5A\xC3\x01\x37\x01\x01\x01\x01";
#define SIZE_OF(literal) (sizeof(literal) - 1)

struct encode_case {
  const char* name;
  const char* xml;
  size_t size;
  kestrune_result result;
  const char* wbxml;
  size_t wbxml_size;
};

static void test_encode_and_decode(kestrune_session* session) {
  static const struct encode_case cases[] = {
      {"a command", kListCommandXml, SIZE_OF(kListCommandXml), KESTRUNE_S_FALSE, kListCommandWbxml,
       SIZE_OF(kListCommandWbxml)},
      {"text beyond ASCII", "<Vornal>\xC3\xA9</Vornal>", 19, KESTRUNE_S_FALSE,
       "\x02\x81\x0F\x6A\x00\x4B\xC3\x02\xC3\xA9\x01", 11},
      {"not well-formed", "<Vornal>", 8, KESTRUNE_E_FAIL, NULL, 0},
      {"a DOCTYPE", "<!DOCTYPE Vornal><Vornal/>", 26, KESTRUNE_E_FAIL, NULL, 0},
      {"a stray continuation byte", "<Vornal>\x80</Vornal>", 18, KESTRUNE_E_INVALIDARG, NULL, 0},
      {"an overlong form", "<Vornal>\xC0\xAF</Vornal>", 19, KESTRUNE_E_INVALIDARG, NULL, 0},
      {"a surrogate in UTF-8", "<Vornal>\xED\xA0\x80</Vornal>", 20, KESTRUNE_E_INVALIDARG, NULL, 0},
      {"a cut sequence at the end", "<Vornal/>\xE2\x82", 11, KESTRUNE_E_INVALIDARG, NULL, 0},
      {"a NUL byte", "<Vornal/>\0<x/>", 14, KESTRUNE_E_INVALIDARG, NULL, 0},
      {"a null text with a size", NULL, 3, KESTRUNE_E_POINTER, NULL, 0},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const struct encode_case* c = &cases[i];
    uint8_t* wbxml = UNTOUCHED_BYTES;
    size_t size = UNTOUCHED_SIZE;
    const kestrune_result result = kestrune_encode(session, c->xml, c->size, &wbxml, &size);
    if (result != c->result) fprintf(stderr, "encode, %s: 0x%08lx\n", c->name, (unsigned long)(uint32_t)result);
    CHECK(result == c->result);
    if (KESTRUNE_SUCCEEDED(c->result)) {
      char* xml = UNTOUCHED_TEXT;
      size_t xml_size = UNTOUCHED_SIZE;
      CHECK(same_bytes(wbxml, size, c->wbxml, c->wbxml_size));
      /* Back to the same text, NUL-terminated. */
      CHECK(kestrune_decode(session, wbxml, size, &xml, &xml_size) == KESTRUNE_S_OK);
      CHECK(xml_size == c->size && memcmp(xml, c->xml, c->size) == 0 && xml[xml_size] == '\0');
      kestrune_free(xml);
      kestrune_free(wbxml);
    } else {
      kestrune_result last = KESTRUNE_S_OK;
      CHECK(wbxml == UNTOUCHED_BYTES && size == UNTOUCHED_SIZE);
      CHECK(strlen(kestrune_last_failure(session, &last)) > 0 && last == c->result);
    }
  }
}

struct decode_case {
  const char* name;
  const char* wbxml;
  size_t size;
  kestrune_result result;
};

static void test_decode_failures(kestrune_session* session) {
  static const struct decode_case cases[] = {
      {"no bytes", "", 0, KESTRUNE_E_FAIL},
      {"an OPAQUE past the end", "\x02\x81\x0F\x6A\x00\x4B\xC3\x05\x41\x01", 10, KESTRUNE_E_FAIL},
      {"null bytes with a size", NULL, 4, KESTRUNE_E_POINTER},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    char* xml = UNTOUCHED_TEXT;
    size_t size = UNTOUCHED_SIZE;
    const kestrune_result result = kestrune_decode(session, (const uint8_t*)cases[i].wbxml, cases[i].size, &xml, &size);
    if (result != cases[i].result) fprintf(stderr, "decode, %s\n", cases[i].name);
    CHECK(result == cases[i].result);
    CHECK(xml == UNTOUCHED_TEXT && size == UNTOUCHED_SIZE);
  }
  {
    char* xml = UNTOUCHED_TEXT;
    CHECK(kestrune_decode(session, (const uint8_t*)kListCommandWbxml, SIZE_OF(kListCommandWbxml), &xml, NULL) ==
          KESTRUNE_E_POINTER);
    CHECK(xml == UNTOUCHED_TEXT);
  }
}

struct package_case {
  const char* name;
  int builder; /* 0 Execute, 1 GetStatus, 2 RequestData */
  const char* xml;
  uint32_t task_id;
  kestrune_result result;
  const char* package;
  size_t package_size;
};

static void test_packages(kestrune_session* session) {
  static const struct package_case cases[] = {
      {"Execute", 0, "<ListDataOwners/>", 0, KESTRUNE_S_FALSE, kListCommandWbxml, SIZE_OF(kListCommandWbxml)},
      {"Execute, empty", 0, "", 0, KESTRUNE_S_FALSE, "\x02\x81\x0F\x6A\x00\x4B\x13\x01", 8},
      {"Execute, not well-formed", 0, "<Install>", 0, KESTRUNE_E_FAIL, NULL, 0},
      {"Execute, not UTF-8", 0, "<Install>\xFF</Install>", 0, KESTRUNE_E_INVALIDARG, NULL, 0},
      {"GetStatus, all", 1, NULL, 0, KESTRUNE_S_FALSE, "\x02\x81\x0F\x6A\x00\x4B\x58\x05\x01\x01", 10},
      {"GetStatus, task 5", 1, NULL, 5, KESTRUNE_S_FALSE, "\x02\x81\x0F\x6A\x00\x4B\x58\x5A\xC3\x01\x35\x01\x01\x01",
       14},
      {"RequestData", 2, "<ListDataOwners/>", 7, KESTRUNE_S_FALSE,
       "\x02\x81\x0F\x6A\x00\x4B\x53\x5A\xC3\x01\x37\x01\x6A\x1E\x01\x01\x01", 17},
      {"RequestData, not well-formed", 2, "</a>", 7, KESTRUNE_E_FAIL, NULL, 0},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const struct package_case* c = &cases[i];
    uint8_t* package = UNTOUCHED_BYTES;
    size_t size = UNTOUCHED_SIZE;
    const size_t xml_size = c->xml == NULL ? 0 : strlen(c->xml);
    kestrune_result result = KESTRUNE_E_FAIL;
    switch (c->builder) {
      case 0: result = kestrune_execute_package(session, c->xml, xml_size, &package, &size); break;
      case 1: result = kestrune_get_status_package(session, c->task_id, &package, &size); break;
      default: result = kestrune_request_data_package(session, c->xml, xml_size, c->task_id, &package, &size); break;
    }
    if (result != c->result) fprintf(stderr, "package, %s: 0x%08lx\n", c->name, (unsigned long)(uint32_t)result);
    CHECK(result == c->result);
    if (KESTRUNE_SUCCEEDED(c->result)) {
      CHECK(same_bytes(package, size, c->package, c->package_size));
      kestrune_free(package);
    } else {
      CHECK(package == UNTOUCHED_BYTES && size == UNTOUCHED_SIZE);
    }
  }
  {
    size_t size = UNTOUCHED_SIZE;
    CHECK(kestrune_get_status_package(session, 1, NULL, &size) == KESTRUNE_E_POINTER && size == UNTOUCHED_SIZE);
  }
}

/* A payload of 1,000 bytes in packages of at most 300: 300, 300, 300, 100,
 * each found whole in its package, MoreData (0x23) in all but the last. */
static void test_supply_data(kestrune_session* session) {
  static const char kSid[] = "<SID>3</SID>";
  uint8_t payload[1000];
  size_t offset = 0;
  int packages = 0;
  size_t i;
  for (i = 0; i < sizeof payload; ++i) payload[i] = (uint8_t)(i * 7 + 1);
  while (offset < sizeof payload) {
    uint8_t* package = NULL;
    size_t size = 0;
    size_t carried = 0;
    const size_t rest = sizeof payload - offset;
    const size_t expected = rest < 300 ? rest : 300;
    int found = 0;
    CHECK(kestrune_supply_data_package(session, kSid, SIZE_OF(kSid), 9, 556, payload + offset, rest, &carried, &package,
                                       &size) == KESTRUNE_S_FALSE);
    CHECK(carried == expected);
    for (i = 0; i + carried <= size && !found; ++i) found = memcmp(package + i, payload + offset, carried) == 0;
    CHECK(found);
    CHECK((memchr(package, 0x23, size) != NULL) == (carried < rest));
    kestrune_free(package);
    offset += carried;
    if (++packages > 4) break;
  }
  CHECK(packages == 4 && offset == sizeof payload);
  {
    uint8_t* package = UNTOUCHED_BYTES;
    size_t size = UNTOUCHED_SIZE;
    size_t carried = UNTOUCHED_SIZE;
    /* No room for payload, a missing SID, and a null carried count. */
    CHECK(kestrune_supply_data_package(session, kSid, SIZE_OF(kSid), 9, 255, NULL, 0, &carried, &package, &size) ==
          KESTRUNE_E_INVALIDARG);
    CHECK(kestrune_supply_data_package(session, kSid, SIZE_OF(kSid), 9, 256, payload, 1, &carried, &package, &size) ==
          KESTRUNE_E_INVALIDARG);
    CHECK(kestrune_supply_data_package(session, "<X/>", 4, 9, 1000, payload, 10, &carried, &package, &size) ==
          KESTRUNE_E_FAIL);
    CHECK(kestrune_supply_data_package(session, kSid, SIZE_OF(kSid), 9, 1000, payload, 10, NULL, &package, &size) ==
          KESTRUNE_E_POINTER);
    CHECK(package == UNTOUCHED_BYTES && size == UNTOUCHED_SIZE && carried == UNTOUCHED_SIZE);
    /* No payload at all: one package carrying none. */
    CHECK(kestrune_supply_data_package(session, kSid, SIZE_OF(kSid), 9, 256, NULL, 0, &carried, &package, &size) ==
          KESTRUNE_S_FALSE);
    CHECK(carried == 0 && size > 0);
    kestrune_free(package);
  }
}

static void test_read_status(kestrune_session* session) {
  kestrune_status status;
  memset(&status, 0, sizeof status);
  CHECK(kestrune_read_status(session, (const uint8_t*)kStatusReply, SIZE_OF(kStatusReply), &status) == KESTRUNE_S_OK);
  CHECK(status.task_id == 7 && status.has_progress == 1 && status.progress == 50);
  CHECK(same_bytes(status.data, status.data_size, "\x0A\x0B\x0C", 3));
  CHECK(strcmp(status.xml,
               "<Vornal><Status><Task><ID>7</ID><Install><Results><Progress><Value>50</Value></Progress></Results>"
               "<Data></Data></Install></Task></Status></Vornal>") == 0);
  CHECK(status.xml_size == strlen(status.xml));
  kestrune_free(status.xml);
  kestrune_free(status.data);

  CHECK(kestrune_read_status(session, (const uint8_t*)kBareReply, SIZE_OF(kBareReply), &status) == KESTRUNE_S_OK);
  CHECK(status.task_id == 7 && status.has_progress == 0 && status.progress == 0);
  CHECK(status.data == NULL && status.data_size == 0);
  kestrune_free(status.xml);

  {
    /* Failures write nothing. */
    kestrune_status untouched;
    memset(&untouched, 0x5A, sizeof untouched);
    memcpy(&status, &untouched, sizeof status);
    CHECK(kestrune_read_status(session, (const uint8_t*)kListCommandWbxml, SIZE_OF(kListCommandWbxml), &status) ==
          KESTRUNE_E_FAIL);
    CHECK(kestrune_read_status(session, (const uint8_t*)kStatusReply, 0, &status) == KESTRUNE_E_FAIL);
    CHECK(kestrune_read_status(session, NULL, 3, &status) == KESTRUNE_E_POINTER);
    CHECK(memcmp(&status, &untouched, sizeof status) == 0);
    CHECK(kestrune_read_status(session, (const uint8_t*)kStatusReply, SIZE_OF(kStatusReply), NULL) ==
          KESTRUNE_E_POINTER);
  }
}

static void test_session_and_texts(void) {
  static const kestrune_result known[] = {
      KESTRUNE_S_OK,          KESTRUNE_S_FALSE,           KESTRUNE_E_FAIL, KESTRUNE_E_POINTER, KESTRUNE_E_INVALIDARG,
      KESTRUNE_E_OUTOFMEMORY, KESTRUNE_E_CAUGHT_EXCEPTION};
  static const char* const names[] = {"S_OK",          "S_FALSE",           "E_FAIL", "E_POINTER", "E_INVALIDARG",
                                      "E_OUTOFMEMORY", "E_CAUGHT_EXCEPTION"};
  kestrune_session* session = NULL;
  kestrune_result last = KESTRUNE_E_FAIL;
  size_t i;
  uint8_t* bytes = UNTOUCHED_BYTES;
  size_t size = UNTOUCHED_SIZE;
  for (i = 0; i < sizeof known / sizeof known[0]; ++i) {
    const char* text = kestrune_result_text(known[i]);
    CHECK(strncmp(text, names[i], strlen(names[i])) == 0 && text[strlen(names[i])] == ':');
  }
  CHECK(strlen(kestrune_result_text((kestrune_result)0x80070005u)) > 0);

  CHECK(kestrune_session_create(NULL) == KESTRUNE_E_POINTER);
  CHECK(kestrune_session_create(&session) == KESTRUNE_S_OK && session != NULL);
  /* A new session has no failure to tell. */
  CHECK(strcmp(kestrune_last_failure(session, &last), "") == 0 && last == KESTRUNE_S_OK);
  CHECK(kestrune_set_version(session, 0) == KESTRUNE_S_OK);
  CHECK(kestrune_set_version(session, 0xFFFFFFFFu) == KESTRUNE_S_OK);
  CHECK(kestrune_set_version(NULL, 1) == KESTRUNE_E_POINTER);
  /* A null session, for every operation. */
  CHECK(kestrune_encode(NULL, "<a/>", 4, &bytes, &size) == KESTRUNE_E_POINTER);
  CHECK(kestrune_get_status_package(NULL, 0, &bytes, &size) == KESTRUNE_E_POINTER);
  CHECK(bytes == UNTOUCHED_BYTES && size == UNTOUCHED_SIZE);
  CHECK(strlen(kestrune_last_failure(NULL, &last)) > 0 && last == KESTRUNE_E_POINTER);
  /* A failure is remembered until the next one; successes leave it. */
  CHECK(kestrune_encode(session, "<a>", 3, &bytes, &size) == KESTRUNE_E_FAIL);
  CHECK(kestrune_get_status_package(session, 0, &bytes, &size) == KESTRUNE_S_FALSE);
  kestrune_free(bytes);
  CHECK(strstr(kestrune_last_failure(session, &last), "does not load") != NULL && last == KESTRUNE_E_FAIL);
  kestrune_free(NULL);
  kestrune_session_destroy(session);
  kestrune_session_destroy(NULL);
}

int main(void) {
  kestrune_session* session = NULL;
  test_session_and_texts();
  if (kestrune_session_create(&session) != KESTRUNE_S_OK) {
    fprintf(stderr, "no session\n");
    return 1;
  }
  test_encode_and_decode(session);
  test_decode_failures(session);
  test_packages(session);
  test_supply_data(session);
  test_read_status(session);
  kestrune_session_destroy(session);
  if (failures > 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  printf("c_api_test: ok\n");
  return 0;
}
