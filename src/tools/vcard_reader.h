#pragma once

#include <string_view>

#include "tools/import_client.h"

namespace custaddr {

// The clients of a file of vCards (2.1, 3.0 and 4.0, several cards one after
// the other), one client per card:
// - lines are unfolded (a line that begins with a blank or a tab continues
//   the one before; in a 2.1 card the blank stays, as 2.1 folds at blanks),
//   and a quoted-printable value ending in "=" goes on in the next line;
// - the file is UTF-8 (a byte-order mark allowed), UTF-16 after its
//   byte-order mark, or as DetectEncoding finds it; a value without CHARSET
//   is in the file's character set;
// - a property may have a group ("item1.TEL"); ENCODING=QUOTED-PRINTABLE and
//   CHARSET (any character set iconv knows) are decoded, and the escapes
//   \n, \, \; and \\ of the text values;
// - the name line is FN, or ORG when FN is empty, or the parts of N when
//   both are;
// - the address lines are those of the first ADR: its PO box, extended
//   address and street (each line of them), then "locality region postal
//   code" joined by blanks, then the country, empty parts left out; each TEL
//   (and each NOTE beginning with "@", as notes of the address lines were
//   written) follows as a note line, "@" and the number, in the lines left
//   over, and what finds no line is reported;
// - each EMAIL follows the TELs as a note line too;
// - the RE line and the rate version are X-CUSTADDR-RE-LINE and
//   X-CUSTADDR-RATE-VERSION, as the export writes them;
// - the billing name is the "Billing name: " note, or the part after the
//   first "/" of a UID of the form CODE/NAME (CODE without ":" or blanks),
//   or else is made from the name line.
// What has no place is reported: with its card an ORG beside a person's
// name, a second ADR, a NOTE, a card inside the card; every other property
// in one note per property name, with how many cards lose it and the first
// value (the properties about the card itself, VERSION, PRODID, REV, N, ...,
// excepted).
ImportReading ReadVcardClients(std::string_view bytes, const StoredNameTest& isStored = {},
                               const ImportOptions& options = {});

}  // namespace custaddr
