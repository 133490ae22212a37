/* The tool's exit statuses, one enum for every command. */
#ifndef IOR_COMMON_EXIT_H
#define IOR_COMMON_EXIT_H

enum IorExit {
  IOR_EXIT_OK = 0,
  IOR_EXIT_BAD_INPUT = 1,  // an input that is not a good reference (the others are still done)
  IOR_EXIT_DIFFER = 1,     // compare: the references differ
  IOR_EXIT_NO_ANSWER = 1,  // ping: the object does not answer
  IOR_EXIT_WRITE_FAILED = 1,  // the output could not be written or closed
  IOR_EXIT_USAGE = 2,      // a mistake in the command line; compare: a bad input (as cmp and diff)
  IOR_EXIT_WARNINGS = 3,   // check --strict: warnings
};

#endif
