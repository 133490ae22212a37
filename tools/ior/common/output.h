/* The command's output. Every command writes it through stdio's stdout:
 * the terminal, a pipe, the file the shell opened, or the file that an
 * option such as explain's -o puts in its place. Every octet of it goes
 * through one write function here, so a write or a close that fails is
 * found here, once for the whole run, and said naming the output and the
 * reason: a command whose output was lost never exits 0. */
#ifndef IOR_COMMON_OUTPUT_H
#define IOR_COMMON_OUTPUT_H

#include <string>

namespace ior {

// Makes stdout the tool's output stream, before anything is written: in
// large blocks to a pipe or a file, a line at a time to a terminal. At
// exit, by whatever way (GLib's --help exits by itself), the output is
// closed as output_close does, and the exit status is 1 when that fails.
void output_begin();

// Puts the file at path (created, or truncated) in the place of standard
// output; messages name the output by path from then on. FALSE with *why
// set ("cannot write PATH: REASON") when it cannot be opened.
bool output_to_file(const char *path, std::string *why);

// A write has failed: what is still to come would be lost too, so a
// command can stop reading its inputs.
bool output_failed();

// Writes what stdout holds and closes it. FALSE when a write or the close
// failed, which it reports ("ior: OUTPUT: error: cannot write: REASON").
// Only the first call does anything.
bool output_close();

}  // namespace ior

#endif
