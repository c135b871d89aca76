// The case both consumer programs (C++ and C) run: a request holding a name
// with a non-ASCII letter, and the WBXML it encodes to. The text is written in
// Latin-1, whose bytes are also the text's UTF-16 code units (Ä: 0xC4).
#pragma once

static const char kXmlLatin1[] =
    "<Vornal><Execute><ListPublicFiles><Drive>C</Drive><Files><Name>\xC4.txt</Name></Files>"
    "</ListPublicFiles></Execute></Vornal>";
static const unsigned char kWbxml[] = {0x02, 0x81, 0x0F, 0x6A, 0x00, 0x4B, 0x53, 0x60, 0x51, 0xC3,
                                       0x01, 0x43, 0x01, 0x55, 0x64, 0xC3, 0x06, 0xC3, 0x84, 0x2E,
                                       0x74, 0x78, 0x74, 0x01, 0x01, 0x01, 0x01, 0x01};
