/* An input that is also the output. Written to, it would be read back as
 * input: "ior explain --html -o s.txt s.txt" truncates its own input, and
 * "ior decode --rewrite f >> f" reads its own lines again for ever. */
#ifndef IOR_INPUT_IS_OUTPUT_H
#define IOR_INPUT_IS_OUTPUT_H

// Whether one of the inputs (argv[1..argc-1], or standard input when there
// are none) is the output: the file at output_path, or standard output
// when output_path is NULL. A regular file counts when it is the same
// file (device and inode); an output file that does not exist yet, when
// an input has the same path. Said on stderr (a usage error) when TRUE;
// nothing is opened for writing here.
bool ior_input_is_output(int argc, char **argv, const char *output_path);

#endif
