/*
 * Gives the fixed text for each answer of a sweep.
 */
#include "common/naming-binding.h"

const char *sweep_answer_name(SweepBinding::Answer a) {
  switch (a) {
    case SweepBinding::kHere:
      return "here";
    case SweepBinding::kForwarded:
      return "forwarded";
    case SweepBinding::kUnknown:
      return "unknown";
    case SweepBinding::kNoAnswer:
      return "no answer";
    case SweepBinding::kUnresolved:
      return "unresolved";
    case SweepBinding::kNotPinged:
      return "not pinged";
    case SweepBinding::kNotReached:
      // Leaves the switch, so a value outside the enum gets the same text as this one.
      break;
  }
  return "not reached";
}
