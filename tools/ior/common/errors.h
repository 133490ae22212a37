/* The tool's GError domains, one per layer, each with codes that say what
 * went wrong. Messages never repeat the domain: the reporter prints them. */
#ifndef IOR_COMMON_ERRORS_H
#define IOR_COMMON_ERRORS_H

#include <glib.h>

// Reading the text of an input: lines, prefixes, hex digits, URLs.
#define IOR_INPUT_ERROR (ior_input_error_quark())
GQuark ior_input_error_quark(void);
enum IorInputError {
  IOR_INPUT_ERROR_EMPTY = 1,        // nothing but white space
  IOR_INPUT_ERROR_UNREADABLE,       // a file that cannot be opened or read
  IOR_INPUT_ERROR_NOT_A_REFERENCE,  // neither a reference nor a file
  IOR_INPUT_ERROR_LINE_TOO_LONG,    // a line longer than the limit
  IOR_INPUT_ERROR_NUL,              // a NUL character inside a line
  IOR_INPUT_ERROR_SYNTAX,           // a prefix, hex digit or URL that is wrong
  IOR_INPUT_ERROR_BINARY,           // binary data, not lines of text
};

// Reading a reference's octets.
#define IOR_REF_ERROR (ior_ref_error_quark())
GQuark ior_ref_error_quark(void);
enum IorRefError {
  IOR_REF_ERROR_EMPTY = 1,    // no octets at all
  IOR_REF_ERROR_MALFORMED,    // the octets are not a well-formed reference
  IOR_REF_ERROR_UNSUPPORTED,  // well formed, but not what the command can work on
};

#endif
